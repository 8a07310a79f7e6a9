// related: the related keywords search.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "app/terminal_progress.h"
#include "export/list_export.h"
#include "listings/hot_items_list_data.h"
#include "research/related_keywords_search.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor::cli {

namespace {

// The status line's page count, as the progress line of a terminal.
class SearchingPagesProgress final : public RelatedSearchObserver {
public:
    // Keeps references only, so the search and the progress line must both outlive this object.
    SearchingPagesProgress(const RelatedKeywordsSearch& search, TerminalProgress& progress)
        : search_(search), progress_(progress) {}
    void RelatedStateChanged() override {
        // Once, the first time the search is seen to read fewer pages than its probe page has.
        if (const long long claimed = search_.PagesClaimed();
            claimed != 0 && !limitTold_.exchange(true)) {
            // The test for 0 comes before the exchange, so calls made while the count is still 0
            // leave the flag unset. With counts 0, 0, 1500, 1500 the third call prints and the
            // fourth finds the flag set.
            progress_.Print("bidmoor-cli: " + PagesLimitedText(claimed, search_.MaxPages()));
        }
        const std::string status = search_.StatusText();
        // rfind with position 0 is a prefix test. Any other status leaves the progress line as it
        // was.
        if (status.rfind("Searching ", 0) == 0) {
            progress_.Show(status);
        }
    }
    // Nothing to show here: the report is taken once, after the search has ended.
    void RelatedReportChanged() override {}

private:
    const RelatedKeywordsSearch& search_;
    TerminalProgress& progress_;
    // Atomic, so that only one caller gets false from the exchange and prints, even if state
    // changes arrive on several threads.
    std::atomic<bool> limitTold_{false};
};

// The arguments are checked completely before the settings are read and the search begins. After
// that the listings go out first, then the word report, and the exit status is settled last.
int Related(CommandRun& run) {
    const Arguments& args = run.args;
    const SiteId site = SiteFromOptions(args).value_or(SiteId::USA);
    run.format = FormatFromOptions(args);
    // Checked before the search, so that two options naming one file do not cost a whole run.
    RefuseSameFile(args);
    const auto& positional = args.Positional();
    if (positional.empty()) {
        throw UsageError{"related needs a KEYWORD"};
    }
    if (positional.size() > 1) {
        throw UsageError{"related takes one KEYWORD (quote a keyword of several words): '" +
                         positional[1] + "'"};
    }
    const std::string& keyword = positional.front();
    // A quoted empty argument still counts as a positional one, so the check for a missing KEYWORD
    // above does not catch it.
    if (keyword.empty()) {
        throw UsageError{"related: the KEYWORD is empty"};
    }

    TerminalProgress progress(run.err);
    ProgressMessages messages(progress);
    RelatedKeywordsSearch search(run.settings().network, &messages);
    // The page limit and the observer are both set before Start, so the limit holds from the first
    // page and no early state change is missed.
    search.SetMaxPages(run.settings().research.maxPages);
    SearchingPagesProgress progressView(search, progress);
    search.SetObserver(&progressView);
    const MarketplaceSite record(site,
                                 site == SiteId::USA ? run.settings().usa : run.settings().uk);
    if (search.Start(keyword, record) != RelatedKeywordsSearch::StartResult::Started) {
        return kExitUsage;
    }
    // Blocks the calling thread until the search has ended. The titles, the report and the
    // driver's outcome are read only after this.
    search.WaitUntilDone();
    // progressView is declared after search and so destroyed before it. Detaching it here leaves
    // the search no pointer to a dead observer.
    search.SetObserver(nullptr);
    progress.Finish();

    const std::vector<HotItemExportRow> titles = HotItemExportRows(search.Titles().Rows());
    int result = kExitDone;
    if (const auto file = args.Value("export")) {
        result = ReportExport(run, ExportHotItems(*file, titles));
    } else {
        // The table only for the forms printed from it.
        const ListTable table =
            run.format == ListFormat::Text ? ListTable{} : HotItemsTable(titles);
        // For the text form the table passed is an empty one, which PrintList does not print: it
        // calls the lambda instead.
        PrintList(run, table, [&] { return RenderHotItems(ExportForm::Text, titles); });
    }
    // Runs whether or not the export succeeded, so a failed listings file does not cost the user
    // the report.
    if (const auto file = args.Value("report")) {
        std::vector<WordReportExportRow> rows;
        for (const QueryReportRow& row : search.TakeReport().SortedRows()) {
            rows.push_back({row[0], row[1], row[2], row[3]});
        }
        const int reported = ReportExport(run, ExportWordReport(*file, rows));
        // The first failure is kept: an export that gave 3 stays 3 when the report is written, and
        // an export that gave 0 takes the report's 3.
        result = result != kExitDone ? result : reported;
    }
    const RelatedSearchDriver* driver = search.LastDriver();
    // A failed search outranks the outcome of the writing, so the status is 4 even where an export
    // gave 3. The listings and report have been put out by then, so a status of 4 can come with
    // output. Without a driver the writing alone decides.
    return driver != nullptr && driver->Failed() ? kExitStopped : result;
}

} // namespace

// One static object, built on the first call. --site is listed here because the command does not
// take the QUERY options that would bring it.
const Command& RelatedCommand() {
    static const Command command{
        "related",
        {{"related KEYWORD [--site usa|uk] [--export FILE] [--report FILE]",
          "the listings with bids on every result page of KEYWORD, the first [research] "
          "max_pages (default 1000) at most (the results export's text layout, or FILE by its "
          "extension); --report FILE also writes the word report, most bids first"}},
        {
            SiteOption("the site searched (default usa)"),
            ExportOption("write the listings to FILE instead, by its extension: HTML (.html, "
                         ".htm), text (.txt) or CSV (.csv)"),
            ReportOption("also write the word report of their titles to FILE, most bids first"),
            FormatOption(),
        },
        false,
        Related,
    };
    return command;
}

} // namespace bidmoor::cli
