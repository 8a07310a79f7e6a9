// The update against the sample marketplace's item pages, in each state they come in.

#include "watch/item_watch.h"
#include "watch/watch_update.h"

#include "sample_server.h"
#include "support/test_support.h"
#include "support/watch_print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace bidmoor {
namespace {

// Start has to run before Update, because services_ and connection_ are null until it has built
// them. list_ belongs to the fixture instead, so rows and their results outlive a second Start.
class WatchSamplePagesTest : public testing::Test {
protected:
    // Writes the server's own settings to a file and loads them back, so the item page addresses
    // reach the update through Settings::Load. Calling it again replaces the server, services and
    // connection.
    void Start(bool changing) {
        sample::SampleOptions options;
        options.changingItems = changing;
        server_ = std::make_unique<sample::SampleServer>(options);
        ASSERT_TRUE(server_->Start());
        test::WriteFile(dir_.File("sample.ini"), server_->SettingsIni());
        settings_ = Settings::Load(dir_.File("sample.ini"));
        services_ = std::make_unique<HeadlessWatchServices>(settings_);
        connection_ = std::make_unique<Connection>(settings_.network);
    }
    void Update(SiteId site = SiteId::USA) {
        services_->SelectSite(site);
        ASSERT_EQ(UpdateAll(list_, services_->CurrentSite(), *connection_),
                  WatchUpdateOutcome::Done);
    }
    // The item must already be in the list, since RowOf is dereferenced unchecked. The status is
    // returned by value, so one kept from before an Update can be compared with a later one.
    WatchStatus Status(const std::string& item) const { return list_.RowOf(item)->status; }

    // The amount of a price such as "US $12.34".
    static double Amount(const std::string& price, const std::string& currency) {
        // rfind from position 0 can match only at the very start, which makes this a prefix test.
        // For "US $12.34" the prefix is 4 characters long and atof reads "12.34".
        EXPECT_EQ(price.rfind(currency, 0), 0u) << price;
        return std::atof(price.c_str() + currency.size());
    }

    test::TempDir dir_;
    std::unique_ptr<sample::SampleServer> server_;
    Settings settings_;
    std::unique_ptr<HeadlessWatchServices> services_;
    std::unique_ptr<Connection> connection_;
    WatchList list_;
};

TEST_F(WatchSamplePagesTest, EveryStateReadsAsTheWatchShowsIt) {
    Start(false);
    for (int item = 1000; item <= 1009; ++item) {
        list_.Add(std::to_string(item));
    }
    Update();

    const WatchStatus running = Status("1000");
    EXPECT_GT(Amount(running.price, "US $"), 0);
    // 1000 % 7 is 6, so the expected text is "7 ", with the trailing space that the bids column
    // keeps.
    EXPECT_EQ(running.bids, std::to_string(1000 % 7 + 1) + " ");
    EXPECT_EQ(running.ended, "No");
    EXPECT_EQ(Status("1003").bids, "0 ");
    EXPECT_GT(Amount(Status("1003").price, "US $"), 0);
    // A dash means the page gives no bid count, as opposed to the "0 " of item 1003.
    EXPECT_EQ(Status("1004").bids, "-");
    EXPECT_EQ(Status("1004").ended, "No");
    EXPECT_EQ(Status("1005"), (WatchStatus{"Buy It Now", "-", "No"}));
    EXPECT_EQ(Status("1006").ended, "Yes");
    EXPECT_GT(Amount(Status("1006").price, "US $"), 0);
    EXPECT_EQ(Status("1008"), InvalidWatchStatus());
    EXPECT_EQ(Status("1009"), InvalidWatchStatus());
    // Numbers outside the range have no such page.
    list_.Add("5");
    Update();
    EXPECT_EQ(Status("5"), InvalidWatchStatus());
}

TEST_F(WatchSamplePagesTest, PricesMoveBetweenRequestsOnlyWhenAsked) {
    Start(true);
    list_.Add("1001");
    list_.Add("1006");
    Update();
    const WatchStatus first = Status("1001");
    const WatchStatus ended = Status("1006");
    Update();
    const WatchStatus second = Status("1001");
    // Each Update requests the item once, so exactly one price step of 1.25 lies between the two
    // readings.
    EXPECT_DOUBLE_EQ(Amount(second.price, "US $") - Amount(first.price, "US $"), 1.25);
    // atoi stops at the trailing space of the bids text.
    EXPECT_EQ(std::atoi(second.bids.c_str()), std::atoi(first.bids.c_str()) + 1);
    // An ended auction stays as it ended.
    EXPECT_EQ(Status("1006"), ended);

    Start(false);
    // The row still holds figures from the changing server, so one update must replace them before
    // two readings can be compared.
    Update();
    const WatchStatus still = Status("1001");
    Update();
    EXPECT_EQ(Status("1001"), still);
}

TEST_F(WatchSamplePagesTest, UkPagesArePricedInPounds) {
    Start(false);
    list_.Add("1002");
    Update(SiteId::UK);
    // The pound sign is the single byte A3, not its two-byte UTF-8 form.
    EXPECT_GT(Amount(Status("1002").price, "\xA3"), 0);
    EXPECT_EQ(Status("1002").ended, "No");
}

} // namespace
} // namespace bidmoor
