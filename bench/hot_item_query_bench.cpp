// A hot item query of 30 categories at page depth 3 against the in-process sample marketplace:
// the wall time from the start through the main window's entry point to the completion message,
// beside curl -Z fetching the very pages the query read, as many at a time as the query has
// workers.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_categories=N  categories of the query (default 30)
//   --bidmoor_depth=N       page depth (default 3)

#include "app/headless_services.h"
#include "base/messages.h"
#include "bench_support.h"
#include "hotitems/hot_item_query.h"
#include "hotitems/hot_item_query_driver.h"
#include "pages/listings_index.h"
#include "sample_content.h"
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
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both keep these defaults unless main's TakeIntFlags call overwrites them, so whatever reads
// them, Query() and the registration of BM_CurlParallel included, has to run after that call.
int gCategories = 30;
int gDepth = 3;

// Notes when the completion message comes.
class TimedMessages final : public bidmoor::Messages {
public:
    // The lock lets a message arrive on one thread while another asks Completed(). The answer is
    // Ok whatever the message, so nothing waits for a user, and a second completion message would
    // replace the first one's time.
    bidmoor::MessageAnswer Show(const bidmoor::Message& message) override {
        const std::lock_guard lock(mutex_);
        if (message.title == bidmoor::kSearchCompleteTitle) {
            completed_ = Clock::now();
        }
        return bidmoor::MessageAnswer::Ok;
    }
    // Empty until a message with the completion title has come; BM_HotItemQuery takes that as a
    // failed run.
    std::optional<Clock::time_point> Completed() const {
        const std::lock_guard lock(mutex_);
        return completed_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> completed_;
};

// The server is the first member, so it exists before the constructor body starts it and is
// destroyed last, after the destructor has removed the work directory.
struct Environment {
    bidmoor::sample::SampleServer server{bidmoor::sample::SampleOptions{}};
    bidmoor::Settings settings;
    std::string work;

    Environment() {
        if (!server.Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        // mkdtemp writes the directory's final name over the X's, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/bidmoor-query-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::exit(1);
        }
        work = pattern;
        server.WriteSettings(work + "/sample.ini");
        settings = bidmoor::Settings::Load(work + "/sample.ini");
    }
    // The overload with an error code doesn't throw on a file system error; an exception leaving a
    // destructor would end the program.
    ~Environment() {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
};

// Points at main's local Environment while the benchmarks run. Query() and both benchmarks use it
// unchecked, so it must be set before RunSpecifiedBenchmarks.
Environment* gEnv = nullptr;
// The pages the latest query read, as addresses.
std::vector<std::string> gPages;

// Takes the top categories in catalog order until there are gCategories of them; a shorter catalog
// gives a shorter query, and a count of zero or less gives none.
bidmoor::HotItemQuery Query() {
    bidmoor::HotItemQuery query;
    query.site = bidmoor::SiteId::USA;
    query.pageDepth = gDepth;
    query.sort = bidmoor::ResultsSort::DateEnded;
    const bidmoor::sample::SampleContent content(1, 1, gEnv->server.Port());
    for (const auto& top : content.Catalog(bidmoor::sample::Site::USA).top) {
        if (static_cast<int>(query.categories.size()) < gCategories) {
            query.categories.push_back(top.name);
        }
    }
    return query;
}

void BM_HotItemQuery(benchmark::State& state) {
    const bidmoor::HotItemQuery query = Query();
    double rows = 0;
    double pages = 0;
    for (auto _ : state) {
        TimedMessages messages;
        bidmoor::HeadlessServices services(gEnv->settings, "");
        services.Queries().SetMessages(&messages);
        services.StartListingsPages(services.Protocol().BeginLoad(0));
        // Waiting for both indexes here keeps their loading out of the measured time.
        services.ListingsIndexOf(bidmoor::SiteId::UK).Wait();
        services.ListingsIndexOf(bidmoor::SiteId::USA).Wait();
        // Log entries below this count belong to the preparation and are left out of gPages.
        const std::size_t before = gEnv->server.RequestLog().size();

        const auto start = Clock::now();
        bidmoor::HotItemQueryDriver& driver = services.StartHotItemQuery(query);
        driver.Wait();
        const auto completed = messages.Completed();
        if (!completed) {
            state.SkipWithError("the query did not complete");
            return;
        }
        // The time ends at the stamp taken in Show, not at the return of Wait(), so any winding
        // down after the message isn't counted.
        state.SetIterationTime(std::chrono::duration<double>(*completed - start).count());
        rows = static_cast<double>(services.HotItems().RowCount());
        pages = static_cast<double>(services.Protocol().SearchedPages());

        state.PauseTiming();
        const auto log = gEnv->server.RequestLog();
        // Each repetition starts the list afresh, so curl later gets one query's pages and not the
        // sum of five.
        gPages.clear();
        for (std::size_t i = before; i < log.size(); ++i) {
            const std::string& entry = log[i];
            // The text before the first blank becomes the host and the rest the path: "host /path"
            // with port 8080 turns into host:8080/path behind the scheme.
            const auto blank = entry.find(' ');
            gPages.push_back("http://" + entry.substr(0, blank) + ":" +
                             std::to_string(gEnv->server.Port()) + entry.substr(blank + 1));
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["searched_pages"] = pages;
    state.counters["pages_fetched"] = static_cast<double>(gPages.size());
}

// curl -Z over the pages of the latest query, `parallel` transfers at a time.
void BM_CurlParallel(benchmark::State& state) {
    // Filled by BM_HotItemQuery, which is registered first; a benchmark filter that leaves it out
    // ends here.
    if (gPages.empty()) {
        state.SkipWithError("no query ran before");
        return;
    }
    const std::string config = gEnv->work + "/pages.curl";
    bidmoor::bench::WriteCurlConfig(config, gPages);
    for (auto _ : state) {
        const auto seconds = bidmoor::bench::TimeCurlParallel(config, state.range(0));
        if (!seconds) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["pages"] = static_cast<double>(gPages.size());
}

} // namespace

int main(int argc, char** argv) {
    // Must come before Initialize: a flag of this program still in argv would be reported as
    // unrecognized and end the run.
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_categories=", &gCategories}, {"--bidmoor_depth=", &gDepth}});
    char** rest = argv;
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    Environment environment;
    gEnv = &environment;
    // Registered here and not by the BENCHMARK macro, because the first Arg below needs the value
    // parsed from the flags. One iteration per repetition makes each of the five results one whole
    // query.
    benchmark::RegisterBenchmark("BM_HotItemQuery", BM_HotItemQuery)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // As many transfers at a time as the query has workers, and curl's own default.
    benchmark::RegisterBenchmark("BM_CurlParallel", BM_CurlParallel)
        ->ArgName("parallel")
        ->Arg(gCategories)
        ->Arg(50)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gEnv = nullptr;
    return 0;
}
