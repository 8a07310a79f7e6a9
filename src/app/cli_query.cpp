// bidmoor-cli's hot item query and query file commands, and the query options they share.

#include "app/cli_commands.h"
#include "app/headless_services.h"
#include "app/load_protocol.h"
#include "app/terminal_progress.h"
#include "listings/hot_items_list_data.h"
#include "hotitems/query_file.h"
#include "hotitems/query_settings.h"
#include "listings/word_report.h"
#include "export/list_export.h"
#include "text/numbers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

// Turns command line options into a query, then runs it or stores it. ParseQuery starts from
// DefaultQuery, applies the options and returns the query with the command's own options and the
// leftover arguments, which each command judges for itself. HotItemsCommand hands the query to the
// headless services, waits for the driver and writes the list and the reports, while
// QueryFileCommand saves a query or prints a stored one as JSON. A query file that cannot be read
// or written gives status 1, a wrong argument 2 and a failed query 4.
constexpr int kFileError = 1;
constexpr int kQueryFailed = 4;

// A whole number from 0 that fits the query file's numbers; nothing for anything else.
std::optional<std::int32_t> WholeNumber(const std::string& text) {
    // The whole text, without a "+" ("-0" is 0).
    const LeadingNumber number = ReadLeadingNumber(text);
    // A length shorter than the text means something follows the number, so "12a" is refused as ""
    // is. The range is tested before the cast, so 2147483648 gives nothing instead of a wrapped
    // value.
    if (text.starts_with('+') || number.length == 0 || number.length != text.size() ||
        number.value < 0 || number.value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number.value);
}

// A query file that cannot be opened names the file and the system's reason; one whose content
// is wrong gives the program's own message, which names the file.
std::string FileErrorText(const std::string& path, const QueryFileStatus& status) {
    return status.kind == QueryFileStatus::Kind::CannotOpen
               ? "bidmoor-cli: " + path + ": " + status.message
               : status.message;
}

// The query the command line starts from without --query: the query dialog's site, page depth
// and order, with no criterion.
CMySettings DefaultQuery() {
    CMySettings query;
    query.SetSite(CMySettings::kSiteUSA);
    query.SetPageDepth(1);
    query.SetSortByDateEnded(true);
    return query;
}

// Passes a value to all four setters, so choosing one key also switches the former one off. A name
// outside these four would switch every key off, which is why ParseQuery checks the name before
// calling.
void SetSortKey(CMySettings& query, const std::string& key) {
    query.SetSortByDateEnded(key == "date");
    query.SetSortByItemTitle(key == "title");
    query.SetSortByPrice(key == "price");
    query.SetSortByBids(key == "bids");
}

// A criterion option: its group and mode.
struct CriterionOption {
    enum class Group { Bids, Price, Days } group;
    // Range alone takes two values; Greater and Less use one.
    enum class Mode { Greater, Less, Range } mode;
};

const std::map<std::string, CriterionOption>& CriterionOptions() {
    using G = CriterionOption::Group;
    using M = CriterionOption::Mode;
    // Built on the first call and kept until exit, so the iterators ParseQuery compares come from
    // the same map.
    static const std::map<std::string, CriterionOption> options{
        {"--bids-gt", {G::Bids, M::Greater}},  {"--bids-lt", {G::Bids, M::Less}},
        {"--bids-range", {G::Bids, M::Range}}, {"--price-gt", {G::Price, M::Greater}},
        {"--price-lt", {G::Price, M::Less}},   {"--price-range", {G::Price, M::Range}},
        {"--days-gt", {G::Days, M::Greater}},  {"--days-lt", {G::Days, M::Less}},
        {"--days-range", {G::Days, M::Range}},
    };
    return options;
}

// A later option of a group replaces whatever the group held before.
void SetCriterion(CMySettings& query, const CriterionOption& option, std::int32_t a,
                  std::int32_t b) {
    using G = CriterionOption::Group;
    using M = CriterionOption::Mode;
    // The groups are independent: in "--bids-gt 5 --price-lt 20 --bids-lt 9" the second bids
    // option replaces the first, and the price limit stays.
    switch (option.group) {
    case G::Bids:
        query.ClearBids();
        // One setter runs for the mode. b is used by the range setter alone, so the -1 that
        // ParseQuery passes for a single-value option never reaches the query; the other two
        // groups work the same way.
        option.mode == M::Greater ? query.SetBidsGreater(a)
        : option.mode == M::Less  ? query.SetBidsLess(a)
                                  : query.SetBidsRange(a, b);
        break;
    case G::Price:
        query.ClearPrice();
        option.mode == M::Greater ? query.SetPriceGreater(a)
        : option.mode == M::Less  ? query.SetPriceLess(a)
                                  : query.SetPriceRange(a, b);
        break;
    case G::Days:
        query.ClearDays();
        option.mode == M::Greater ? query.SetDaysMore(a)
        : option.mode == M::Less  ? query.SetDaysLess(a)
                                  : query.SetDaysRange(a, b);
        break;
    }
}

struct ParsedQuery {
    CMySettings query = DefaultQuery();
    // The command's own options with their values, and its other arguments in order.
    std::map<std::string, std::string> options;
    // Not judged while parsing: hot-items refuses any, and query-file write wants exactly one, the
    // file name.
    std::vector<std::string> positional;
};

// Reads the query options among the arguments, and the command's own `valueOptions`. Nothing,
// with `exit` set, when an option or value is wrong or the query file cannot be read.
std::optional<ParsedQuery> ParseQuery(CliContext& c, const std::vector<std::string>& args,
                                      const std::vector<std::string>& valueOptions, int& exit) {
    // Options take effect from left to right. "--depth 3 --query FILE" loses the 3, because the
    // loaded query replaces everything set so far, while "--query FILE --depth 3" changes the
    // depth of the loaded query.
    ParsedQuery parsed;
    // The first --category after the start or after --query replaces the list.
    bool categoriesGiven = false;
    // Prints the message with the usage, leaves status 2 in exit and returns nullopt, so an error
    // path is a single return statement.
    const auto fail = [&](const std::string& what) {
        exit = UsageError(c.err, what);
        return std::nullopt;
    };
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        // Looks ahead without moving the index, and gives null past the end of the arguments.
        const auto value = [&](std::size_t offset) -> const std::string* {
            return at + offset < args.size() ? &args[at + offset] : nullptr;
        };
        const auto criterion = CriterionOptions().find(arg);
        if (criterion != CriterionOptions().end()) {
            const bool range = criterion->second.mode == CriterionOption::Mode::Range;
            const std::string* first = value(1);
            const std::string* second = range ? value(2) : nullptr;
            const auto a = first != nullptr ? WholeNumber(*first) : std::nullopt;
            const auto b = second != nullptr ? WholeNumber(*second) : std::nullopt;
            // A missing value and a malformed one both arrive here as an empty optional and share
            // one message.
            if (!a || (range && !b)) {
                return fail(arg + (range ? " needs two whole numbers from 0 (A B)"
                                         : " needs a whole number from 0"));
            }
            SetCriterion(parsed.query, criterion->second, *a, b.value_or(-1));
            // Steps over the values just read; the loop's own increment steps over the option
            // name. For "--bids-range 2 10" at index 0 the index becomes 2, and the next round
            // starts at 3.
            at += range ? 2 : 1;
            continue;
        }
        // The two switches take no value, so they are dealt with before the lookup below that
        // demands one.
        if (arg == "--descending") {
            parsed.query.SetAscending(false);
            continue;
        }
        if (arg == "--typo-hunter") {
            parsed.query.SetTypoHunter(true);
            continue;
        }
        // The caller decides which extra options exist. hot-items passes --export and --report;
        // query-file write passes none, so there both are unknown options.
        const bool own =
            std::find(valueOptions.begin(), valueOptions.end(), arg) != valueOptions.end();
        const bool query = arg == "--query" || arg == "--site" || arg == "--category" ||
                           arg == "--keywords" || arg == "--depth" || arg == "--sort";
        if (!own && !query) {
            // A lone "-" and an empty string count as ordinary arguments. Anything longer that
            // starts with a dash is refused here, so a misspelt option cannot pass for a file
            // name.
            if (arg.size() > 1 && arg.front() == '-') {
                return fail("unknown option: " + arg);
            }
            parsed.positional.push_back(arg);
            continue;
        }
        // Every option from here on has exactly one value, and the next argument is taken as it
        // stands, even if it begins with a dash.
        const std::string* given = value(1);
        if (given == nullptr) {
            return fail(arg + " needs a value");
        }
        ++at;
        if (own) {
            // A repeated option overwrites the earlier value, so the last file name counts.
            parsed.options[arg] = *given;
        } else if (arg == "--query") {
            QueryFileStatus status;
            auto loaded = LoadQueryFile(*given, status);
            if (!loaded) {
                // A file error is reported without the usage text and with its own status, as the
                // command line itself was well formed.
                c.err << FileErrorText(*given, status) << '\n';
                exit = kFileError;
                return std::nullopt;
            }
            parsed.query = std::move(*loaded);
            categoriesGiven = false;
        } else if (arg == "--site") {
            const auto site = SiteArgument(*given);
            if (!site) {
                return fail("--site needs usa or uk");
            }
            parsed.query.SetSite(*site == SiteId::USA ? CMySettings::kSiteUSA
                                                      : CMySettings::kSiteUK);
        } else if (arg == "--category") {
            if (given->empty()) {
                return fail("--category needs a name");
            }
            // With "--query FILE --category A --category B" the first name empties the list that
            // came from the file and the second is appended, which leaves A and B.
            if (!categoriesGiven) {
                parsed.query.SetCategories({});
                categoriesGiven = true;
            }
            parsed.query.AddCategory(*given);
        } else if (arg == "--keywords") {
            parsed.query.SetKeywords(*given);
        } else if (arg == "--depth") {
            const auto depth = WholeNumber(*given);
            if (!depth) {
                return fail("--depth needs a whole number from 0");
            }
            parsed.query.SetPageDepth(*depth);
        } else if (arg == "--sort") {
            if (*given != "date" && *given != "title" && *given != "price" && *given != "bids") {
                return fail("--sort needs date, title, price or bids");
            }
            SetSortKey(parsed.query, *given);
        }
    }
    return parsed;
}

// Computes the word statistics of the listings, has QueryReportRows turn them into rows, and
// copies the four columns of each into the export's row type.
std::vector<WordReportExportRow> WordReportRows(const std::vector<ListingRow>& listings) {
    std::vector<WordReportExportRow> rows;
    for (const QueryReportRow& row : QueryReportRows(ComputeWordStatistics(listings).entries())) {
        rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

// The record as one JSON object, its fields in their order in the file's record, texts read as
// Windows-1252 and written as UTF-8.
std::string QueryJson(const CMySettings& q) {
    std::string out = "{\n";
    bool first = true;
    // Writes the separator before the name, so no comma follows the last field. Every field goes
    // through here, directly or by way of flag and number; a field written past it would break the
    // separators.
    const auto key = [&](const char* name) {
        out += first ? "  \"" : ",\n  \"";
        out += name;
        out += "\": ";
        first = false;
    };
    const auto flag = [&](const char* name, bool on) {
        key(name);
        out += on ? "true" : "false";
    };
    const auto number = [&](const char* name, std::int32_t value) {
        key(name);
        out += std::to_string(value);
    };
    flag("typo_hunter", q.typoHunter());
    key("categories");
    out += '[';
    // An empty list comes out as [].
    for (std::size_t i = 0; i < q.categories().size(); ++i) {
        out += i == 0 ? "" : ", ";
        AppendJsonString(out, q.categories()[i]);
    }
    out += ']';
    flag("bid_filter_on", q.bids().filterOn);
    flag("days_filter_on", q.days().filterOn);
    flag("price_filter_on", q.price().filterOn);
    number("site", q.site());
    key("keywords");
    AppendJsonString(out, q.keywords());
    number("page_depth", q.pageDepth());
    flag("bids_greater_chosen", q.bids().greaterChosen);
    flag("bids_less_chosen", q.bids().lessChosen);
    flag("bids_range_chosen", q.bids().rangeChosen);
    flag("price_greater_chosen", q.price().greaterChosen);
    flag("price_less_chosen", q.price().lessChosen);
    flag("price_range_chosen", q.price().rangeChosen);
    flag("days_more_chosen", q.days().greaterChosen);
    flag("days_less_chosen", q.days().lessChosen);
    flag("days_range_chosen", q.days().rangeChosen);
    // The numbers of all modes are written whether or not their mode is chosen, so a reader has to
    // look at the filter and chosen flags before relying on one.
    number("bids_greater_value", q.bids().greaterValue);
    number("bids_less_value", q.bids().lessValue);
    number("bids_from", q.bids().from);
    number("bids_to", q.bids().to);
    number("price_greater_value", q.price().greaterValue);
    number("price_less_value", q.price().lessValue);
    number("price_from", q.price().from);
    number("price_to", q.price().to);
    number("days_more_value", q.days().greaterValue);
    number("days_less_value", q.days().lessValue);
    number("days_from", q.days().from);
    number("days_to", q.days().to);
    flag("ascending", q.ascending());
    flag("sort_by_price", q.sortByPrice());
    flag("sort_by_bids", q.sortByBids());
    flag("sort_by_item_title", q.sortByItemTitle());
    flag("sort_by_date_ended", q.sortByDateEnded());
    out += "\n}\n";
    return out;
}

// The window's searched pages edit, as the progress line of a terminal.
class SearchedPagesProgress final : public NullMainWindowView {
public:
    explicit SearchedPagesProgress(TerminalProgress& progress) : progress_(progress) {}
    void ShowSearchedPages(const std::string& text) override {
        progress_.Show("Searched " + text + " pages");
    }

private:
    TerminalProgress& progress_;
};

} // namespace

// Checks all arguments before any loading starts, then runs the query to its end and only
// afterwards writes results: first the list or the export file, then the page count, and last the
// word report if one was asked for.
int HotItemsCommand(CliContext& c) {
    // Has to come before ParseQuery, which would refuse --format as an unknown option.
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    int exit = 0;
    const auto parsed = ParseQuery(c, c.args, {"--export", "--report"}, exit);
    if (!parsed) {
        return exit;
    }
    if (!parsed->positional.empty()) {
        return UsageError(c.err, "unexpected argument for hot-items: " + parsed->positional[0]);
    }
    // Tests the finished query, so categories that came from a --query file are enough.
    if (parsed->query.categories().empty()) {
        return UsageError(c.err, "Please enter at least one category. (--category NAME)");
    }
    // The order of these declarations matters. services is given pointers to progressView and
    // messages, and both of those refer to progress; being declared last, services is destroyed
    // first and cannot outlive what it points to.
    TerminalProgress progress(c.err);
    SearchedPagesProgress progressView(progress);
    ProgressMessages messages(progress);
    HeadlessServices services(c.settings, c.settings.vendor.webSite, &progressView);
    services.Queries().SetMessages(&messages);
    services.StartListingsPages(services.Protocol().BeginLoad(0));
    CInitialiseHotItemQueryThread& driver = services.StartHotItemQuery(parsed->query);
    // Blocks until the driver is done. The rows, the page count and the failure state are read
    // after this point, when the query no longer runs.
    driver.Wait();
    progress.Finish();

    const std::vector<HotItemExportRow> rows = HotItemExportRows(services.HotItems().Rows());
    int result = 0;
    const auto exportFile = parsed->options.find("--export");
    if (exportFile != parsed->options.end()) {
        result = ReportExport(c, ExportHotItems(exportFile->second, rows));
    } else {
        // The text layout is rendered inside the callback, so it is built only when the format is
        // text.
        PrintList(c, HotItemsTable(rows), [&] { return RenderHotItems(ExportForm::Text, rows); });
    }
    // Goes to standard error, which keeps a redirected list free of it.
    c.err << "Searched : " << services.Protocol().SearchedPagesText() << " Pages\n";
    const auto reportFile = parsed->options.find("--report");
    if (reportFile != parsed->options.end()) {
        const int reported =
            ReportExport(c, ExportWordReport(reportFile->second,
                                             WordReportRows(services.HotItems().Listings())));
        // The first failure is kept: if the export gave 3 and the report was written, the result
        // stays 3. The report is attempted either way.
        result = result != 0 ? result : reported;
    }
    // A failed query outranks the export statuses, but whatever rows had arrived have been written
    // by now.
    return driver.Failed() ? kQueryFailed : result;
}

// write accepts the query options of hot-items without --export and --report, and show accepts a
// file name alone. Neither form takes --format.
int QueryFileCommand(CliContext& c) {
    // The empty test must stay first, because the comparisons read args[0].
    if (c.args.empty() || (c.args[0] != "write" && c.args[0] != "show")) {
        return UsageError(c.err, "query-file needs write FILE QUERY or show FILE");
    }
    const std::vector<std::string> args(c.args.begin() + 1, c.args.end());
    if (c.args[0] == "show") {
        if (args.size() != 1 || (args[0].size() > 1 && args[0].front() == '-')) {
            return UsageError(c.err, "query-file show takes one FILE");
        }
        QueryFileStatus status;
        const auto query = LoadQueryFile(args[0], status);
        if (!query) {
            c.err << FileErrorText(args[0], status) << '\n';
            return kFileError;
        }
        c.out << QueryJson(*query);
        return 0;
    }
    int exit = 0;
    const auto parsed = ParseQuery(c, args, {}, exit);
    if (!parsed) {
        return exit;
    }
    // Only the file name is required. A query without categories can be saved, although hot-items
    // would refuse to run it.
    if (parsed->positional.size() != 1) {
        return UsageError(c.err, "query-file write takes one FILE and the query options");
    }
    // The extension is settled before saving, so an error message names the path that was really
    // tried.
    const std::string path = WithQueryFileExtension(parsed->positional[0]);
    const QueryFileStatus status = SaveQueryFile(path, parsed->query);
    if (!status.ok()) {
        c.err << FileErrorText(path, status) << '\n';
        return kFileError;
    }
    return 0;
}

} // namespace bidmoor
