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

#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "sample_item_pages.h"
#include "sample_server.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long kParallel = 64;

int gItems = 500;
int gLatency = 20;
int gPairs = 11;

struct Environment {
    bidmoor::sample::SampleServer server;
    std::string work;
    std::string settings;
    std::vector<std::string> items;
    std::string curlConfig;

    explicit Environment(bidmoor::sample::SampleOptions options) : server(std::move(options)) {
        if (!server.Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        char pattern[] = "/tmp/bidmoor-watch-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::exit(1);
        }
        work = pattern;
        settings = work + "/sample.ini";
        std::string ini = server.SettingsIni();
        const std::string network = "[network]\n";
        ini.insert(ini.find(network) + network.size(),
                   "max_parallel=" + std::to_string(kParallel) +
                       "\nmax_per_host=" + std::to_string(kParallel) + "\n");
        std::ofstream(settings) << ini;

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
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
};

Environment* gEnv = nullptr;

// The wall time of `bidmoor-cli --settings ... watch ITEM...`, its rows written to `out`; none
// when it failed.
std::optional<double> TimeWatch(const std::string& out) {
    std::vector<std::string> args{BIDMOOR_CLI, "--settings", gEnv->settings, "watch"};
    args.insert(args.end(), gEnv->items.begin(), gEnv->items.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(file, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(end - start).count();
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

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
        std::vector<double> watch;
        std::vector<double> curl;
        int peak = 0;
        for (int pair = 0; pair < gPairs; ++pair) {
            std::optional<double> curlTime;
            if (pair % 2 == 1) {
                curlTime = bidmoor::bench::TimeCurlParallel(gEnv->curlConfig, kParallel);
            }
            gEnv->server.ResetMaxInFlight();
            const std::optional<double> watchTime = TimeWatch(out);
            peak = std::max(peak, gEnv->server.MaxInFlight());
            if (pair % 2 == 0) {
                curlTime = bidmoor::bench::TimeCurlParallel(gEnv->curlConfig, kParallel);
            }
            if (!watchTime || !AllRowsRead(out)) {
                state.SkipWithError("bidmoor-cli watch failed");
                return;
            }
            if (!curlTime) {
                state.SkipWithError("curl failed");
                return;
            }
            watch.push_back(*watchTime);
            curl.push_back(*curlTime);
        }
        const double watchMedian = Median(watch);
        const double curlMedian = Median(curl);
        state.SetIterationTime(watchMedian);
        state.counters["watch_ms"] = watchMedian * 1e3;
        state.counters["curl_ms"] = curlMedian * 1e3;
        state.counters["x_curl"] = watchMedian / curlMedian;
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
