// The listings page worker and the auctions counter still count toward their load when their work
// fails, so that no load is left waiting and no counter waits on an index for ever.

#include "keywords/auctions_counter.h"
#include "keywords/listings_page_load.h"
#include "marketplace/settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace bidmoor {
namespace {

// Lets the worker get its index and site but fails it at the connection, then records what the
// worker reports. The order of events is sampled inside CountFinishedTask, because once Wait
// returns both have happened and their order can no longer be seen.
class FailingPageServices final : public ListingsPageServices {
public:
    ListingsIndex& ListingsIndexOf(SiteId) override { return index; }
    const MarketplaceSite& Site(SiteId) const override { return site_; }
    Connection& SharedConnection() override { throw std::bad_alloc(); }
    void CountFinishedTask(LoadTicket load) override {
        // The event is set before the task counts.
        setWhenCounted = index.IsSet();
        std::lock_guard lock(mutex_);
        counted.push_back(load);
    }

    ListingsIndex index;
    std::atomic<bool> setWhenCounted{false};
    std::mutex mutex_;
    std::vector<LoadTicket> counted;

private:
    MarketplaceSite site_{SiteId::USA, Settings::Defaults().usa};
};

TEST(ListingsPageLoad, AStepThatThrowsStillSetsTheEventAndCounts) {
    FailingPageServices services;
    ListingsPageLoad worker(services, SiteId::USA);
    worker.SetLoadTicket(4);
    testing::internal::CaptureStderr();
    worker.Start();
    worker.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: USA listings page worker stopped: out of memory\n");
    EXPECT_TRUE(services.index.IsSet());
    EXPECT_TRUE(services.setWhenCounted.load());
    // The event is set on an index that was never filled, so a reader that wakes on it must accept
    // empty text and no keys.
    EXPECT_TRUE(services.index.pageText().empty());
    EXPECT_TRUE(services.index.categoryKeys().empty());
    // Braces make a list of one ticket, 4, so a missing or second report fails; parentheses would
    // make four default tickets.
    EXPECT_EQ(services.counted, std::vector<LoadTicket>{4});
}

class FailingCounterServices final : public AuctionCounterServices {
public:
    FailingCounterServices() {
        // The index is filled and set beforehand so that the counter has nothing to wait for and
        // the failure comes from Site.
        index_.Fill("<b>page</b>", {});
        index_.Set();
    }
    ListingsIndex& ListingsIndexOf(SiteId) override { return index_; }
    const MarketplaceSite& Site(SiteId) const override { throw std::out_of_range("no such site"); }
    // Adds one per call and ignores the amount, so 0 means that no total was given, not even a
    // total of zero.
    void SetTotal(SiteId, long long) override { ++totals; }
    void LoaderFinished(LoadTicket load) override { finished.push_back(load); }

    int totals = 0;
    std::vector<LoadTicket> finished;

private:
    ListingsIndex index_;
};

TEST(AuctionsCounter, ACountThatThrowsStillReportsLoaderFinished) {
    FailingCounterServices services;
    AuctionsCounter counter(services, SiteId::UK);
    counter.SetLoadTicket(9);
    testing::internal::CaptureStderr();
    counter.RunHere();
    // Site throws on every call here, so the "UK" in the message cannot have come from a
    // MarketplaceSite.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: UK auctions counter stopped: no such site\n");
    EXPECT_TRUE(counter.Failed());
    EXPECT_EQ(services.totals, 0);
    EXPECT_EQ(services.finished, std::vector<LoadTicket>{9});
}

} // namespace
} // namespace bidmoor
