// hot-items: a hot item query, its results and word report.

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"

#include "app/headless_services.h"
#include "app/load_protocol.h"
#include "app/terminal_progress.h"
#include "export/list_export.h"
#include "listings/hot_items_list_data.h"
#include "listings/word_report.h"

#include <string>
#include <vector>

namespace bidmoor::cli {

namespace {

std::vector<WordReportExportRow> WordReportRows(const std::vector<ListingRow>& listings) {
    std::vector<WordReportExportRow> rows;
    for (const QueryReportRow& row : QueryReportRows(ComputeWordStatistics(listings).entries())) {
        rows.push_back({row[0], row[1], row[2], row[3]});
    }
    return rows;
}

// The window's searched pages edit, as the progress line of a terminal.
class SearchedPagesProgress final : public NullMainWindowView {
public:
    // Holds a reference, so the progress line must outlive this view.
    explicit SearchedPagesProgress(TerminalProgress& progress) : progress_(progress) {}
    void ShowSearchedPages(const std::string& text) override {
        progress_.Show("Searched " + text + " pages");
    }

private:
    TerminalProgress& progress_;
};

int HotItems(CommandRun& run) {
    const Arguments& args = run.args;
    if (!args.Positional().empty()) {
        throw UsageError{"hot-items takes no arguments: '" + args.Positional().front() + "'"};
    }
    // The checks from here to the category test run before the query starts, so a mistyped option
    // costs no wait and creates no file.
    run.format = FormatFromOptions(args);
    RefuseSameFile(args);
    const auto query = QueryFromOptions(args, run.err);
    // A query that could not be obtained ends the command as unreadable input, unlike a wrong
    // option, which is thrown as a UsageError.
    if (!query) {
        return kExitUnreadable;
    }
    if (query->categories().empty()) {
        throw UsageError{"Please enter at least one category. (--category NAME)"};
    }

    // The order of these declarations matters: locals are destroyed in reverse, so the services,
    // which are handed pointers to the view and the messages, go first and the progress line goes
    // last.
    TerminalProgress progress(run.err);
    SearchedPagesProgress progressView(progress);
    ProgressMessages messages(progress);
    HeadlessServices services(run.settings(), run.settings().vendor.webSite, &progressView);
    // Set before the query starts, so that its messages go through the progress line from the
    // beginning.
    services.Queries().SetMessages(&messages);
    services.StartListingsPages(services.Protocol().BeginLoad(0));
    HotItemQueryDriver& driver = services.StartHotItemQuery(FromRecord(*query));
    // Blocks until the query has ended; the rows and Failed() are read after this.
    driver.Wait();
    // Ends the progress line before the list is printed, since both may share one terminal.
    progress.Finish();

    // Taken whether or not the query failed, so the results gathered before an error are still
    // printed or exported.
    const std::vector<HotItemExportRow> rows = HotItemExportRows(services.HotItems().Rows());
    int result = kExitDone;
    if (const auto file = args.Value("export")) {
        result = ReportExport(run, ExportHotItems(*file, rows));
    } else {
        PrintList(run, HotItemsTable(rows), [&] { return RenderHotItems(ExportForm::Text, rows); });
    }
    run.err << "Searched : " << services.Protocol().SearchedPagesText() << " Pages\n";
    if (const auto file = args.Value("report")) {
        const int reported = ReportExport(
            run, ExportWordReport(*file, WordReportRows(services.HotItems().Listings())));
        // Both files are attempted, and the first failure is kept: a failed list followed by a
        // written report still returns 3.
        result = result != kExitDone ? result : reported;
    }
    // A failed query outranks the files' status: it returns 4 even when both were written.
    return driver.Failed() ? kExitStopped : result;
}

} // namespace

const Command& HotItemsCommand() {
    static const Command command{
        "hot-items",
        {{"hot-items QUERY [--export FILE] [--report FILE]",
          "run a hot item query: the results in the export's text layout (or FILE by its "
          "extension), \"Searched : N Pages\" on standard error (and, on a terminal, \"Searched N "
          "pages\" while it runs); --report FILE also writes the word report"}},
        {
            ExportOption("write the results to FILE instead, by its extension: HTML (.html, "
                         ".htm), text (.txt) or CSV (.csv)"),
            ReportOption("also write the word report of the results to FILE, by its extension"),
            FormatOption(),
        },
        true,
        HotItems,
    };
    return command;
}

} // namespace bidmoor::cli
