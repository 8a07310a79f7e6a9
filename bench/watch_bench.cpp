// One update of the item watch over 500 items from the in-process sample marketplace, every
// answer 20 ms late: `bidmoor-cli watch ITEM...` as a whole process (at max_parallel and
// max_per_host 64) beside curl -Z --parallel-max 64 fetching the same 500 item pages. The two
// take turns, pair by pair, the first of each pair alternating, so that a busy moment hits both;
// the figures are the medians of the pairs.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_items=N       watched items, at most 1000 (default 500)
//   --bidmoor_latency=MS    milliseconds before each answer (default 20)
//   --bidmoor_pairs=N       runs of each side (default 11)

#include "bench_sample.h"
#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "sample_item_pages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long kParallel = 64;

int gItems = 500;
int gLatency = 20;
int gPairs = 11;

struct Environment : bidmoor::bench::SampleEnvironment {
    std::vector<std::string> items;
    std::string curlConfig;

    explicit Environment(bidmoor::sample::SampleOptions options)
        : SampleEnvironment(std::move(options), "watch-bench", kParallel) {
        const bidmoor::MarketplaceSite site(bidmoor::SiteId::USA,
                                            bidmoor::Settings::Load(settings).usa);
        std::vector<std::string> urls;
        for (int i = 0; i < gItems; ++i) {
            items.push_back(std::to_string(bidmoor::sample::kFirstWatchItem + i));
            urls.push_back(site.ItemPage(items.back()));
        }
        curlConfig = work + "/items.curl";
        bidmoor::bench::WriteCurlConfig(curlConfig, urls);
    }
};

Environment* gEnv = nullptr;

// The wall time of `bidmoor-cli --settings ... watch ITEM...`, its rows written to `out`; none
// when it failed.
std::optional<double> TimeWatch(const std::string& out) {
    std::vector<std::string> args{BIDMOOR_CLI, "--settings", gEnv->settings, "watch"};
    args.insert(args.end(), gEnv->items.begin(), gEnv->items.end());
    bidmoor::bench::ProcessOptions options;
    options.out = out;
    return bidmoor::bench::TimeProcess(std::move(args), options);
}

// Every item has its row.
bool AllRowsRead(const std::string& out) {
    std::ifstream in(out);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        ++rows;
    }
    return rows == gItems;
}

void BM_WatchBesideCurl(benchmark::State& state) {
    const std::string out = gEnv->work + "/rows.txt";
    // Once each first: the server makes its pages on first use.
    if (!TimeWatch(out) || !AllRowsRead(out) ||
        !bidmoor::bench::TimeCurlParallel(gEnv->curlConfig, kParallel)) {
        state.SkipWithError("the warm-up failed");
        return;
    }
    for (auto _ : state) {
        int peak = 0;
        const bidmoor::bench::PairedMedians medians = bidmoor::bench::RunPairs(
            gPairs,
            [&]() -> std::optional<double> {
                gEnv->server.ResetMaxInFlight();
                const std::optional<double> time = TimeWatch(out);
                peak = std::max(peak, gEnv->server.MaxInFlight());
                return time && AllRowsRead(out) ? time : std::nullopt;
            },
            [] { return bidmoor::bench::TimeCurlParallel(gEnv->curlConfig, kParallel); });
        if (!bidmoor::bench::ReportPairs(state, medians, "bidmoor-cli watch", "watch")) {
            return;
        }
        state.counters["server_peak_in_flight"] = peak;
    }
    state.counters["items"] = gItems;
    state.counters["pairs"] = gPairs;
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(argc, argv,
                                                 {{"--bidmoor_items=", &gItems},
                                                  {"--bidmoor_latency=", &gLatency},
                                                  {"--bidmoor_pairs=", &gPairs}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    gItems = std::clamp(
        gItems, 1,
        static_cast<int>(bidmoor::sample::kLastWatchItem - bidmoor::sample::kFirstWatchItem + 1));
    gPairs = std::max(gPairs, 1);
    bidmoor::sample::SampleOptions options;
    options.latencyMs = gLatency;
    Environment environment(options);
    gEnv = &environment;
    // The pairs are the repetitions: one run of the benchmark.
    benchmark::RegisterBenchmark("BM_WatchBesideCurl", BM_WatchBesideCurl)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
