// watch: the price, bids and end of items, once or again and again.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "text/numbers.h"
#include "watch/item_watch.h"
#include "watch/watch_update.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bidmoor::cli {

namespace {

// The watch list's columns, and the item's page; "Time" first for the changes of --every.
constexpr std::array<std::string_view, 5> kWatchHeadings{"Item No.", "Price", "Bids", "Ended?",
                                                         "Address"};
constexpr std::array<std::string_view, 6> kWatchChangeHeadings{"Time", "Item No.", "Price",
                                                               "Bids", "Ended?",   "Address"};

// Set by SIGINT while `watch` repeats its updates.
std::atomic<bool> gInterrupted{false};
// A signal handler may use an atomic only if it is lock-free. Where atomic<bool> would take a
// lock, the build stops here rather than the handler deadlocking on it.
static_assert(std::atomic<bool>::is_always_lock_free);

// Does nothing but set the flag, since little else is allowed inside a signal handler; the update
// and the wait poll it.
extern "C" void OnInterrupt(int) {
    gInterrupted.store(true);
}

// SIGINT ends the repeated update cleanly while it is in force; the previous handler returns
// with it.
class InterruptScope {
public:
    InterruptScope() {
        // Cleared before the handler is installed, so an interrupt left from an earlier scope
        // cannot end this one, and one arriving right after installation is not wiped out.
        gInterrupted.store(false);
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction previous_ {};
};

// The local time in ISO 8601, e.g. "2024-06-01T14:05:09+02:00".
std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills our own struct instead of the static one that localtime shares between
    // callers.
    localtime_r(&now, &local);
    char text[40] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string stamp(text);
    // "+0200" becomes "+02:00".
    if (stamp.size() >= 5) {
        // "2024-06-01T14:05:09+0200" has 24 characters, so the colon goes in at index 22, between
        // the offset's hours and minutes.
        stamp.insert(stamp.size() - 2, ":");
    }
    return stamp;
}

// Empty text is refused explicitly, because all_of is true for an empty range.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of --every or --count: a whole number above 0.
std::optional<long> PositiveOption(const Arguments& args, std::string_view option) {
    const auto text = args.Value(option);
    if (!text) {
        return std::nullopt;
    }
    // The order matters: LeadingInteger sees only digits, nine at most, so the value cannot exceed
    // 999999999 and fits a 32-bit long. "000" fails as zero, and "0000000005" fails for its ten
    // characters although its value is 5.
    if (!AllDigits(*text) || text->size() > 9 || LeadingInteger(*text) == 0) {
        throw UsageError{"--" + std::string(option) + ": '" + *text +
                         "' is not a whole number above 0"};
    }
    return static_cast<long>(LeadingInteger(*text));
}

// Serves both as the printed text and as the key by which a change is recognised, so a field added
// here also makes its changes trigger a new row.
std::string WatchRowLine(const WatchRow& row) {
    return row.itemNumber + '\t' + row.status.price + '\t' + row.status.bids + '\t' +
           row.status.ended;
}

// Checks all options and item numbers before it builds the list or opens the connection, so a
// usage error leaves no partial output. Each pass then updates the list, picks the rows to show,
// prints them and waits.
int Watch(CommandRun& run) {
    const Arguments& args = run.args;
    const SiteId site = SiteFromOptions(args).value_or(SiteId::USA);
    const std::optional<long> every = PositiveOption(args, "every");
    const std::optional<long> count = PositiveOption(args, "count");
    run.format = FormatFromOptions(args);
    const std::vector<std::string>& items = args.Positional();
    for (const std::string& item : items) {
        if (!AllDigits(item)) {
            throw UsageError{"watch: '" + item + "' is not an item number"};
        }
    }
    if (items.empty()) {
        throw UsageError{"watch needs an ITEM number"};
    }
    if (count && !every) {
        throw UsageError{"--count goes with --every"};
    }

    StreamMessages messages(run.err);
    WatchList list;
    // Rows are added at the top; the output keeps the order given.
    std::vector<std::string> watched;
    for (const std::string& item : items) {
        // An item that was not added gets no entry in `watched`, and so no row; this also keeps an
        // item from being listed twice if adding it again is refused.
        if (AddWatchItem(list, item, messages) == WatchList::AddResult::Added) {
            watched.push_back(item);
        }
    }
    const HeadlessWatchServices sites(run.settings(), site);
    Connection connection(run.settings().network);
    // In force from here to the return, also when an exception leaves the function. Before this
    // line Ctrl-C still has its previous effect.
    const InterruptScope interrupt;
    // Ctrl-C stops the update's task, which cancels the pages still coming.
    const auto interrupted = [] { return gInterrupted.load(); };

    // CSV and JSON: the rows of one update as a list, or with --every the changes as they come.
    std::optional<ListPrinter> changes;
    // Stays empty for text and for a single update; both go through PrintList below. One printer
    // spans all passes, so CSV gets one header and JSON one array.
    if (every && run.format != ListFormat::Text) {
        changes.emplace(run, kWatchChangeHeadings);
    }
    // The line last printed for each item, by item number; it lives across the passes.
    std::map<std::string, std::string> previous;
    // Without --count there is no upper limit, and only the breaks below end the loop.
    for (long pass = 0; !count || pass < *count; ++pass) {
        // A stopped update leaves before printing, so rows of a half-finished pass are not shown.
        if (UpdateAll(list, sites.CurrentSite(), connection, {}, interrupted) ==
            WatchUpdateOutcome::Stopped) {
            break;
        }
        // Taken once a pass, after the update, so the rows printed together carry the same time.
        const std::string time = every ? LocalTimeNow() : std::string();
        std::vector<WatchRow> rows;
        for (const std::string& item : watched) {
            const auto row = list.RowOf(item);
            if (!row) {
                continue;
            }
            const std::string line = WatchRowLine(*row);
            // The first pass prints each row found: previous[item] starts as an empty string,
            // while a row's line holds at least its three tabs. Later, bids going from 2 to 3
            // change the line and print it again; an unchanged line is skipped.
            if (!every || previous[item] != line) {
                rows.push_back(*row);
                previous[item] = line;
            }
        }
        // The cells given to Row are string views, so the addresses are kept here until the pass
        // has printed its rows.
        std::vector<std::string> pages;
        pages.reserve(rows.size());
        for (const WatchRow& row : rows) {
            pages.push_back(sites.CurrentSite().ItemPage(row.itemNumber));
        }
        if (changes) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const WatchStatus& s = rows[i].status;
                changes->Row(std::array<std::string_view, 6>{
                    time, rows[i].itemNumber, s.price, s.bids, s.ended, ShownAddress(pages[i])});
            }
        } else {
            ListTable table{kWatchHeadings, {}};
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const WatchStatus& s = rows[i].status;
                table.AddRow(
                    {rows[i].itemNumber, s.price, s.bids, s.ended, ShownAddress(pages[i])});
            }
            // With --every a line reads time, tab, row; without it `time` and the separator are
            // both empty and the line starts with the item number. A pass without changes yields
            // empty text.
            PrintList(run, table, [&] {
                std::string text;
                for (const WatchRow& row : rows) {
                    ((text += time) += every ? "\t" : "") += WatchRowLine(row) + '\n';
                }
                return text;
            });
        }
        // Leaves before the wait, so the last update is not followed by an idle interval. With
        // --count 3 the loop ends here at pass 2, as 2 + 1 >= 3.
        if (!every || (count && pass + 1 >= *count)) {
            break;
        }
        // The interval runs from the end of a pass: with --every 60 and an update of 5 seconds,
        // updates start about 65 seconds apart. The steady clock keeps a change of the system time
        // from stretching or cutting it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(*every);
        while (!gInterrupted.load() && std::chrono::steady_clock::now() < until) {
            // Sleeping in short steps lets the loop notice the flag within about 50 ms, however
            // long the interval is.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (gInterrupted.load()) {
            break;
        }
    }
    // An interrupt also arrives here, so ending the repetition with Ctrl-C counts as success.
    return kExitDone;
}

} // namespace

const Command& WatchCommand() {
    static const Command command{
        "watch",
        {{"watch [--site usa|uk] ITEM... [--every SECONDS [--count N]]",
          "the price, bids and end of each item (tab-separated, in the order given); --every "
          "repeats the update, N times or until interrupted, printing a changed row after the "
          "local time"}},
        {
            SiteOption("the site of the items (default usa)"),
            {"every", "SECONDS",
             "update again every SECONDS until interrupted, printing a row only when it changed, "
             "after the local time"},
            {"count", "N", "with --every: stop after N updates"},
            FormatOption(),
        },
        false,
        Watch,
    };
    return command;
}

} // namespace bidmoor::cli
