/*
 * Checks how TransferEngine limits, repeats and ends page transfers, against a sample server whose
 * latency and faults each test chooses. FetchPageAsync starts a fetch on the engine that the
 * Connection points at and reports through a callback, which the tests turn into a promise, a flag
 * or a count. What a callback captures has to outlive its transfer, and destroying the engine also
 * reports the transfers that are still open. The server's request log and its peak of requests in
 * flight show what was really sent.
 */
#include "net/page_fetch.h"
#include "net/transfer_engine.h"

#include "sample_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using namespace std::chrono_literals;
using sample::Fault;

// Used in the addresses and as the host of each fault, so that the faults meet the requests built
// by VendorUrl.
constexpr const char* kVendorHost = "www.vendor.localhost";

// Checks the start with EXPECT, since ASSERT cannot be used in a function that returns a value.
std::unique_ptr<sample::SampleServer> StartServer(int latencyMs) {
    sample::SampleOptions options;
    options.latencyMs = latencyMs;
    auto server = std::make_unique<sample::SampleServer>(options);
    EXPECT_TRUE(server->Start());
    return server;
}

// The number makes each address distinct, so that a single request can be given a fault or looked
// up in the log.
std::string VendorUrl(const sample::SampleServer& server, int n) {
    return "http://" + std::string(kVendorHost) + ":" + std::to_string(server.Port()) +
           "/WholesaleItems.txt?n=" + std::to_string(n);
}

// Fetches every address at once through `engine` and waits for all of them.
std::vector<FetchResult> FetchAll(TransferEngine& engine, const std::vector<std::string>& urls,
                                  const NetworkSettings& network = {}) {
    Connection connection(network, &engine);
    // Sized once and never grown, because the callbacks hold a reference to it. The function
    // returns only after every promise is set, so no callback outlives it.
    std::vector<std::promise<FetchResult>> promises(urls.size());
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // The index is copied into the callback, so an outcome lands at its own address whatever
        // the order in which transfers end.
        FetchPageAsync(connection, urls[i], {}, nullptr,
                       [&promises, i](FetchResult result) { promises[i].set_value(result); });
    }
    std::vector<FetchResult> results;
    for (auto& promise : promises) {
        results.push_back(promise.get_future().get());
    }
    return results;
}

TEST(TransferEngine, HostKeysNameSchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* key;
    };
    // The key is in lower case and keeps a port only where the address names one; user, password,
    // path, query and fragment are dropped.
    for (const Case& c :
         {Case{"http://Listings.USA.localhost:8080/a?b", "http://listings.usa.localhost:8080"},
          Case{"https://user:pw@host/x", "https://host"},
          Case{"http://host#frag", "http://host"}}) {
        EXPECT_EQ(HostKeyOf(c.url), c.key) << c.url;
    }
}

TEST(TransferEngine, KeepsToTheBoundsOverallAndPerHost) {
    const auto server = StartServer(40);
    struct Case {
        TransferLimits limits;
        int expected;
    };
    // The first limit is the overall one, the second is per host. All 24 addresses share a host,
    // so the smaller one rules: {3, 64} gives 3 and {64, 2} gives 2. A new engine for each case
    // starts its peak afresh, and the 40 ms latency makes requests overlap.
    for (const Case& c : {Case{{3, 64}, 3}, Case{{64, 2}, 2}, Case{{16, 16}, 16}}) {
        TransferEngine engine(c.limits);
        server->ResetMaxInFlight();
        std::vector<std::string> urls;
        for (int i = 0; i < 24; ++i) {
            urls.push_back(VendorUrl(*server, i));
        }
        const std::vector<FetchResult> results = FetchAll(engine, urls);
        for (const FetchResult& result : results) {
            EXPECT_FALSE(result.failed) << result.error;
            EXPECT_EQ(result.status, 200);
            EXPECT_FALSE(result.text.empty());
        }
        // The engine starts as many as the bounds allow at once; the server may see a few fewer
        // at the same moment on a slow machine, never more.
        EXPECT_EQ(engine.PeakInFlight(), static_cast<std::size_t>(c.expected));
        EXPECT_LE(server->MaxInFlight(), c.expected);
        // Asks only for some overlap, two at once, so that a slow machine does not fail the test.
        EXPECT_GE(server->MaxInFlight(), std::min(c.expected, 2));
    }
}

TEST(TransferEngine, ABusyAnswerIsAskedAgainAfterItsRetryAfter) {
    const auto server = StartServer(0);
    // Answers 429 with a wait of 1 s, which the elapsed time below has to show.
    server->AddFault({kVendorHost, "", Fault::Kind::Busy, 429, 1});
    TransferEngine engine;
    const std::string url = VendorUrl(*server, 1);
    const auto started = std::chrono::steady_clock::now();
    const std::vector<FetchResult> results = FetchAll(engine, {url});
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_FALSE(results[0].failed) << results[0].error;
    EXPECT_EQ(results[0].status, 200);
    // The busy answer's body is no part of the page.
    EXPECT_EQ(results[0].text.find("could not answer this request"), std::string::npos);
    // The busy answer and the repeat, so the fault held for one request only.
    EXPECT_EQ(server->RequestLog().size(), 2U);
}

TEST(TransferEngine, ARetryAfterBeyondAMinuteFailsThePage) {
    const auto server = StartServer(0);
    server->AddFault({kVendorHost, "", Fault::Kind::Busy, 429, 120});
    TransferEngine engine;
    const std::vector<FetchResult> results = FetchAll(engine, {VendorUrl(*server, 1)});
    EXPECT_TRUE(results[0].failed);
    // A wait of 120 s is not sat out: the busy answer becomes the result, failed and with its
    // status, and the log shows no second request.
    EXPECT_EQ(results[0].status, 429);
    EXPECT_NE(results[0].error.find("120 s"), std::string::npos) << results[0].error;
    EXPECT_EQ(server->RequestLog().size(), 1U);
}

TEST(TransferEngine, ABusyHostGetsHalfItsBoundForAWhile) {
    const auto server = StartServer(40);
    TransferEngine engine({64, 8});
    // Bound to the address ending in "n=0busy", so none of the 24 later requests meets it, not
    // even "n=0". The wait of 0 lets the repeat follow without delay.
    server->AddFault({kVendorHost, "/WholesaleItems.txt?n=0busy", Fault::Kind::Busy, 429, 0});
    const std::vector<FetchResult> busy = FetchAll(engine, {VendorUrl(*server, 0) + "busy"});
    ASSERT_FALSE(busy[0].failed) << busy[0].error;
    server->ResetMaxInFlight();
    std::vector<std::string> urls;
    for (int i = 0; i < 24; ++i) {
        urls.push_back(VendorUrl(*server, i));
    }
    FetchAll(engine, urls);
    // Half of the per-host bound of 8. The overall bound of 64 plays no part with 24 requests.
    EXPECT_EQ(server->MaxInFlight(), 4);
}

// A transfer that never ends by itself: the server reads the request and never answers.
struct Silent {
    std::unique_ptr<sample::SampleServer> server = StartServer(0);
    // The server member is initialised before this body runs, so the fault can be added here.
    Silent() { server->AddFault({kVendorHost, "", Fault::Kind::NoAnswer, 0}); }
};

TEST(TransferEngine, CancelStopTokenAndShutdownEndTransfersAsAborted) {
    Silent silent;
    const std::string url = VendorUrl(*silent.server, 1);
    {
        TransferEngine engine;
        Connection connection({}, &engine);
        std::promise<FetchResult> done;
        const TransferId id = FetchPageAsync(connection, url, {}, nullptr,
                                             [&done](FetchResult r) { done.set_value(r); });
        // Comes right after the start, so the transfer may not have been sent yet; the outcome is
        // aborted either way.
        engine.Cancel(id);
        const FetchResult result = done.get_future().get();
        EXPECT_TRUE(result.aborted);
        EXPECT_EQ(result.text, kAborted);
    }
    {
        TransferEngine engine;
        Connection connection({}, &engine);
        std::stop_source stop;
        FetchOptions options;
        options.stopToken = stop.get_token();
        std::promise<FetchResult> done;
        FetchPageAsync(connection, url, options, nullptr,
                       [&done](FetchResult r) { done.set_value(r); });
        // Gives the request time to go out, so that the token normally ends a running transfer and
        // not one about to start.
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
        EXPECT_TRUE(done.get_future().get().aborted);
    }
    {
        // A stopped transfer still waiting for room is told at once and never sent. The first
        // one is still running when the engine goes, which tells it: its promise outlives it.
        std::promise<FetchResult> first;
        // With room for one transfer, the first fetch holds the only place for good, as the server
        // never answers it, and the second has to queue.
        TransferEngine engine({1, 1});
        Connection connection({}, &engine);
        FetchPageAsync(connection, VendorUrl(*silent.server, 10), {}, nullptr,
                       [&first](FetchResult r) { first.set_value(r); });
        std::stop_source stop;
        FetchOptions options;
        options.stopToken = stop.get_token();
        std::promise<FetchResult> queued;
        FetchPageAsync(connection, VendorUrl(*silent.server, 11), options, nullptr,
                       [&queued](FetchResult r) { queued.set_value(r); });
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
        EXPECT_TRUE(queued.get_future().get().aborted);
        const std::vector<std::string> log = silent.server->RequestLog();
        // The first request is n=10, so a line with n=11 could only come from the queued one.
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.find("n=11") != std::string::npos;
                                }),
                  0);
    }
    // Going, the engine tells every running and queued transfer, exactly once each.
    std::mutex mutex;
    int told = 0;
    int aborted = 0;
    {
        // One transfer runs and two wait. The counters are declared before the engine, which
        // reports all three while it is destroyed at the end of this block.
        TransferEngine engine({1, 1});
        Connection connection({}, &engine);
        for (int i = 0; i < 3; ++i) {
            FetchPageAsync(connection, VendorUrl(*silent.server, i), {}, nullptr,
                           [&](FetchResult r) {
                               const std::lock_guard lock(mutex);
                               ++told;
                               aborted += r.aborted ? 1 : 0;
                           });
        }
        std::this_thread::sleep_for(50ms);
    }
    // Read without the lock, since the engine is gone and no callback can still run.
    EXPECT_EQ(told, 3);
    EXPECT_EQ(aborted, 3);
}

TEST(TransferEngine, OutcomesGoThroughTheExecutorWithHeldLines) {
    const auto server = StartServer(0);
    TransferEngine engine;
    Connection connection({}, &engine);
    std::vector<std::function<void()>> jobs;
    std::mutex mutex;
    std::promise<void> queued;
    std::vector<std::string> lines;
    FetchOptions options;
    options.failurePolicy = FailurePolicy::DiscardAll;
    options.onLine = [&lines](std::string_view line) { lines.emplace_back(line); };
    bool done = false;
    // The executor only stores the job. It sets the promise after the push, so the test finds the
    // job in place once the wait is over; a second job would make set_value throw.
    FetchPageAsync(
        connection, VendorUrl(*server, 1), options,
        [&](std::function<void()> job) {
            const std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
            queued.set_value();
        },
        [&done](FetchResult) { done = true; });
    queued.get_future().get();
    // Nothing reaches the caller until its executor runs the job.
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(done);
    // Runs on the test's own thread, so lines and done need no lock.
    jobs.front()();
    EXPECT_FALSE(lines.empty());
    EXPECT_TRUE(done);
}

} // namespace
} // namespace bidmoor
