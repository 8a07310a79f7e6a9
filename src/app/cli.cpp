#include "app/cli.h"

#include "app/cli_commands.h"

#include "app/headless_services.h"
#include "app/load_controller.h"
#include "app/startup.h"
#include "base/kept_until_exit.h"
#include "base/messages.h"
#include "keywords/auction_thread.h"
#include "pages/keyword_tree.h"
#include "watch/item_watch.h"
#include "watch/watch_update.h"
#include "export/list_export.h"
#include "net/page_fetch.h"
#include "marketplace/settings.h"
#include "text/numbers.h"
#include "wholesale/wholesale_items_thread.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <thread>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

constexpr const char* kUsage =
    "Usage: bidmoor-cli [--settings FILE] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  probe                 settle the vendor server base URL and print it\n"
    "  fetch URL [--lines]   print the page text of URL (--lines: one line each)\n"
    "  keywords usa|uk [--export FILE | --category NAME/SUB/... | --tree]\n"
    "                        the site's Top 200 Keywords list (text layout, or FILE by its\n"
    "                        extension: .html, .htm, .txt, .csv), one category's keywords,\n"
    "                        or the category tree\n"
    "  auctions usa|uk [--export FILE]\n"
    "                        today's auctions per category; the total on standard error\n"
    "  wholesale             the wholesale directory with its suppliers\n"
    "  watch [--site usa|uk] ITEM... [--every SECONDS [--count N]]\n"
    "                        the price, bids and end of each item (tab-separated, in the\n"
    "                        order given); --every repeats the update, N times or until\n"
    "                        interrupted, printing a changed row after the local time\n"
    "  hot-items QUERY [--export FILE] [--report FILE]\n"
    "                        run a hot item query: the results in the export's text layout\n"
    "                        (or FILE by its extension), \"Searched : N Pages\" on standard\n"
    "                        error (and, on a terminal, \"Searched N pages\" while it runs);\n"
    "                        --report FILE also writes the word report\n"
    "  query-file write FILE QUERY\n"
    "                        save QUERY as a query file (\".sbqry\" added to a bare name)\n"
    "  query-file show FILE  print a query file as one JSON object\n"
    "  related KEYWORD [--site usa|uk] [--export FILE] [--report FILE]\n"
    "                        the listings with bids on every result page of KEYWORD (the\n"
    "                        results export's text layout, or FILE by its extension);\n"
    "                        --report FILE also writes the word report, most bids first\n"
    "  search-terms WORD [--site usa|uk]\n"
    "                        the popular search terms holding WORD, in the service's order:\n"
    "                        rank, occurrences and term, tab-separated (the service is\n"
    "                        the same for both sites)\n"
    "\n"
    "keywords, auctions, watch, hot-items, related and search-terms also take:\n"
    "  --format text|csv|json\n"
    "                        how the list is printed: the text layout (default), CSV with a\n"
    "                        header row, or a JSON array of objects, both in UTF-8\n"
    "\n"
    "QUERY (options after --query override the file's):\n"
    "  --query FILE          start from a saved query file\n"
    "  --site usa|uk         the site (default usa)\n"
    "  --category NAME       a category of the site; repeatable, in order\n"
    "  --keywords TEXT       titles holding any word of TEXT (\",\" separates phrases)\n"
    "  --depth N             pages read behind each listing address (default 1)\n"
    "  --bids-gt V | --bids-lt V | --bids-range A B\n"
    "  --price-gt V | --price-lt V | --price-range A B    (whole currency units)\n"
    "  --days-gt V | --days-lt V | --days-range A B       (whole days left)\n"
    "                        at most one of each group; none keeps every item\n"
    "  --sort date|title|price|bids\n"
    "                        the order of the finished list (default date)\n"
    "  --descending          highest first\n"
    "  --typo-hunter         the query file's \"Typo Hunter ?\" mark\n"
    "\n"
    "Options:\n"
    "  --settings FILE       read this settings file\n"
    "  --help                show this help\n"
    "  --version             show the version\n"
    "\n"
    "Exit status: 0 done, 1 the vendor server cannot be reached, the page of fetch or\n"
    "search-terms cannot be read, or a query file cannot be read or saved, 2 usage error,\n"
    "3 no such category or the export failed, 4 the load or query stopped on an error.\n";

// A loader or counter whose work failed; it has written the cause on standard error.
constexpr int kLoadFailed = 4;

using Context = CliContext;

} // namespace

int UsageError(std::ostream& err, const std::string& what) {
    err << "bidmoor-cli: " << what << "\n\n" << kUsage;
    return 2;
}

namespace {

int Probe(Context& c) {
    if (!c.args.empty()) {
        return UsageError(c.err, "probe takes no arguments");
    }
    StreamMessages messages(c.err);
    const auto base = SettleVendorBaseUrl(c.settings, messages);
    if (!base) {
        return 1;
    }
    c.out << *base << '\n';
    return 0;
}

int Fetch(Context& c) {
    std::string url;
    bool lines = false;
    for (const auto& arg : c.args) {
        if (arg == "--lines") {
            lines = true;
        } else if (!arg.empty() && arg.front() == '-' && arg.size() > 1) {
            return UsageError(c.err, "unknown option for fetch: " + arg);
        } else if (url.empty()) {
            url = arg;
        } else {
            return UsageError(c.err, "fetch takes one URL");
        }
    }
    if (url.empty()) {
        return UsageError(c.err, "fetch needs a URL");
    }
    Connection connection(c.settings.network);
    FetchOptions options;
    options.readBufferSize = 6000;
    if (lines) {
        options.onLine = [&c](std::string_view line) { c.out << line << '\n'; };
    }
    const FetchResult result = PageFetch(connection, url, options);
    c.out << result.text;
    c.out.flush();
    // An error status is still a page; a page that could not be read is not.
    if (result.failed) {
        c.err << "bidmoor-cli: fetch " << url << ": " << result.error << '\n';
        return 1;
    }
    return 0;
}

} // namespace

std::optional<SiteId> SiteArgument(const std::string& arg) {
    if (arg == "usa") {
        return SiteId::USA;
    }
    if (arg == "uk") {
        return SiteId::UK;
    }
    return std::nullopt;
}

namespace {

// Options of the list commands: the site, then at most one of the given flags with its value.
struct ListArgs {
    SiteId site = SiteId::USA;
    std::string flag;
    std::string value;
};

std::optional<ListArgs> ParseListArgs(Context& c, const std::string& command, bool needsSite,
                                      const std::vector<std::string>& valueFlags,
                                      const std::vector<std::string>& plainFlags, int& exit) {
    ListArgs parsed;
    std::size_t at = 0;
    exit = 2;
    if (needsSite) {
        const auto site = c.args.empty() ? std::nullopt : SiteArgument(c.args[0]);
        if (!site) {
            exit = UsageError(c.err, command + " needs usa or uk");
            return std::nullopt;
        }
        parsed.site = *site;
        at = 1;
    }
    for (; at < c.args.size(); ++at) {
        const std::string& arg = c.args[at];
        const bool takesValue =
            std::find(valueFlags.begin(), valueFlags.end(), arg) != valueFlags.end();
        const bool plain = std::find(plainFlags.begin(), plainFlags.end(), arg) != plainFlags.end();
        if ((!takesValue && !plain) || !parsed.flag.empty()) {
            exit = UsageError(c.err, "unexpected argument for " + command + ": " + arg);
            return std::nullopt;
        }
        parsed.flag = arg;
        if (takesValue) {
            if (at + 1 >= c.args.size()) {
                exit = UsageError(c.err, arg + " needs a value");
                return std::nullopt;
            }
            parsed.value = c.args[++at];
        }
    }
    return parsed;
}

} // namespace

int ReportExport(Context& c, const ExportResult& result) {
    switch (result.outcome) {
    case ExportOutcome::Written:
        c.err << "List Has Been Successfully Exported.\n";
        return 0;
    case ExportOutcome::UnknownExtension:
        c.err << "bidmoor-cli: " << result.fileName
              << ": the extension selects no export form (use .html, .htm, .txt or .csv)\n";
        break;
    case ExportOutcome::CannotCreate:
    case ExportOutcome::WriteFailed:
        c.err << "bidmoor-cli: cannot write " << result.fileName
              << (result.error.empty() ? "" : ": " + result.error) << '\n';
        break;
    }
    return 3;
}

namespace {

// The probe, as at start-up; commands that read vendor files need its answer.
std::optional<std::string> VendorBase(Context& c) {
    StreamMessages messages(c.err);
    return SettleVendorBaseUrl(c.settings, messages);
}

// An item by its names joined with "/"; names may hold "/" themselves, so every split is tried.
TreeItem FindByPath(const CCategoryTreeData& tree, TreeItem parent, std::string_view path) {
    const auto& items = parent == kNoItem ? tree.TopLevelItems() : tree.Children(parent);
    for (const TreeItem item : items) {
        const std::string& name = tree.Text(item);
        if (path == name) {
            return item;
        }
        if (path.size() > name.size() && path.substr(0, name.size()) == name &&
            path[name.size()] == '/') {
            const TreeItem found = FindByPath(tree, item, path.substr(name.size() + 1));
            if (found != kNoItem) {
                return found;
            }
        }
    }
    return kNoItem;
}

void PrintTree(std::ostream& out, const CCategoryTreeData& tree, TreeItem parent, int depth,
               bool counts, bool suppliers) {
    const auto& items = parent == kNoItem ? tree.TopLevelItems() : tree.Children(parent);
    for (const TreeItem item : items) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        const CKeywordArray* list = KeywordsOf(tree, item);
        out << indent << tree.Text(item);
        if (counts) {
            out << '\t' << (list == nullptr ? std::string("-") : std::to_string(list->size()));
        }
        out << '\n';
        if (suppliers && list != nullptr) {
            for (const CKeywordRecord* record : *list) {
                out << indent << "  " << record->keyword() << '\t' << record->searchAddress()
                    << '\n';
            }
        }
        PrintTree(out, tree, item, depth + 1, counts, suppliers);
    }
}

// The trees a command fills are never freed: the process ends right after it, and the system
// takes their memory back at once, where freeing tens of thousands of items one by one would
// keep the user waiting.
HeadlessLoadViews& ViewsUntilExit() {
    auto views = std::make_shared<HeadlessLoadViews>();
    KeepUntilExit(views);
    return *views;
}

// A category's keywords as its list shows them, with each one's search address.
constexpr std::array<std::string_view, 2> kCategoryKeywordHeadings{"Keywords", "Address"};
// The watch list's columns, and the item's page; "Time" first for the changes of --every.
constexpr std::array<std::string_view, 5> kWatchHeadings{"Item No.", "Price", "Bids", "Ended?",
                                                         "Address"};
constexpr std::array<std::string_view, 6> kWatchChangeHeadings{"Time", "Item No.", "Price",
                                                               "Bids", "Ended?",   "Address"};

int Keywords(Context& c) {
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    int exit = 0;
    const auto args =
        ParseListArgs(c, "keywords", true, {"--export", "--category"}, {"--tree"}, exit);
    if (!args) {
        return exit;
    }
    if (args->flag == "--tree" && c.format != ListFormat::Text) {
        return UsageError(c.err, "--tree prints a tree: --format csv or json goes with a list");
    }
    const auto base = VendorBase(c);
    if (!base) {
        return 1;
    }
    HeadlessServices services(c.settings, *base);
    HeadlessLoadViews& views = ViewsUntilExit();
    LoadController loads(services, views);
    if (!loads.RunKeywordLoader(args->site)) {
        return kLoadFailed;
    }
    const CCategoryTreeData& tree = views.KeywordTree(args->site);

    if (args->flag == "--tree") {
        PrintTree(c.out, tree, kNoItem, 0, true, false);
        return 0;
    }
    if (args->flag == "--category") {
        const TreeItem item = FindByPath(tree, kNoItem, args->value);
        if (item == kNoItem) {
            c.err << "bidmoor-cli: no category " << args->value << '\n';
            return 3;
        }
        const CKeywordArray* list = KeywordsOf(tree, item);
        ListTable table{kCategoryKeywordHeadings, {}};
        if (list != nullptr) {
            for (const CKeywordRecord* record : *list) {
                table.AddRow({record->keyword(), ShownAddress(record->searchAddress())});
            }
        }
        PrintList(c, table, [&] {
            std::string text;
            if (list != nullptr) {
                for (const CKeywordRecord* record : *list) {
                    ((text += record->keyword()) += '\t') += record->searchAddress();
                    ((text += '\t') += record->categoryAddress()) += '\n';
                }
            }
            return text;
        });
        return 0;
    }
    if (args->flag == "--export") {
        return ReportExport(c, ExportTopKeywords(tree, args->value));
    }
    const std::vector<TopKeywordExportRow> rows = TopKeywordRows(tree);
    PrintList(c, TopKeywordsTable(rows), [&] { return RenderTopKeywords(ExportForm::Text, rows); });
    return 0;
}

// Views of the list's rows, which are kept until the process ends: freeing tens of thousands of
// rows one by one would only keep the user waiting.
std::vector<AuctionExportRow> AuctionRowsForExport(const CAuctionsListData& list) {
    const SharedAuctionRows shown = list.Rows();
    KeepUntilExit(std::make_shared<SharedAuctionRows>(shown));
    std::vector<AuctionExportRow> rows;
    rows.reserve(shown->size());
    for (const AuctionRow& row : *shown) {
        rows.push_back({row.count, row.name, row.record.address, row.percentage});
    }
    return rows;
}

int Auctions(Context& c) {
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    int exit = 0;
    const auto args = ParseListArgs(c, "auctions", true, {"--export"}, {}, exit);
    if (!args) {
        return exit;
    }
    HeadlessServices services(c.settings, c.settings.vendor.webSite);
    HeadlessLoadViews views;
    LoadController loads(services, views);
    if (!loads.RunAuctionsCounter(args->site)) {
        return kLoadFailed;
    }
    const CAuctionsListData& list = services.AuctionsList(args->site);

    const auto rows = AuctionRowsForExport(list);
    int result = 0;
    if (args->flag == "--export") {
        result = ReportExport(c, ExportAuctions(args->value, args->site, rows));
    } else {
        // The text form needs no table.
        PrintList(c, c.format == ListFormat::Text ? ListTable{} : AuctionsTable(rows),
                  [&] { return RenderAuctions(ExportForm::Text, args->site, rows); });
    }
    c.err << "Total Items : " << services.Protocol().TotalText(args->site) << '\n';
    return result;
}

int Wholesale(Context& c) {
    int exit = 0;
    if (!ParseListArgs(c, "wholesale", false, {}, {}, exit)) {
        return exit;
    }
    const auto base = VendorBase(c);
    if (!base) {
        return 1;
    }
    HeadlessServices services(c.settings, *base);
    HeadlessLoadViews& views = ViewsUntilExit();
    LoadController loads(services, views);
    if (!loads.RunWholesaleLoader()) {
        return kLoadFailed;
    }
    const CWholesaleTreeData& tree = views.WholesaleTree();
    PrintTree(c.out, tree, kNoItem, 0, false, true);
    return 0;
}

// Set by SIGINT while `watch` repeats its updates.
std::atomic<bool> gInterrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true);
}

// SIGINT ends the repeated update cleanly while it is in force; the previous handler returns
// with it.
class InterruptScope {
public:
    InterruptScope() {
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
    localtime_r(&now, &local);
    char text[40] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string stamp(text);
    // "+0200" becomes "+02:00".
    if (stamp.size() >= 5) {
        stamp.insert(stamp.size() - 2, ":");
    }
    return stamp;
}

std::optional<long> PositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const long value = static_cast<long>(LeadingInteger(text));
    return value > 0 ? std::optional<long>(value) : std::nullopt;
}

std::string WatchRowLine(const WatchRow& row) {
    return row.itemNumber + '\t' + row.status.price + '\t' + row.status.bids + '\t' +
           row.status.ended;
}

int Watch(Context& c) {
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    SiteId site = SiteId::USA;
    std::optional<long> every;
    std::optional<long> count;
    std::vector<std::string> items;
    for (std::size_t at = 0; at < c.args.size(); ++at) {
        const std::string& arg = c.args[at];
        if (arg == "--site" || arg == "--every" || arg == "--count") {
            if (at + 1 >= c.args.size()) {
                return UsageError(c.err, arg + " needs a value");
            }
            const std::string& value = c.args[++at];
            if (arg == "--site") {
                const auto chosen = SiteArgument(value);
                if (!chosen) {
                    return UsageError(c.err, "--site needs usa or uk");
                }
                site = *chosen;
            } else {
                const auto number = PositiveNumber(value);
                if (!number) {
                    return UsageError(c.err, arg + " needs a whole number above 0");
                }
                (arg == "--every" ? every : count) = number;
            }
        } else if (!arg.empty() && std::all_of(arg.begin(), arg.end(),
                                               [](char ch) { return ch >= '0' && ch <= '9'; })) {
            items.push_back(arg);
        } else {
            return UsageError(c.err, "not an item number: " + arg);
        }
    }
    if (items.empty()) {
        return UsageError(c.err, "watch needs an item number");
    }
    if (count && !every) {
        return UsageError(c.err, "--count goes with --every");
    }

    StreamMessages messages(c.err);
    WatchList list;
    // Rows are added at the top; the output keeps the order given.
    std::vector<std::string> watched;
    for (const std::string& item : items) {
        if (AddWatchItem(list, item, messages) == WatchList::AddResult::Added) {
            watched.push_back(item);
        }
    }
    const HeadlessWatchServices sites(c.settings, site);
    Connection connection(c.settings.network);
    const InterruptScope interrupt;
    WatchUpdateOptions options;
    options.stop = [] { return gInterrupted.load(); };

    // CSV and JSON: the rows of one update as a list, or with --every the changes as they come.
    std::optional<ListPrinter> changes;
    if (every && c.format != ListFormat::Text) {
        changes.emplace(c, kWatchChangeHeadings);
    }
    std::map<std::string, std::string> previous;
    for (long pass = 0; !count || pass < *count; ++pass) {
        if (UpdateAll(list, sites.CurrentSite(), connection, options) ==
            WatchUpdateOutcome::Stopped) {
            break;
        }
        const std::string time = every ? LocalTimeNow() : std::string();
        std::vector<WatchRow> rows;
        for (const std::string& item : watched) {
            const auto row = list.RowOf(item);
            if (!row) {
                continue;
            }
            const std::string line = WatchRowLine(*row);
            if (!every || previous[item] != line) {
                rows.push_back(*row);
                previous[item] = line;
            }
        }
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
            PrintList(c, table, [&] {
                std::string text;
                for (const WatchRow& row : rows) {
                    ((text += time) += every ? "\t" : "") += WatchRowLine(row) + '\n';
                }
                return text;
            });
        }
        if (!every || (count && pass + 1 >= *count)) {
            break;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(*every);
        while (!gInterrupted.load() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (gInterrupted.load()) {
            break;
        }
    }
    return 0;
}

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::map<std::string, std::function<int(Context&)>> commands{
        {"probe", Probe},
        {"fetch", Fetch},
        {"keywords", Keywords},
        {"auctions", Auctions},
        {"wholesale", Wholesale},
        {"watch", Watch},
        {"hot-items", HotItemsCommand},
        {"query-file", QueryFileCommand},
        {"related", RelatedCommand},
        {"search-terms", SearchTermsCommand},
    };
    std::string settingsPath;
    int at = 1;
    for (; at < argc; ++at) {
        const std::string arg = argv[at];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return 0;
        }
        if (arg == "--version") {
            out << "bidmoor-cli " << BIDMOOR_VERSION << '\n';
            return 0;
        }
        if (arg == "--settings") {
            if (at + 1 >= argc) {
                return UsageError(err, "--settings needs a file");
            }
            settingsPath = argv[++at];
            continue;
        }
        if (!arg.empty() && arg.front() == '-') {
            return UsageError(err, "unknown option: " + arg);
        }
        break;
    }
    if (at >= argc) {
        return UsageError(err, "no command given");
    }
    const auto command = commands.find(argv[at]);
    if (command == commands.end()) {
        return UsageError(err, std::string("unknown command: ") + argv[at]);
    }
    if (settingsPath.empty()) {
        settingsPath = FindSettingsFile().value_or("");
    } else if (!std::filesystem::exists(settingsPath)) {
        return UsageError(err, "no such settings file: " + settingsPath);
    }
    Context context{settingsPath.empty() ? Settings::Defaults() : Settings::Load(settingsPath),
                    std::vector<std::string>(argv + at + 1, argv + argc), out, err};
    return command->second(context);
}

} // namespace bidmoor
