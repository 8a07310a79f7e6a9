// A related keywords search of 500 and of 2,000 result pages from the in-process sample
// marketplace, every answer 20 ms late: `bidmoor-cli related KEYWORD` as a whole process (probe
// page, every result page, parsing, the titles list and the word statistics; max_parallel and
// max_per_host 64) beside curl -Z --parallel-immediate --parallel-max 64 in the same two rounds
// (the probe page, then the rest). The two take turns, pair by pair, the first of each pair
// alternating, so that a busy moment hits both; the figures are the medians of the pairs. One
// more search of each size, untimed, counts the program's threads (/proc/PID/task) as it runs.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_latency=MS    milliseconds before each answer (default 20)
//   --bidmoor_pairs=N       runs of each side (default 11)

#include "bench_sample.h"
#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "research/related_search.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long kParallel = 64;

int gLatency = 20;
int gPairs = 11;

using Environment = bidmoor::bench::SampleEnvironment;

Environment* gEnv = nullptr;

// One search's keyword and the two curl rounds over its pages.
struct Search {
    std::string keyword;
    std::string probeConfig;
    std::string restConfig;
};

Search MakeSearch(int pages) {
    Search search;
    search.keyword = "lamp" + std::to_string(pages);
    const bidmoor::MarketplaceSite site(bidmoor::SiteId::USA,
                                        bidmoor::Settings::Load(gEnv->settings).usa);
    const std::vector<std::string> probe{bidmoor::RelatedProbeUrl(site, search.keyword)};
    std::vector<std::string> rest;
    for (int page = 1; page < pages; ++page) {
        rest.push_back(bidmoor::RelatedPageUrl(site, search.keyword, page));
    }
    search.probeConfig = gEnv->work + "/" + search.keyword + "-probe.curl";
    search.restConfig = gEnv->work + "/" + search.keyword + "-rest.curl";
    bidmoor::bench::WriteCurlConfig(search.probeConfig, probe);
    bidmoor::bench::WriteCurlConfig(search.restConfig, rest);
    return search;
}

// In the work directory, its standard output to `out`, its errors dropped.
bidmoor::bench::ProcessOptions InWork(const std::string& out, bool countThreads = false) {
    bidmoor::bench::ProcessOptions options;
    options.out = out;
    options.dir = gEnv->work;
    options.countThreads = countThreads;
    return options;
}

std::vector<std::string> RelatedArgs(const Search& search) {
    return {BIDMOOR_CLI, "--settings", gEnv->settings, "related", search.keyword};
}

// The search's rows: the lines after the title and the headings.
long RowsWritten(const std::string& out) {
    std::ifstream in(out);
    std::string line;
    long lines = 0;
    while (std::getline(in, line)) {
        ++lines;
    }
    return lines - 4;
}

// curl's two rounds: the probe page alone, then every other page at once.
std::optional<double> TimeCurl(const Search& search) {
    const std::string configs[] = {search.probeConfig, search.restConfig};
    return bidmoor::bench::TimeCurlRounds(configs, kParallel);
}

// range(0) result pages.
void BM_RelatedBesideCurl(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const Search search = MakeSearch(pages);
    const std::string out = gEnv->work + "/rows.txt";
    // Once each first: the server makes its pages on first use.
    if (!bidmoor::bench::TimeProcess(RelatedArgs(search), InWork(out)) || RowsWritten(out) <= 0 ||
        !TimeCurl(search)) {
        state.SkipWithError("the warm-up failed");
        return;
    }
    const long rows = RowsWritten(out);
    for (auto _ : state) {
        int peakInFlight = 0;
        const bidmoor::bench::PairedMedians medians = bidmoor::bench::RunPairs(
            gPairs,
            [&]() -> std::optional<double> {
                gEnv->server.ResetMaxInFlight();
                const std::optional<double> time =
                    bidmoor::bench::TimeProcess(RelatedArgs(search), InWork(out));
                peakInFlight = std::max(peakInFlight, gEnv->server.MaxInFlight());
                return time && RowsWritten(out) == rows ? time : std::nullopt;
            },
            [&] { return TimeCurl(search); });
        if (!bidmoor::bench::ReportPairs(state, medians, "bidmoor-cli related", "related")) {
            return;
        }
        state.counters["server_peak_in_flight"] = peakInFlight;
    }
    const auto threads = bidmoor::bench::RunProcess(RelatedArgs(search), InWork(out, true));
    if (!threads) {
        state.SkipWithError("bidmoor-cli related failed while its threads were counted");
        return;
    }
    const long cores = static_cast<long>(std::max(1U, std::thread::hardware_concurrency()));
    state.counters["pages"] = pages;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["pairs"] = gPairs;
    state.counters["peak_threads"] = static_cast<double>(threads->peakThreads);
    state.counters["thread_bound"] = static_cast<double>(2 * cores + 8);
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_latency=", &gLatency}, {"--bidmoor_pairs=", &gPairs}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    gPairs = std::max(gPairs, 1);
    bidmoor::sample::SampleOptions options;
    options.latencyMs = gLatency;
    Environment environment(options, "related-bench", kParallel);
    gEnv = &environment;
    // The pairs are the repetitions: one run of the benchmark for each size.
    benchmark::RegisterBenchmark("BM_RelatedBesideCurl", BM_RelatedBesideCurl)
        ->ArgName("pages")
        ->Arg(500)
        ->Arg(2000)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
