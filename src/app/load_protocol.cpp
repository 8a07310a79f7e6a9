/*
 * Counts the finished tasks of the current load and keeps the progress, totals and query flags,
 * passing what changes to the view. BeginLoad issues a ticket, CountFinishedTask accepts only that
 * ticket, and the seventh count runs Complete, which frees the busy flag and wakes the waiters.
 * The load state is one atomic word changed by compare-and-swap loops, so tasks can count from
 * several threads without a lock.
 */
#include "app/load_protocol.h"

#include "base/background_release.h"
#include "text/numbers.h"

#include <algorithm>

namespace bidmoor {

namespace {

// Bit 0 is the busy flag, bits 1 to 8 the counter, and the ticket starts at bit 9. Ticket 3 with
// counter 2 and busy set packs to 1536 + 4 + 1 = 1541.
constexpr std::uint64_t kBusyBit = 1;
constexpr int kCounterShift = 1;
constexpr std::uint64_t kCounterMask = 0xFF;
constexpr int kTicketShift = 9;

} // namespace

std::string FormatCount(long long value) {
    return GroupedThousands(std::to_string(value));
}

std::uint64_t LoadProtocol::Pack(LoadState state) {
    return (static_cast<std::uint64_t>(state.ticket) << kTicketShift) |
           ((static_cast<std::uint64_t>(state.counter) & kCounterMask) << kCounterShift) |
           (state.busy ? kBusyBit : 0);
}

LoadProtocol::LoadState LoadProtocol::Unpack(std::uint64_t word) {
    LoadState state;
    state.ticket = static_cast<LoadTicket>(word >> kTicketShift);
    state.counter = static_cast<int>((word >> kCounterShift) & kCounterMask);
    state.busy = (word & kBusyBit) != 0;
    return state;
}

LoadProtocol::LoadProtocol(MainWindowView* view)
    : view_(view != nullptr ? *view : nullView_), state_(Pack(LoadState{})) {}

bool LoadProtocol::TryBeginRefresh() {
    std::uint64_t word = state_.load();
    for (;;) {
        LoadState state = Unpack(word);
        if (state.busy) {
            return false;
        }
        state.busy = true;
        // A failed exchange loads the present word into `word`, so the next round tests the busy
        // flag afresh; the other loops on state_ rely on this as well.
        if (state_.compare_exchange_weak(word, Pack(state))) {
            return true;
        }
    }
}

LoadTicket LoadProtocol::BeginLoad(int alreadyCounted) {
    std::uint64_t word = state_.load();
    LoadState next;
    for (;;) {
        next = Unpack(word);
        // Raised even while another load runs, which makes that load's ticket stale. The first
        // ticket is 1, so 0 never names a load.
        ++next.ticket;
        next.counter = 0;
        next.busy = true;
        if (state_.compare_exchange_weak(word, Pack(next))) {
            break;
        }
    }
    // Shown before the ticket is returned, so that no task handed it can complete the load and
    // then have its red bar painted green.
    view_.ShowProgressColour(ProgressColour::Loading);
    view_.BeginWaitCursor();
    // Kept within 0 to 7; a refresh passes 2, which leaves the counter at 2 with five tasks to
    // come.
    const int counted = std::clamp(alreadyCounted, 0, kTasksPerLoad);
    for (int i = 0; i < counted; ++i) {
        CountFinishedTask(next.ticket);
    }
    return next.ticket;
}

void LoadProtocol::CountFinishedTask(LoadTicket load) {
    std::uint64_t word = state_.load();
    for (;;) {
        LoadState state = Unpack(word);
        // A stale ticket, or a task beyond the seventh, changes nothing.
        if (load <= 0 || state.ticket != load || state.counter >= kTasksPerLoad) {
            return;
        }
        ++state.counter;
        // Just one thread can move the counter from 6 to 7, so Complete runs once per load, after
        // that task's own step.
        if (state_.compare_exchange_weak(word, Pack(state))) {
            Step();
            if (state.counter == kTasksPerLoad) {
                Complete(load);
            }
            return;
        }
    }
}

void LoadProtocol::Complete(LoadTicket load) {
    view_.ShowProgressColour(ProgressColour::Complete);
    view_.EndWaitCursor();
    view_.CloseSplash();
    // Cleared last, so that a refresh accepted from now on is not overdrawn by this completion.
    std::uint64_t word = state_.load();
    for (;;) {
        LoadState state = Unpack(word);
        // If a newer load has begun in the meantime, the busy flag belongs to it and stays set.
        if (state.ticket != load || !state.busy) {
            break;
        }
        state.busy = false;
        if (state_.compare_exchange_weak(word, Pack(state))) {
            break;
        }
    }
    {
        std::lock_guard lock(completeMutex_);
        // Written under the mutex so that a waiter cannot miss the wake-up between its test and
        // its sleep. The maximum keeps the value from falling: if load 3 finishes after load 4, it
        // stays 4.
        completedLoad_ = std::max(completedLoad_, load);
    }
    completeChanged_.notify_all();
    ReturnFreedMemory();
}

void LoadProtocol::StepProgress() {
    Step();
}

void LoadProtocol::Step() {
    int position = progress_.load();
    int next = position;
    do {
        // The bar runs from 0 to 69 and then starts over at 0.
        next = position >= kProgressMaximum ? kProgressMinimum : position + 1;
    } while (!progress_.compare_exchange_weak(position, next));
    view_.ShowProgressPosition(next);
}

void LoadProtocol::ClearBusyFlag() {
    std::uint64_t word = state_.load();
    for (;;) {
        LoadState state = Unpack(word);
        if (!state.busy) {
            return;
        }
        state.busy = false;
        if (state_.compare_exchange_weak(word, Pack(state))) {
            return;
        }
    }
}

bool LoadProtocol::Busy() const {
    return State().busy;
}

LoadTicket LoadProtocol::CurrentLoad() const {
    return State().ticket;
}

int LoadProtocol::LoadCounter() const {
    return State().counter;
}

bool LoadProtocol::LoadComplete(LoadTicket load) const {
    std::lock_guard lock(completeMutex_);
    return completedLoad_ >= load;
}

void LoadProtocol::WaitForLoadComplete(LoadTicket load) const {
    std::unique_lock lock(completeMutex_);
    completeChanged_.wait(lock, [&] { return completedLoad_ >= load; });
}

bool LoadProtocol::WaitForLoadComplete(LoadTicket load, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(completeMutex_);
    // Gives the state of the load when the wait ends, so a timeout of zero is a plain check.
    return completeChanged_.wait_for(lock, timeout, [&] { return completedLoad_ >= load; });
}

void LoadProtocol::SetTotal(SiteId site, long long total) {
    (site == SiteId::USA ? usaTotal_ : ukTotal_).store(total);
    view_.ShowTotal(site, FormatCount(total));
}

long long LoadProtocol::Total(SiteId site) const {
    return (site == SiteId::USA ? usaTotal_ : ukTotal_).load();
}

std::string LoadProtocol::TotalText(SiteId site) const {
    return FormatCount(Total(site));
}

void LoadProtocol::ResetSearchedPages() {
    const std::lock_guard lock(searchedShowMutex_);
    searchedPages_.store(0);
    view_.ShowSearchedPages(FormatCount(0));
}

void LoadProtocol::AddSearchedPage() {
    const std::lock_guard lock(searchedShowMutex_);
    const long long pages = searchedPages_.fetch_add(1) + 1;
    view_.ShowSearchedPages(FormatCount(pages));
}

std::string LoadProtocol::SearchedPagesText() const {
    return FormatCount(SearchedPages());
}

void LoadProtocol::ClearQueryRunning() {
    queryRunning_.store(false);
    if (onQueryStop_) {
        onQueryStop_();
    }
}

void LoadProtocol::SetQueryState(bool running) {
    queryRunning_.store(running);
    // The hook runs only when the flag is cleared. HotItemQueries::Start sets the flag after
    // installing the new stop source, so calling the hook then would stop the query being started.
    if (!running && onQueryStop_) {
        onQueryStop_();
    }
    reportReady_.store(false);
    view_.HideAndEmptyQueryReport();
    view_.ShowQueryButtons(running);
}

} // namespace bidmoor
