// A related keywords search of 500 result pages from the in-process sample marketplace, every
// answer 20 ms late: the wall time from the search button to the word report (probe page, every
// result page, parsing, the titles list and the statistics), beside curl -Z fetching the same
// 500 pages 300 at a time.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_pages=N       result pages of the search (default 500)
//   --bidmoor_latency=MS    milliseconds before each answer (default 20)

#include "bench_support.h"
#include "research/related_keywords_search.h"
#include "sample_server.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int gPages = 500;
int gLatency = 20;

struct Environment {
    bidmoor::sample::SampleServer server;
    bidmoor::Settings settings;
    std::string work;

    explicit Environment(bidmoor::sample::SampleOptions options) : server(std::move(options)) {
        if (!server.Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        char pattern[] = "/tmp/bidmoor-related-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::exit(1);
        }
        work = pattern;
        server.WriteSettings(work + "/sample.ini");
        settings = bidmoor::Settings::Load(work + "/sample.ini");
    }
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
    std::string Keyword() const { return "lamp" + std::to_string(gPages); }
    bidmoor::MarketplaceSite Site() const {
        return bidmoor::MarketplaceSite(bidmoor::SiteId::USA, settings.usa);
    }
};

Environment* gEnv = nullptr;

// The search with `[network] max_parallel` = range(0).
void BM_RelatedSearch(benchmark::State& state) {
    bidmoor::NetworkSettings network = gEnv->settings.network;
    network.maxParallel = state.range(0);
    double rows = 0;
    double words = 0;
    for (auto _ : state) {
        bidmoor::RelatedKeywordsSearch search(network);
        search.SetProbeCopyFile(gEnv->work + "/table.txt");
        const auto start = Clock::now();
        search.Start(gEnv->Keyword(), gEnv->Site());
        search.WaitUntilDone();
        const auto end = Clock::now();
        if (search.PagesFinished() != gPages || search.TakeReport().entries.empty()) {
            state.SkipWithError("the search did not read every page");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rows = static_cast<double>(search.Titles().RowCount());
        words = static_cast<double>(search.TotalWords());
    }
    state.counters["pages"] = gPages;
    state.counters["rows"] = rows;
    state.counters["words"] = words;
}

// curl -Z over the same pages (the probe page is page 0), range(0) transfers at a time.
void BM_CurlParallel(benchmark::State& state) {
    const std::string config = gEnv->work + "/pages.curl";
    {
        const bidmoor::MarketplaceSite site = gEnv->Site();
        std::vector<std::string> urls{bidmoor::RelatedProbeUrl(site, gEnv->Keyword())};
        for (int page = 1; page < gPages; ++page) {
            urls.push_back(bidmoor::RelatedPageUrl(site, gEnv->Keyword(), page));
        }
        bidmoor::bench::WriteCurlConfig(config, urls);
    }
    for (auto _ : state) {
        const auto seconds = bidmoor::bench::TimeCurlParallel(config, state.range(0));
        if (!seconds) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["pages"] = gPages;
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_pages=", &gPages}, {"--bidmoor_latency=", &gLatency}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    bidmoor::sample::SampleOptions options;
    options.latencyMs = gLatency;
    Environment environment(options);
    gEnv = &environment;
    // The default max_parallel, and enough for every page at once.
    benchmark::RegisterBenchmark("BM_RelatedSearch", BM_RelatedSearch)
        ->ArgName("max_parallel")
        ->Arg(bidmoor::NetworkSettings{}.maxParallel)
        ->Arg(512)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CurlParallel", BM_CurlParallel)
        ->ArgName("parallel")
        ->Arg(300)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
