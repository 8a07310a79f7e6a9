/*
 * Checks the bookkeeping that decides when a load has ended, using a view that records what it is
 * told. A load begins with a ticket and a starting count, and each finished task passes its ticket
 * back. The seventh count ends the load: it clears the busy flag and sends the closing events to
 * the view. A refresh must first win the busy flag through TryBeginRefresh and only then call
 * BeginLoad. The remaining tests cover the progress bar, the grouped totals and the query state.
 */
#include "app/load_protocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace bidmoor {
namespace {

// Records what the main window would show, from any thread.
class RecordingView : public MainWindowView {
public:
    // Positions stay out of the event list because every counted task moves the bar, which would
    // clutter the exact event comparisons.
    void ShowProgressPosition(int position) override {
        std::lock_guard lock(mutex_);
        lastPosition = position;
        ++positions;
    }
    void ShowProgressColour(ProgressColour colour) override {
        Add(colour == ProgressColour::Loading ? "green" : "red");
    }
    void ShowTotal(SiteId site, const std::string& text) override {
        Add((site == SiteId::USA ? "usa " : "uk ") + text);
    }
    void ShowSearchedPages(const std::string& text) override {
        std::lock_guard lock(mutex_);
        searchedPages = text;
    }
    void BeginWaitCursor() override { Add("wait"); }
    void EndWaitCursor() override { Add("end wait"); }
    void CloseSplash() override {
        // Add takes the mutex itself. It is not recursive, so no caller of Add may already hold
        // it.
        Add("close splash");
        ++splashCloses;
    }
    void ShowQueryButtons(bool running) override { Add(running ? "155 158" : "156 159"); }
    void HideAndEmptyQueryReport() override { Add("hide report"); }

    // Swaps the list for an empty one under the lock, so each call returns only what came since
    // the last. Tests also call it just to drop set-up events.
    std::vector<std::string> TakeEvents() {
        std::lock_guard lock(mutex_);
        return std::exchange(events, {});
    }

    // Guards the plain fields while worker threads write them. The tests read those fields
    // directly only on the thread that made the calls or after joining the workers.
    std::mutex mutex_;
    std::vector<std::string> events;
    // Starts at -1 so that a reported position of 0 can be told from no report.
    int lastPosition = -1;
    int positions = 0;
    std::string searchedPages;
    std::atomic<int> splashCloses{0};

private:
    void Add(std::string event) {
        std::lock_guard lock(mutex_);
        events.push_back(std::move(event));
    }
};

using Events = std::vector<std::string>;

TEST(LoadProtocol, SevenTasksFromManyThreadsCompleteExactlyOnce) {
    // Repeated because a counting race shows up only under some thread timings.
    for (int round = 0; round < 50; ++round) {
        RecordingView view;
        LoadProtocol protocol(&view);
        const LoadTicket load = protocol.BeginLoad(0);
        view.TakeEvents();
        // Holds every thread at the start line until all ten exist, so that their calls overlap as
        // much as possible.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        // More finishers than tasks: the ones past the seventh change nothing.
        for (int t = 0; t < 10; ++t) {
            threads.emplace_back([&] {
                while (!go.load()) {
                    std::this_thread::yield();
                }
                protocol.CountFinishedTask(load);
            });
        }
        go.store(true);
        for (auto& thread : threads) {
            thread.join();
        }
        ASSERT_EQ(view.splashCloses.load(), 1) << round;
        // The threads are joined, so the list is final: one closing sequence, in this order,
        // whichever thread made the seventh count.
        EXPECT_EQ(view.TakeEvents(), (Events{"red", "end wait", "close splash"}));
        EXPECT_EQ(protocol.LoadCounter(), 7);
        EXPECT_EQ(view.positions, 7);
        EXPECT_FALSE(protocol.Busy());
        EXPECT_TRUE(protocol.LoadComplete(load));
        // Has no time limit, so it would hang the test if a completed load still made waiters
        // block.
        protocol.WaitForLoadComplete(load);
    }
}

TEST(LoadProtocol, BusyUntilTheSeventhTaskThenARefreshStartsAtTwo) {
    RecordingView view;
    LoadProtocol protocol(&view);
    // Busy from the main window's initialisation, before any load.
    EXPECT_TRUE(protocol.Busy());
    EXPECT_FALSE(protocol.TryBeginRefresh());

    const LoadTicket first = protocol.BeginLoad(0);
    EXPECT_EQ(view.TakeEvents(), (Events{"green", "wait"}));
    // Six of seven tasks: the load stays open and every refresh is refused.
    for (int i = 0; i < 6; ++i) {
        protocol.CountFinishedTask(first);
        EXPECT_FALSE(protocol.TryBeginRefresh()) << i;
    }
    EXPECT_TRUE(protocol.Busy());
    EXPECT_FALSE(protocol.LoadComplete(first));
    // The short limit makes the wait return false instead of blocking on a task that never comes.
    EXPECT_FALSE(protocol.WaitForLoadComplete(first, std::chrono::milliseconds(1)));
    protocol.CountFinishedTask(first);
    EXPECT_FALSE(protocol.Busy());

    ASSERT_TRUE(protocol.TryBeginRefresh());
    EXPECT_TRUE(protocol.Busy());
    // The first TryBeginRefresh has already taken the busy flag, before any BeginLoad, so two
    // refreshes cannot both be let in.
    EXPECT_FALSE(protocol.TryBeginRefresh());
    view.TakeEvents();
    const LoadTicket refresh = protocol.BeginLoad(LoadProtocol::kListingsPageTasks);
    EXPECT_NE(refresh, first);
    EXPECT_EQ(protocol.CurrentLoad(), refresh);
    EXPECT_EQ(protocol.LoadCounter(), 2);
    // The bar carries on from the first load: 7 steps for its tasks plus 2 for the tasks this load
    // starts with.
    EXPECT_EQ(protocol.ProgressPosition(), 9);
    // 2 counted at the start plus these 5 make 7, which ends the refresh.
    for (int i = 0; i < 5; ++i) {
        protocol.CountFinishedTask(refresh);
    }
    EXPECT_EQ(view.TakeEvents(), (Events{"green", "wait", "red", "end wait", "close splash"}));
    EXPECT_FALSE(protocol.Busy());
}

TEST(LoadProtocol, TasksOfAnEarlierLoadNeitherCountNorStep) {
    RecordingView view;
    LoadProtocol protocol(&view);
    const LoadTicket first = protocol.BeginLoad(0);
    protocol.CountFinishedTask(first);
    protocol.ClearBusyFlag(); // an early release lets the refresh in while loaders still run
    ASSERT_TRUE(protocol.TryBeginRefresh());
    const LoadTicket second = protocol.BeginLoad(2);
    // One step from the first load and two from BeginLoad(2) put the bar at 3, and the late tasks
    // below must leave it there.
    const int position = protocol.ProgressPosition();

    // These are the first load's six remaining tasks. Added to the second load's 2 they would make
    // 8 and end it too early.
    for (int i = 0; i < 6; ++i) {
        protocol.CountFinishedTask(first);
    }
    protocol.CountFinishedTask(0); // no ticket at all
    EXPECT_EQ(protocol.LoadCounter(), 2);
    EXPECT_EQ(protocol.ProgressPosition(), position);
    EXPECT_EQ(view.splashCloses.load(), 0);
    EXPECT_TRUE(protocol.Busy());

    for (int i = 0; i < 5; ++i) {
        protocol.CountFinishedTask(second);
    }
    EXPECT_EQ(view.splashCloses.load(), 1);
    EXPECT_TRUE(protocol.LoadComplete(second));
    EXPECT_TRUE(protocol.LoadComplete(first)); // superseded counts as done for waiters
}

TEST(LoadProtocol, ProgressWrapsFromItsMaximumToItsMinimum) {
    RecordingView view;
    LoadProtocol protocol(&view);
    // Positions run from 0 to 69: 69 steps reach the maximum and the 70th returns to 0.
    for (int i = 0; i < 69; ++i) {
        protocol.StepProgress();
    }
    EXPECT_EQ(protocol.ProgressPosition(), 69);
    EXPECT_EQ(view.lastPosition, 69);
    protocol.StepProgress();
    EXPECT_EQ(protocol.ProgressPosition(), 0);
    EXPECT_EQ(view.lastPosition, 0);
    protocol.StepProgress();
    EXPECT_EQ(view.lastPosition, 1);
    // A load does not set the bar back.
    protocol.BeginLoad(0);
    EXPECT_EQ(protocol.ProgressPosition(), 1);
}

TEST(LoadProtocol, TotalsAndSearchedPagesAreGrouped) {
    const struct {
        long long value;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FormatCount(c.value), c.text);
    }

    RecordingView view;
    LoadProtocol protocol(&view);
    protocol.SetTotal(SiteId::USA, 1234567);
    protocol.SetTotal(SiteId::UK, 42);
    EXPECT_EQ(protocol.TotalText(SiteId::USA), "1,234,567");
    EXPECT_EQ(protocol.TotalText(SiteId::UK), "42");
    // Setting a total both stores the text and sends it to the view, already grouped.
    EXPECT_EQ(view.TakeEvents(), (Events{"usa 1,234,567", "uk 42"}));

    protocol.ResetSearchedPages();
    EXPECT_EQ(view.searchedPages, "0");
    // Runs the count from 999 to 1,000, where the separator first appears.
    for (int i = 0; i < 1000; ++i) {
        protocol.AddSearchedPage();
    }
    EXPECT_EQ(protocol.SearchedPagesText(), "1,000");
    EXPECT_EQ(view.searchedPages, "1,000");
    protocol.AddSearchedPage();
    EXPECT_EQ(view.searchedPages, "1,001");
    protocol.ResetSearchedPages();
    EXPECT_EQ(protocol.SearchedPagesText(), "0");
}

TEST(LoadProtocol, SettingTheQueryStateAlwaysLeavesTheReportNotReady) {
    const struct {
        bool running;
        Events shown;
    } cases[] = {
        {true, {"hide report", "155 158"}},
        {false, {"hide report", "156 159"}},
        {false, {"hide report", "156 159"}},
    };
    RecordingView view;
    LoadProtocol protocol(&view);
    for (const auto& c : cases) {
        // Set again on each pass, so that the false below can only come from SetQueryState. The
        // repeated stopped case shows that setting an unchanged state still updates the view.
        protocol.SetReportReady(true);
        protocol.SetQueryState(c.running);
        EXPECT_EQ(protocol.QueryRunning(), c.running);
        EXPECT_FALSE(protocol.ReportReady());
        EXPECT_EQ(view.TakeEvents(), c.shown);
    }
    protocol.SetQueryState(true);
    protocol.ClearQueryRunning();
    EXPECT_FALSE(protocol.QueryRunning());
}

} // namespace
} // namespace bidmoor
