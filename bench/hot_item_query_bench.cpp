// A hot item query of about 2,000 listing pages from the in-process sample marketplace, every
// answer 20 ms late: `bidmoor-cli hot-items` as a whole process (at max_parallel and
// max_per_host 64) beside curl -Z --parallel-immediate --parallel-max 64 fetching the same pages
// in the same dependent rounds: both overview pages, then the first page of every listing
// address, then every second page, and so on, one curl process per round. The two take turns,
// pair by pair, the first of each pair alternating, so that a busy moment hits both; the figures
// are the medians of the pairs. Untimed runs after them give the command's peak thread count,
// read from /proc/PID/task while it runs.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_pages=N      listing pages the query reads, at least (default 2000)
//   --bidmoor_depth=N      page depth (default 4)
//   --bidmoor_size=N       the sample's size (default 5)
//   --bidmoor_latency=MS   milliseconds before each answer (default 20)
//   --bidmoor_pairs=N      runs of each side (default 11)

#include "bench_sample.h"
#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "pages/listing_cuts.h"
#include "pages/listings_index.h"
#include "sample_content.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long kParallel = 64;

int gPages = 2000;
int gDepth = 4;
int gSize = 5;
int gLatency = 20;
int gPairs = 11;

// The query's categories and the pages it reads, worked out from the sample's own pages.
struct Plan {
    std::vector<std::string> categories;
    // rounds[0]: both overview pages; rounds[k]: the k-th page of every address that has one.
    std::vector<std::vector<std::string>> rounds;
    long listingPages = 0;
    long searchedPages = 0;
};

// The path of a sample address, after its host and port.
std::string PathOf(const std::string& url) {
    const auto host = url.find("://");
    const auto slash = url.find('/', host == std::string::npos ? 0 : host + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

Plan MakePlan(const bidmoor::sample::SampleContent& content, const bidmoor::MarketplaceSite& site) {
    Plan plan;
    const std::string& overview = content.OverviewPage(bidmoor::sample::Site::USA);
    const bidmoor::ListingsOverview index = bidmoor::BuildListingsOverview(overview);
    plan.rounds.push_back({content.ListingsUrl(bidmoor::sample::Site::USA),
                           content.ListingsUrl(bidmoor::sample::Site::UK)});
    bidmoor::ListingWalkHooks hooks;
    hooks.queryRunning = [] { return true; };
    hooks.item = [](bidmoor::ListingRow&&) {};
    hooks.searchedPage = [&plan] { ++plan.searchedPages; };
    for (std::size_t i = 0; i < index.names.size() && plan.listingPages < gPages; ++i) {
        plan.categories.push_back(index.names[i]);
        for (const std::string& address : bidmoor::ListingAddresses(
                 overview, index.keys[i], site.listingsHost(), site.domainSuffix())) {
            bidmoor::ListingAddressWalk walk(address, gDepth);
            std::optional<std::string> next = address;
            for (std::size_t round = 1; next; ++round) {
                if (plan.rounds.size() <= round) {
                    plan.rounds.emplace_back();
                }
                plan.rounds[round].push_back(*next);
                ++plan.listingPages;
                const std::string page =
                    content.CategoryPage(bidmoor::sample::Site::USA, PathOf(*next))
                        .value_or(std::string());
                next = walk.Read(bidmoor::CutListingPage(site, page), hooks);
            }
        }
    }
    return plan;
}

struct Environment : bidmoor::bench::SampleEnvironment {
    Plan plan;
    std::vector<std::string> roundConfigs;

    explicit Environment(bidmoor::sample::SampleOptions options)
        : SampleEnvironment(std::move(options), "query-bench", kParallel) {
        const bidmoor::sample::SampleContent content(1, gSize, server.Port());
        const bidmoor::MarketplaceSite site(bidmoor::SiteId::USA,
                                            bidmoor::Settings::Load(settings).usa);
        plan = MakePlan(content, site);
        for (std::size_t round = 0; round < plan.rounds.size(); ++round) {
            roundConfigs.push_back(work + "/round" + std::to_string(round) + ".curl");
            bidmoor::bench::WriteCurlConfig(roundConfigs.back(), plan.rounds[round]);
        }
    }
};

Environment* gEnv = nullptr;

// `bidmoor-cli --settings ... hot-items --category ...`, its rows to `out` and its standard error
// to `err`; with `countThreads` its thread count is read while it runs (then the time is not a
// fair one). None when it failed.
std::optional<bidmoor::bench::ProcessRun> RunQuery(const std::string& out, const std::string& err,
                                                   bool countThreads) {
    std::vector<std::string> args{
        BIDMOOR_CLI, "--settings", gEnv->settings, "hot-items",
        "--site",    "usa",        "--depth",      std::to_string(gDepth)};
    for (const std::string& category : gEnv->plan.categories) {
        args.push_back("--category");
        args.push_back(category);
    }
    bidmoor::bench::ProcessOptions options;
    options.out = out;
    options.err = err;
    options.countThreads = countThreads;
    return bidmoor::bench::RunProcess(std::move(args), options);
}

// The run searched every page of the plan: "Searched : N Pages" on its standard error.
bool SearchedThePlan(const std::string& err) {
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    const std::string wanted = "Searched : " + std::to_string(gEnv->plan.searchedPages) + " Pages";
    // The count is grouped by "," every three digits.
    std::string grouped = std::to_string(gEnv->plan.searchedPages);
    for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) {
        grouped.insert(static_cast<std::size_t>(at), ",");
    }
    const std::string all = text.str();
    return all.find(wanted) != std::string::npos ||
           all.find("Searched : " + grouped + " Pages") != std::string::npos;
}

std::optional<double> TimeCurlRounds() {
    return bidmoor::bench::TimeCurlRounds(gEnv->roundConfigs, kParallel);
}

void BM_HotItemQueryBesideCurl(benchmark::State& state) {
    const std::string out = gEnv->work + "/rows.txt";
    const std::string err = gEnv->work + "/errors.txt";
    // Once each first: the server makes its pages on first use. The query must ask for exactly
    // the planned pages.
    const std::size_t logged = gEnv->server.RequestLog().size();
    if (!RunQuery(out, err, false) || !SearchedThePlan(err)) {
        state.SkipWithError("the warm-up query failed");
        return;
    }
    const std::size_t asked = gEnv->server.RequestLog().size() - logged;
    const std::size_t planned = static_cast<std::size_t>(gEnv->plan.listingPages) + 2;
    if (asked != planned) {
        std::fprintf(stderr, "The query asked for %zu pages, the plan has %zu\n", asked, planned);
        state.SkipWithError("the query read other pages than the plan");
        return;
    }
    if (!TimeCurlRounds()) {
        state.SkipWithError("curl failed");
        return;
    }
    for (auto _ : state) {
        int serverPeak = 0;
        const bidmoor::bench::PairedMedians medians = bidmoor::bench::RunPairs(
            gPairs,
            [&]() -> std::optional<double> {
                gEnv->server.ResetMaxInFlight();
                const auto run = RunQuery(out, err, false);
                serverPeak = std::max(serverPeak, gEnv->server.MaxInFlight());
                return run && SearchedThePlan(err) ? std::optional<double>(run->seconds)
                                                   : std::nullopt;
            },
            TimeCurlRounds);
        if (!bidmoor::bench::ReportPairs(state, medians, "bidmoor-cli hot-items", "query")) {
            return;
        }
        std::size_t peakThreads = 0;
        for (int i = 0; i < 3; ++i) {
            const auto run = RunQuery(out, err, true);
            if (!run) {
                state.SkipWithError("bidmoor-cli hot-items failed");
                return;
            }
            peakThreads = std::max(peakThreads, run->peakThreads);
        }
        state.counters["server_peak_in_flight"] = serverPeak;
        state.counters["peak_threads"] = static_cast<double>(peakThreads);
        state.counters["thread_limit"] = 2.0 * std::thread::hardware_concurrency() + 8;
    }
    state.counters["categories"] = static_cast<double>(gEnv->plan.categories.size());
    state.counters["listing_pages"] = static_cast<double>(gEnv->plan.listingPages);
    state.counters["rounds"] = static_cast<double>(gEnv->plan.rounds.size());
    state.counters["pairs"] = gPairs;
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(argc, argv,
                                                 {{"--bidmoor_pages=", &gPages},
                                                  {"--bidmoor_depth=", &gDepth},
                                                  {"--bidmoor_size=", &gSize},
                                                  {"--bidmoor_latency=", &gLatency},
                                                  {"--bidmoor_pairs=", &gPairs}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    gPairs = std::max(gPairs, 1);
    gDepth = std::max(gDepth, 1);
    bidmoor::sample::SampleOptions options;
    options.size = std::max(gSize, 1);
    options.latencyMs = gLatency;
    Environment environment(options);
    gEnv = &environment;
    // The pairs are the repetitions: one run of the benchmark.
    benchmark::RegisterBenchmark("BM_HotItemQueryBesideCurl", BM_HotItemQueryBesideCurl)
        ->Iterations(1)
        ->Repetitions(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
