/*
 * Runs UpdateAll and the watch timer against local page servers, then checks the rows, status
 * lines and change notices they leave behind. Newly added items go to the top of the list and
 * updates read from the top down, so the expected orders are the reverse of the order of adding.
 * Tests that act in the middle of a read hold one item's page, wait until its request has arrived,
 * act, release the page and join the thread. The timer tests mostly use one-millisecond ticks and
 * wait on recorded status lines or requests rather than sleeping for a fixed time.
 */
#include "watch/item_watch.h"
#include "watch/watch_update.h"

#include "support/item_page_server.h"
#include "support/raw_http_server.h"
#include "support/recording_messages.h"
#include "support/test_support.h"
#include "support/watch_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

using test::ItemPageServer;
using test::RecordingMessages;
using test::WaitFor;

const char* const kItemPath = "/ws/eBayISAPI.dll?ViewItem&item=";

// RunningPage("US $4.25", 3) is expected to read as price "US $4.25", bids "3 " including the
// space before the word, and ended "No".
std::string RunningPage(const std::string& price, int bids) {
    return "<html><body><table><tr><td>Current bid:</td><td><b>" + price +
           "</b></td></tr>\r\n<tr><td>History:</td><td><a href=\"/bids\">" + std::to_string(bids) +
           " bids</a></td></tr></table></body></html>\r\n";
}

// With one host given, both sites share it, for tests where the site does not matter. The timeouts
// are shorter than the defaults of 30 and 60 seconds, so a broken connection fails a test sooner.
Settings SitesAt(const std::string& usaItemHost, const std::string& ukItemHost = {}) {
    Settings settings = Settings::Defaults();
    settings.usa.itemHost = usaItemHost;
    settings.uk.itemHost = ukItemHost.empty() ? usaItemHost : ukItemHost;
    settings.network.connectTimeoutSeconds = 5;
    settings.network.stallTimeoutSeconds = 20;
    return settings;
}

// Records what the watch shows on its status line and how often its rows changed.
class RecordingWatchServices final : public HeadlessWatchServices {
public:
    using HeadlessWatchServices::HeadlessWatchServices;
    void ShowWatchStatus(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        statuses_.push_back(text);
    }
    void WatchRowsChanged() override {
        const std::lock_guard lock(mutex_);
        ++changes_;
    }
    void WatchItemChanged(const WatchChange& change) override {
        const std::lock_guard lock(mutex_);
        told_.push_back(change);
    }
    // The getters return copies made under the lock, so a test can go through the result while the
    // update thread keeps adding to the original.
    std::vector<WatchChange> told() const {
        const std::lock_guard lock(mutex_);
        return told_;
    }
    std::vector<std::string> statuses() const {
        const std::lock_guard lock(mutex_);
        return statuses_;
    }
    int changes() const {
        const std::lock_guard lock(mutex_);
        return changes_;
    }
    // Counts in the copy from statuses(), which takes the lock itself. Locking mutex_ here as well
    // would lock a non-recursive mutex twice on one thread.
    std::size_t CountOf(const std::string& status) const {
        const auto all = statuses();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), status));
    }

private:
    // Guards the three records below, which an update or timer thread writes while the test thread
    // reads. It is mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    int changes_ = 0;
    std::vector<WatchChange> told_;
};

// Flattens the rows in list order, so one comparison checks both where each item stands and what
// it holds.
std::vector<std::pair<std::string, WatchStatus>> Results(const WatchList& list) {
    std::vector<std::pair<std::string, WatchStatus>> rows;
    for (const WatchRow& row : list.Rows()) {
        rows.emplace_back(row.itemNumber, row.status);
    }
    return rows;
}

class WatchUpdateTest : public testing::Test {
protected:
    WatchUpdateTest()
        : settings_(SitesAt(pages_.ItemHost())), services_(settings_),
          connection_(settings_.network) {}

    // The last number given ends up in row 0: {"1", "2", "3"} leaves the rows as 3, 2, 1.
    void Watch(std::initializer_list<const char*> numbers) {
        for (const char* number : numbers) {
            ASSERT_EQ(list_.Add(number), WatchList::AddResult::Added);
        }
    }
    // One recorder fills both roles, so statuses(), changes() and told() all describe the same
    // run.
    WatchUpdateOutcome Update() {
        WatchUpdateOptions options;
        options.services = &services_;
        options.changes = &services_;
        return UpdateAll(list_, services_.CurrentSite(), connection_, options);
    }

    // Members are initialised in this order, whatever the constructor's list says: the settings
    // need the server's address, and the services and connection need the settings.
    ItemPageServer pages_;
    Settings settings_;
    RecordingWatchServices services_;
    Connection connection_;
    WatchList list_;
};

TEST_F(WatchUpdateTest, ReadsEveryItemPageIntoItsRow) {
    pages_.SetPage("1", RunningPage("US $4.25", 3));
    pages_.SetPage("2", "<p>Buy It Now price: <b>$20.00</b></p>");
    pages_.SetPage("3", "<div class=\"PageViewItemError\">This item does not exist</div>");
    Watch({"1", "2", "3"});

    EXPECT_EQ(Update(), WatchUpdateOutcome::Done);

    // From the top row down, each on the site's item page address.
    EXPECT_EQ(pages_.Targets(),
              (std::vector<std::string>{std::string(kItemPath) + "3", std::string(kItemPath) + "2",
                                        std::string(kItemPath) + "1"}));
    EXPECT_EQ(
        services_.statuses(),
        (std::vector<std::string>{"Updating Item #3", "Updating Item #2", "Updating Item #1"}));
    EXPECT_EQ(Results(list_), (std::vector<std::pair<std::string, WatchStatus>>{
                                  {"3", {"Invalid", "Invalid", "Invalid"}},
                                  {"2", {"Buy It Now", "-", "No"}},
                                  {"1", {"US $4.25", "3 ", "No"}}}));
    // One notice for each of the three rows, and none extra for the start or end of the update.
    EXPECT_EQ(services_.changes(), 3);
    EXPECT_FALSE(list_.Updating());
}

// Three updates: the first fills the rows, the second ends one auction, the third moves another
// one's price and bids at once; one item never changes.
TEST_F(WatchUpdateTest, TellsEachChangedItemOncePerUpdate) {
    // Holds the same price and bids as item 3's first page, so only the ended column differs
    // between the two.
    const std::string ended = "<p>Ended: Jun-01-04</p>" + RunningPage("US $9.00", 9);
    // The first two pages are equal, so item 1 must stay silent in the second update and speak
    // only in the third.
    pages_.SetPages(
        "1", {RunningPage("US $1.00", 1), RunningPage("US $1.00", 1), RunningPage("US $2.50", 2)});
    pages_.SetPage("2", RunningPage("US $5.00", 0));
    pages_.SetPages("3", {RunningPage("US $9.00", 9), ended});
    Watch({"1", "2", "3"});

    ASSERT_EQ(Update(), WatchUpdateOutcome::Done);
    // Filling a blank row for the first time does not count as a change.
    EXPECT_TRUE(services_.told().empty());

    ASSERT_EQ(Update(), WatchUpdateOutcome::Done);
    const WatchStatus nine{"US $9.00", "9 ", "No"};
    EXPECT_EQ(services_.told(), (std::vector<WatchChange>{{"3", nine, {"US $9.00", "9 ", "Yes"}}}));

    ASSERT_EQ(Update(), WatchUpdateOutcome::Done);
    // The recorder is never cleared, so the second update's entry is still in front. Item 3 is not
    // told again although its page still says ended, and item 1 gets a single entry for a price
    // and a bid count that moved together.
    EXPECT_EQ(services_.told(), (std::vector<WatchChange>{
                                    {"3", nine, {"US $9.00", "9 ", "Yes"}},
                                    {"1", {"US $1.00", "1 ", "No"}, {"US $2.50", "2 ", "No"}}}));
}

TEST_F(WatchUpdateTest, EmptyListChangesNothingButClearsTheFlag) {
    EXPECT_EQ(Update(), WatchUpdateOutcome::Done);
    EXPECT_FALSE(list_.Updating());
    EXPECT_TRUE(pages_.Requested().empty());
    EXPECT_TRUE(services_.statuses().empty());
}

TEST_F(WatchUpdateTest, NotStartedWhileAnotherUpdateRuns) {
    Watch({"1"});
    // The test takes the flag itself, standing in for an update that is already running.
    ASSERT_TRUE(list_.BeginUpdate());
    EXPECT_EQ(Update(), WatchUpdateOutcome::AlreadyUpdating);
    // The running update still holds the flag.
    EXPECT_TRUE(list_.Updating());
    EXPECT_TRUE(pages_.Requested().empty());
    list_.EndUpdate();
}

// The first item's page is slow; meanwhile the list is sorted the other way round and a delete
// and an add are refused. Every result still lands in its own item's row.
TEST_F(WatchUpdateTest, SortAndDeleteDuringAnUpdateKeepEachResultInItsRow) {
    pages_.SetPage("101", RunningPage("$1.01", 1));
    pages_.SetPage("202", RunningPage("$2.02", 2));
    pages_.SetPage("303", RunningPage("$3.03", 3));
    Watch({"101", "202", "303"}); // top row first: 303, 202, 101
    // 303 is the top row and therefore the first request. Once it is held, the update is known to
    // be under way and has read nothing yet.
    pages_.Hold("303");

    std::thread update([this] { Update(); });
    ASSERT_TRUE(pages_.WaitHeld("303"));
    // Moves the row being read from index 0 to index 2. A result written back by its old index
    // would land in the row of 101.
    list_.Sort(WatchColumn::ItemNumber, true); // 101, 202, 303
    RecordingMessages messages;
    // Row 0 is 101 by now. It is still in the results below, which shows that the refusal left the
    // list as it was.
    EXPECT_EQ(DeleteWatchItem(list_, 0, messages), WatchList::DeleteResult::Updating);
    EXPECT_EQ(AddWatchItem(list_, "404", messages), WatchList::AddResult::Updating);
    pages_.Release("303");
    update.join();

    // The items are read in the order they stood when the update began.
    EXPECT_EQ(pages_.Requested(), (std::vector<std::string>{"303", "202", "101"}));
    EXPECT_EQ(Results(list_),
              (std::vector<std::pair<std::string, WatchStatus>>{{"101", {"$1.01", "1 ", "No"}},
                                                                {"202", {"$2.02", "2 ", "No"}},
                                                                {"303", {"$3.03", "3 ", "No"}}}));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].text, kCannotDeleteWhileUpdatingText);
    EXPECT_EQ(messages.shown()[1].text, kCannotAddWhileUpdatingText);
}

TEST_F(WatchUpdateTest, UsesTheSiteItWasGivenForTheWholeUpdate) {
    ItemPageServer uk;
    const Settings settings = SitesAt(pages_.ItemHost(), uk.ItemHost());
    HeadlessWatchServices services(settings, SiteId::USA);
    Watch({"2", "1"});
    pages_.Hold("1");
    // CurrentSite() is evaluated on this thread before the first request goes out. Waiting for the
    // held page therefore ensures that the site was taken before SelectSite changes it.
    std::thread update([&] { UpdateAll(list_, services.CurrentSite(), connection_); });
    ASSERT_TRUE(pages_.WaitHeld("1"));
    services.SelectSite(SiteId::UK);
    pages_.Release("1");
    update.join();
    EXPECT_EQ(pages_.Requested(), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(uk.Requested().empty());

    // A new update asks for the current site again, so this one goes to the UK server and the
    // first server sees nothing more.
    UpdateAll(list_, services.CurrentSite(), connection_);
    EXPECT_EQ(uk.Requested(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(WatchUpdateTest, StopEndsTheUpdateBetweenItems) {
    pages_.SetPage("2", RunningPage("$2", 2));
    Watch({"1", "2"});
    WatchUpdateOptions options;
    // Says stop once the first row has its result.
    options.stop = [this] { return !list_.RowAt(0)->status.price.empty(); };
    EXPECT_EQ(UpdateAll(list_, services_.CurrentSite(), connection_, options),
              WatchUpdateOutcome::Stopped);
    EXPECT_EQ(pages_.Requested(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(list_.RowAt(1)->status, WatchStatus{});
    EXPECT_FALSE(list_.Updating());
}

TEST_F(WatchUpdateTest, StopWhileAPageIsReadWritesNothing) {
    pages_.SetPage("1", RunningPage("$1", 1));
    Watch({"1"});
    pages_.Hold("1");
    // Atomic because the test thread sets it while the update thread reads it.
    std::atomic<bool> stop{false};
    WatchUpdateOptions options;
    options.stop = [&stop] { return stop.load(); };
    std::thread update([&] {
        EXPECT_EQ(UpdateAll(list_, services_.CurrentSite(), connection_, options),
                  WatchUpdateOutcome::Stopped);
    });
    ASSERT_TRUE(pages_.WaitHeld("1"));
    // Set before the page is released, so the update is bound to find the stop once the page has
    // come in.
    stop = true;
    pages_.Release("1");
    update.join();
    // The row stays blank; it does not turn to "Invalid" as it would after a failed read.
    EXPECT_EQ(list_.RowAt(0)->status, WatchStatus{});
    EXPECT_FALSE(list_.Updating());
}

// A page whose transfer breaks is read as far as it came; an unreachable host gives an empty
// page, which reads as "Invalid", and the next item is still read.
TEST(WatchUpdateFailures, PartialAndMissingPages) {
    const std::string partial = "Current bid: <b>$5.00</b> History: <a href=x>2 bids</a>";
    test::RawHttpServer server([&](const std::string& request) {
        // The space after the number ends the address in the request line, so item 70, for
        // example, would not match.
        if (request.find("item=7 ") != std::string::npos) {
            // The head announces 4000 bytes, far more than the body holds, and the connection is
            // reset after it. Price and bids both lie in the part that arrives.
            return test::RawReply{test::HttpResponseHead(4000, partial),
                                  test::RawReply::After::Reset};
        }
        return test::RawReply{test::HttpResponse(RunningPage("$8.00", 1))};
    });
    const Settings settings = SitesAt(server.Url(""));
    HeadlessWatchServices services(settings);
    Connection connection(settings.network);
    WatchList list;
    list.Add("8");
    // Added last, so 7 is row 0 and its broken transfer comes before the read of 8.
    list.Add("7");
    UpdateAll(list, services.CurrentSite(), connection);
    EXPECT_EQ(list.RowAt(0)->status, (WatchStatus{"$5.00", "2 ", "No"}));
    EXPECT_EQ(list.RowAt(1)->status, (WatchStatus{"$8.00", "1 ", "No"}));

    // Nothing listens on this port, so every connection attempt fails.
    const Settings closed = SitesAt("http://127.0.0.1:" + std::to_string(test::ClosedPort()));
    HeadlessWatchServices nowhere(closed);
    // Succeeds only if the update before it gave the flag back despite the broken transfer. The
    // flag must be released again, or the next UpdateAll would not start.
    ASSERT_TRUE(list.BeginUpdate());
    list.EndUpdate();
    UpdateAll(list, nowhere.CurrentSite(), connection);
    // The failed reads replace the good results of the first update; old figures are not kept.
    EXPECT_EQ(list.RowAt(0)->status, InvalidWatchStatus());
    EXPECT_EQ(list.RowAt(1)->status, InvalidWatchStatus());
}

class WatchTimerTest : public testing::Test {
protected:
    std::unique_ptr<ItemWatch> MakeWatch(int steps) {
        auto services = std::make_unique<RecordingWatchServices>(settings_);
        // Taken before the services move into the watch, which owns them from then on. The pointer
        // is good only as long as that watch lives.
        recorded_ = services.get();
        WatchTiming timing;
        timing.tick = std::chrono::milliseconds(1);
        timing.steps = steps;
        return std::make_unique<ItemWatch>(std::move(services), settings_.network, timing);
    }

    ItemPageServer pages_;
    Settings settings_ = SitesAt(pages_.ItemHost());
    RecordingWatchServices* recorded_ = nullptr;
};

TEST_F(WatchTimerTest, CountsDownThenUpdatesThenCountsDownAgain) {
    pages_.SetPage("7", RunningPage("$7.00", 7));
    auto watch = MakeWatch(3);
    watch->List().Add("7");
    watch->Start();
    // Each round shows three countdown lines and one update line, so the second update line
    // guarantees at least 2 * 4 = 8 entries.
    ASSERT_TRUE(WaitFor([&] { return recorded_->CountOf("Updating Item #7") >= 2; }));
    watch->Timer().Stop();
    // Stop only asks the timer to end; Wait makes sure that its thread adds nothing more before
    // the records are read.
    watch->Timer().Wait();

    const auto statuses = recorded_->statuses();
    ASSERT_GE(statuses.size(), 8u);
    // The timer may have begun another round before it was stopped, so only the first eight lines
    // are certain.
    const std::vector<std::string> first(statuses.begin(), statuses.begin() + 8);
    EXPECT_EQ(first, (std::vector<std::string>{"Time for next update: 2", "Time for next update: 1",
                                               "Time for next update: 0", "Updating Item #7",
                                               "Time for next update: 2", "Time for next update: 1",
                                               "Time for next update: 0", "Updating Item #7"}));
    EXPECT_EQ(watch->List().RowAt(0)->status, (WatchStatus{"$7.00", "7 ", "No"}));
}

TEST_F(WatchTimerTest, TheTimersUpdatesTellTheWatchServicesOfChanges) {
    pages_.SetPages("4", {RunningPage("$4.00", 4), RunningPage("$4.50", 5)});
    auto watch = MakeWatch(1);
    watch->List().Add("4");
    watch->Start();
    // Updates run one after another, so a third request means that the second page has been dealt
    // with and its change already told.
    ASSERT_TRUE(pages_.WaitRequests(3));
    watch->Timer().Stop();
    watch->Timer().Wait();
    // Every later update reads the last page again, which changes nothing.
    EXPECT_EQ(recorded_->told(),
              (std::vector<WatchChange>{{"4", {"$4.00", "4 ", "No"}, {"$4.50", "5 ", "No"}}}));
}

TEST_F(WatchTimerTest, NeverStartsAnUpdateWhileOneRuns) {
    auto watch = MakeWatch(2);
    watch->List().Add("5");
    ASSERT_TRUE(watch->List().BeginUpdate());
    watch->Start();
    // Three countdowns have ended while the other update held the flag.
    ASSERT_TRUE(WaitFor([&] { return recorded_->CountOf("Time for next update: 1") >= 4; }));
    EXPECT_TRUE(pages_.Requested().empty());
    EXPECT_EQ(recorded_->CountOf("Updating Item #5"), 0u);
    watch->List().EndUpdate();
    // The timer kept counting all along, so the first countdown to end after the flag is free
    // starts the update.
    EXPECT_TRUE(pages_.WaitRequests(1));
}

TEST_F(WatchTimerTest, ShutdownDoesNotWaitForAnItemPage) {
    auto watch = MakeWatch(1);
    watch->List().Add("9");
    pages_.Hold("9");
    watch->Start();
    ASSERT_TRUE(pages_.WaitHeld("9"));
    // Taken before the watch is moved away. It can be used afterwards because Shutdown keeps a
    // watch whose timer has not ended.
    WatchTimer& timer = watch->Timer();
    ItemWatch::Shutdown(std::move(watch));
    // Returned while the page is still held; the kept watch ends once it has come.
    EXPECT_FALSE(timer.Finished());
    EXPECT_TRUE(timer.Stopping());
    pages_.Release("9");
    EXPECT_TRUE(WaitFor([&] { return timer.Finished(); }));
}

TEST_F(WatchTimerTest, DestroyingTheWatchWakesItsCountdown) {
    // The default timing: one second a step, sixty steps.
    auto watch = std::make_unique<ItemWatch>(std::make_unique<HeadlessWatchServices>(settings_),
                                             settings_.network);
    watch->List().Add("1");
    watch->Start();
    watch.reset(); // stops the countdown and waits for the timer, which never reads a page
    // A countdown cut short must not go on into an update, which would have requested item 1.
    EXPECT_TRUE(pages_.Requested().empty());
}

} // namespace
} // namespace bidmoor
