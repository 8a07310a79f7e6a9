#pragma once
// The main window's shared state and its load counting, without widgets. Whatever becomes
// visible is handed to a MainWindowView; the desktop program runs those calls on the GUI thread.

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace bidmoor {

enum class ProgressColour {
    Loading,  // green bar (140, 194, 27) on white
    Complete, // red bar (255, 0, 0)
};

// What the load protocol shows. Calls come from any thread (worker threads and the GUI thread
// itself) and never while the protocol holds a lock, so a binding may block until the GUI thread
// has run them.
class MainWindowView {
public:
    virtual ~MainWindowView() = default;
    virtual void ShowProgressPosition(int position) = 0;
    virtual void ShowProgressColour(ProgressColour colour) = 0;
    // The site's total items edit.
    virtual void ShowTotal(SiteId site, const std::string& text) = 0;
    // The searched pages edit.
    virtual void ShowSearchedPages(const std::string& text) = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    virtual void CloseSplash() = 0;
    // The stop query and report buttons: their active pictures while a query runs, their idle
    // ones otherwise.
    virtual void ShowQueryButtons(bool running) = 0;
    // The query report dialog is hidden and its report emptied.
    virtual void HideAndEmptyQueryReport() = 0;
};

class NullMainWindowView : public MainWindowView {
public:
    void ShowProgressPosition(int) override {}
    void ShowProgressColour(ProgressColour) override {}
    void ShowTotal(SiteId, const std::string&) override {}
    void ShowSearchedPages(const std::string&) override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void CloseSplash() override {}
    void ShowQueryButtons(bool) override {}
    void HideAndEmptyQueryReport() override {}
};

// "%d" then grouped by "," every three digits.
std::string FormatCount(long long value);

class LoadProtocol {
public:
    static constexpr int kTasksPerLoad = 7;
    static constexpr int kProgressMinimum = 0;
    static constexpr int kProgressMaximum = 69;
    // The two listings page tasks, counted at once by a refresh.
    static constexpr int kListingsPageTasks = 2;

    // `view` may be null (nothing is shown); it must outlive the protocol.
    explicit LoadProtocol(MainWindowView* view = nullptr);
    LoadProtocol(const LoadProtocol&) = delete;
    LoadProtocol& operator=(const LoadProtocol&) = delete;

    // Claims the busy flag for a refresh; false (nothing changed) while a load is running, when
    // the caller shows "System Is Already Refreshing Display".
    bool TryBeginRefresh();
    // Starts a load: a new ticket, the busy flag set, the bar green, the wait cursor, and
    // `alreadyCounted` tasks counted at once (each stepping the bar). Start-up calls it with 0
    // before the listings page workers start; a refresh calls it with 2 after TryBeginRefresh.
    // Every task of the load is handed the returned ticket.
    LoadTicket BeginLoad(int alreadyCounted);

    // One finished task of `load`. Only the current load counts: a task of an earlier load
    // neither counts nor steps the bar. The 7th task turns the bar red, ends the wait cursor,
    // closes the splash and then clears the busy flag, exactly once.
    void CountFinishedTask(LoadTicket load);
    void StepProgress();
    // Kept for callers that want to accept a refresh early; the loaders no longer call it.
    void ClearBusyFlag();

    bool Busy() const;
    LoadTicket CurrentLoad() const;
    int LoadCounter() const;
    bool LoadComplete(LoadTicket load) const;
    // Blocks until `load` (or a later one) has completed.
    void WaitForLoadComplete(LoadTicket load) const;
    bool WaitForLoadComplete(LoadTicket load, std::chrono::milliseconds timeout) const;
    int ProgressPosition() const { return progress_.load(); }

    void SetTotal(SiteId site, long long total);
    long long Total(SiteId site) const;
    std::string TotalText(SiteId site) const;

    void ResetSearchedPages();
    void AddSearchedPage();
    long long SearchedPages() const { return searchedPages_.load(); }
    std::string SearchedPagesText() const;

    bool QueryRunning() const { return queryRunning_.load(); }
    // The stop command: asks the query's tasks to stop, nothing else.
    void ClearQueryRunning();
    // Sets the running flag, always clears the report ready flag, hides and empties the query
    // report and shows the matching button pictures.
    void SetQueryState(bool running);
    // Told on the clearing thread each time the running flag is cleared, so that the query's
    // tasks stop at once; it must not block. Set before any query starts.
    void SetOnQueryStop(std::function<void()> onQueryStop) {
        onQueryStop_ = std::move(onQueryStop);
    }
    bool ReportReady() const { return reportReady_.load(); }
    void SetReportReady(bool ready) { reportReady_.store(ready); }

private:
    // Ticket, counter and busy flag change together, so they share one atomic word.
    struct LoadState {
        LoadTicket ticket = 0;
        int counter = 0;
        bool busy = true; // set at main window initialisation
    };
    static std::uint64_t Pack(LoadState state);
    static LoadState Unpack(std::uint64_t word);
    LoadState State() const { return Unpack(state_.load()); }
    void Step();
    void Complete(LoadTicket load);

    NullMainWindowView nullView_;
    MainWindowView& view_;
    std::atomic<std::uint64_t> state_;
    std::atomic<int> progress_{kProgressMinimum};
    std::atomic<long long> usaTotal_{0};
    std::atomic<long long> ukTotal_{0};
    std::atomic<long long> searchedPages_{0};
    // Held while a count is made and shown, so that the counts are shown in their order and the
    // last one shown is the last one made (the view only posts or writes a line).
    std::mutex searchedShowMutex_;
    std::atomic<bool> queryRunning_{false};
    std::atomic<bool> reportReady_{false};
    std::function<void()> onQueryStop_;

    // Only for waiters on completion; never held while the view is called.
    mutable std::mutex completeMutex_;
    mutable std::condition_variable completeChanged_;
    LoadTicket completedLoad_ = 0;
};

} // namespace bidmoor
