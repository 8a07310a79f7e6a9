#include "watch/item_watch.h"
#include "watch/watch_update.h"

#include "sample_server.h"
#include "support/item_page_server.h"
#include "support/raw_http_server.h"
#include "support/recording_messages.h"
#include "support/test_support.h"
#include "support/watch_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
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
        {
            const std::lock_guard lock(mutex_);
            ++changes_;
        }
        if (onRowsChanged) {
            onRowsChanged();
        }
    }
    void WatchItemChanged(const WatchChange& change) override {
        const std::lock_guard lock(mutex_);
        told_.push_back(change);
    }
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
    std::size_t CountOf(const std::string& status) const {
        const auto all = statuses();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), status));
    }

    // Run after each row an update writes, on the updating thread.
    std::function<void()> onRowsChanged;

private:
    // Guards the three records below, which an update or timer thread writes while the test thread
    // reads. It is mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> statuses_;
    int changes_ = 0;
    std::vector<WatchChange> told_;
};

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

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

    // Each on the site's item page address, all at once; shown from the top row down.
    EXPECT_EQ(Sorted(pages_.Targets()),
              (std::vector<std::string>{std::string(kItemPath) + "1", std::string(kItemPath) + "2",
                                        std::string(kItemPath) + "3"}));
    EXPECT_EQ(
        services_.statuses(),
        (std::vector<std::string>{"Updating Item #3", "Updating Item #2", "Updating Item #1"}));
    EXPECT_EQ(Results(list_), (std::vector<std::pair<std::string, WatchStatus>>{
                                  {"3", {"Invalid", "Invalid", "Invalid"}},
                                  {"2", {"Buy It Now", "-", "No"}},
                                  {"1", {"US $4.25", "3 ", "No"}}}));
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
    pages_.Hold("303");

    std::thread update([this] { Update(); });
    ASSERT_TRUE(pages_.WaitHeld("303"));
    list_.Sort(WatchColumn::ItemNumber, true); // 101, 202, 303
    RecordingMessages messages;
    EXPECT_EQ(DeleteWatchItem(list_, 0, messages), WatchList::DeleteResult::Updating);
    EXPECT_EQ(AddWatchItem(list_, "404", messages), WatchList::AddResult::Updating);
    pages_.Release("303");
    update.join();

    // The items are those that stood when the update began.
    EXPECT_EQ(Sorted(pages_.Requested()), (std::vector<std::string>{"101", "202", "303"}));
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
    std::thread update([&] { UpdateAll(list_, services.CurrentSite(), connection_); });
    ASSERT_TRUE(pages_.WaitHeld("1"));
    services.SelectSite(SiteId::UK);
    pages_.Release("1");
    update.join();
    EXPECT_EQ(Sorted(pages_.Requested()), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(uk.Requested().empty());

    UpdateAll(list_, services.CurrentSite(), connection_);
    EXPECT_EQ(Sorted(uk.Requested()), (std::vector<std::string>{"1", "2"}));
}

TEST_F(WatchUpdateTest, StopEndsTheUpdateBetweenItems) {
    pages_.SetPage("1", RunningPage("$1", 1));
    pages_.SetPage("2", RunningPage("$2", 2));
    Watch({"1", "2"});
    WatchUpdateOptions options;
    options.services = &services_;
    WatchUpdateTask update(list_, services_.CurrentSite(), connection_, options);
    // Stopped once the top row has its result: the other row's page may have come, but it is
    // not written.
    services_.onRowsChanged = [&update] { update.Stop(); };
    update.Start();
    update.Wait();
    EXPECT_EQ(update.Outcome(), WatchUpdateOutcome::Stopped);
    EXPECT_EQ(list_.RowAt(0)->status, (WatchStatus{"$2", "2 ", "No"}));
    EXPECT_EQ(list_.RowAt(1)->status, WatchStatus{});
    EXPECT_EQ(services_.statuses(), (std::vector<std::string>{"Updating Item #2"}));
    EXPECT_FALSE(list_.Updating());
}

TEST_F(WatchUpdateTest, StopWhileAPageIsReadWritesNothing) {
    pages_.SetPage("1", RunningPage("$1", 1));
    Watch({"1"});
    pages_.Hold("1");
    std::atomic<bool> stop{false};
    std::thread update([&] {
        EXPECT_EQ(UpdateAll(list_, services_.CurrentSite(), connection_, {},
                            [&stop] { return stop.load(); }),
                  WatchUpdateOutcome::Stopped);
    });
    ASSERT_TRUE(pages_.WaitHeld("1"));
    stop = true;
    // Ends without the page: the stop cancels it.
    update.join();
    EXPECT_TRUE(pages_.IsHeld("1"));
    pages_.Release("1");
    EXPECT_EQ(list_.RowAt(0)->status, WatchStatus{});
    EXPECT_FALSE(list_.Updating());
}

// Every page is asked for at once: with the top row's page held, all of them have been asked for
// and no row is written, as the top row comes first.
TEST_F(WatchUpdateTest, AsksForEveryPageAtOnceAndWritesFromTheTopRowDown) {
    std::vector<std::string> order; // top row first
    for (int item = 1; item <= 30; ++item) {
        const std::string number = std::to_string(item);
        pages_.SetPage(number, RunningPage("$" + number + ".00", item));
        ASSERT_EQ(list_.Add(number), WatchList::AddResult::Added);
        order.insert(order.begin(), number);
    }
    pages_.Hold(order[0]);
    std::thread update([this] { EXPECT_EQ(Update(), WatchUpdateOutcome::Done); });
    ASSERT_TRUE(pages_.WaitRequests(order.size()));
    EXPECT_TRUE(pages_.IsHeld(order[0]));
    for (const WatchRow& row : list_.Rows()) {
        EXPECT_EQ(row.status, WatchStatus{}) << row.itemNumber;
    }
    EXPECT_EQ(services_.statuses(), (std::vector<std::string>{UpdatingItemText(order[0])}));
    pages_.Release(order[0]);
    update.join();

    std::vector<std::string> shown;
    for (const std::string& number : order) {
        shown.push_back(UpdatingItemText(number));
        EXPECT_EQ(list_.RowOf(number)->status.price, "$" + number + ".00");
    }
    EXPECT_EQ(services_.statuses(), shown);
    EXPECT_EQ(services_.changes(), 30);
}

// The update's pages handed back by the test, in a shuffled order, on the test's thread. After
// each page the rows written are exactly those down to the first whose page has not come, and
// the status line, the writes and the changes keep the list's order.
TEST(WatchUpdateOrder, PagesComingOutOfOrderAreWrittenInListOrder) {
    const Settings settings = SitesAt("http://127.0.0.1:1");
    RecordingWatchServices services(settings);
    WatchList list;
    constexpr int kItems = 40;
    for (int i = 0; i < kItems; ++i) {
        list.Add(std::to_string(5000 + i)); // the top row is 5039
    }
    const std::vector<WatchRow> rows = list.Rows();
    const std::string itemPageUrl = services.CurrentSite().itemPageUrl();
    std::mt19937 random(7);

    // The pages of one update: row i's bids are `bids(i)`.
    const auto update = [&](const std::function<int(int)>& bids) {
        std::vector<std::pair<std::string, FetchDone>> asked;
        std::optional<WatchUpdateOutcome> outcome;
        const int writtenBefore = services.changes();
        const std::size_t shownBefore = services.statuses().size();
        StartWatchUpdate(
            list, services.CurrentSite(), {&services, &services}, {},
            [&asked](const std::string& url, const FetchOptions& options, FetchDone done) {
                EXPECT_EQ(options.readBufferSize, kWatchPageBuffer);
                asked.emplace_back(url, std::move(done));
            },
            [&outcome](WatchUpdateOutcome ended) { outcome = ended; });
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(kItems));
        std::vector<int> arrival(kItems);
        std::iota(arrival.begin(), arrival.end(), 0);
        std::shuffle(arrival.begin(), arrival.end(), random);
        std::vector<bool> came(kItems, false);
        for (const int row : arrival) {
            ASSERT_EQ(asked[row].first, itemPageUrl + rows[row].itemNumber);
            ASSERT_FALSE(outcome);
            FetchResult page;
            page.text = RunningPage("$1.00", bids(row));
            asked[row].second(std::move(page));
            came[row] = true;
            const int firstMissing =
                static_cast<int>(std::find(came.begin(), came.end(), false) - came.begin());
            ASSERT_EQ(services.changes() - writtenBefore, firstMissing) << "after row " << row;
            // The row waited for is the one shown.
            ASSERT_EQ(services.statuses().size() - shownBefore,
                      static_cast<std::size_t>(std::min(firstMissing + 1, kItems)));
        }
        EXPECT_EQ(outcome, WatchUpdateOutcome::Done);
        EXPECT_FALSE(list.Updating());
        for (int r = 0; r < kItems; ++r) {
            EXPECT_EQ(list.RowAt(r)->status.bids, std::to_string(bids(r)) + " ");
        }
    };

    update([](int row) { return row + 1; });
    std::vector<std::string> shown;
    for (const WatchRow& row : rows) {
        shown.push_back(UpdatingItemText(row.itemNumber));
    }
    EXPECT_EQ(services.statuses(), shown);

    // Every third row's bids move: told from the top row down.
    update([](int row) { return row % 3 == 0 ? row + 100 : row + 1; });
    std::vector<std::string> told;
    for (const WatchChange& change : services.told()) {
        told.push_back(change.itemNumber);
    }
    std::vector<std::string> moved;
    for (int r = 0; r < kItems; r += 3) {
        moved.push_back(rows[r].itemNumber);
    }
    EXPECT_EQ(told, moved);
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

TEST_F(WatchTimerTest, DestroyingTheWatchCancelsThePageItReads) {
    auto watch = MakeWatch(1);
    watch->List().Add("9");
    pages_.Hold("9");
    watch->Start();
    ASSERT_TRUE(pages_.WaitHeld("9"));
    const WatchTimer& timer = watch->Timer();
    EXPECT_FALSE(timer.Finished());
    watch.reset();
    // Gone while the page is still held.
    EXPECT_TRUE(pages_.IsHeld("9"));
    EXPECT_EQ(pages_.Requested().size(), 1u);
}

// The sample marketplace stalls one item's page (a part of its body, or no answer at all) well
// within its stall time; a row below it has its page. Stopping the timer mid-update ends it at
// once: the row above is written, the stalled one and those below it are not.
TEST(WatchTimerStall, StoppingMidUpdateEndsAtOnce) {
    for (const auto kind : {sample::Fault::Kind::StallBody, sample::Fault::Kind::NoAnswer}) {
        SCOPED_TRACE(static_cast<int>(kind));
        sample::SampleServer server(sample::SampleOptions{});
        ASSERT_TRUE(server.Start());
        sample::Fault fault;
        fault.path = std::string(kItemPath) + "1001";
        fault.kind = kind;
        server.AddFault(fault);
        test::TempDir dir;
        ASSERT_TRUE(server.WriteSettings(dir.File("sample.ini")));
        Settings settings = Settings::Load(dir.File("sample.ini"));
        settings.network.stallTimeoutSeconds = 3600;
        settings.network.totalTimeoutSeconds = 3600;

        WatchTiming timing;
        timing.tick = std::chrono::milliseconds(1);
        timing.steps = 1;
        ItemWatch watch(std::make_unique<HeadlessWatchServices>(settings), settings.network,
                        timing);
        for (const char* item : {"1002", "1001", "1000"}) { // top row first: 1000, 1001, 1002
            watch.List().Add(item);
        }
        watch.Start();
        ASSERT_TRUE(WaitFor([&] {
            return server.RequestLog().size() >= 3 && !watch.List().RowAt(0)->status.price.empty();
        }));
        watch.Timer().StopAndWait();
        EXPECT_FALSE(watch.List().Updating());
        EXPECT_EQ(watch.List().RowAt(1)->status, WatchStatus{});
        EXPECT_EQ(watch.List().RowAt(2)->status, WatchStatus{});
    }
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
