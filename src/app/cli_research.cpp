// bidmoor-cli's keyword research: the related keywords search.

#include "app/cli_commands.h"
#include "app/terminal_progress.h"
#include "listings/hot_items_list_data.h"
#include "research/related_keywords_search.h"
#include "export/list_export.h"

#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

// Runs a related keywords search for one keyword and writes its titles and, if asked, a word
// report. RelatedCommand reads the arguments, starts the search with the chosen site's settings
// and blocks until it is done, while SearchingPagesProgress passes status changes on to the
// terminal. Results are read only after the wait and after the observer is removed.
constexpr int kSearchFailed = 4;

// The status line's page count, as the progress line of a terminal.
class SearchingPagesProgress final : public RelatedSearchObserver {
public:
    // Keeps references only, so the search and the progress line must outlive this object or it
    // must be detached first.
    SearchingPagesProgress(const RelatedKeywordsSearch& search, TerminalProgress& progress)
        : search_(search), progress_(progress) {}
    void RelatedStateChanged() override {
        const std::string status = search_.StatusText();
        // Searching backwards from position 0 can match only at the start, so other status texts
        // leave the progress line alone.
        if (status.rfind("Searching ", 0) == 0) {
            progress_.Show(status);
        }
    }
    void RelatedReportChanged() override {}

private:
    const RelatedKeywordsSearch& search_;
    TerminalProgress& progress_;
};

} // namespace

int RelatedCommand(CliContext& c) {
    if (const int bad = TakeFormatOption(c)) {
        return bad;
    }
    // Optional, so that the loop can tell a second keyword from the first.
    std::optional<std::string> keyword;
    SiteId site = SiteId::USA;
    std::optional<std::string> exportFile;
    std::optional<std::string> reportFile;
    for (std::size_t at = 0; at < c.args.size(); ++at) {
        const std::string& arg = c.args[at];
        if (arg == "--site" || arg == "--export" || arg == "--report") {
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
                (arg == "--export" ? exportFile : reportFile) = value;
            }
        } else if (arg.size() > 1 && arg.front() == '-') {
            return UsageError(c.err, "unknown option: " + arg);
        } else if (keyword) {
            return UsageError(c.err,
                              "related takes one KEYWORD (quote a keyword of several words)");
        } else {
            keyword = arg;
        }
    }
    if (!keyword) {
        return UsageError(c.err, "related needs a KEYWORD");
    }

    TerminalProgress progress(c.err);
    ProgressMessages messages(progress);
    RelatedKeywordsSearch search(c.settings.network, &messages);
    SearchingPagesProgress progressView(search, progress);
    search.SetObserver(&progressView);
    const CMarketplaceSite record(site, site == SiteId::USA ? c.settings.usa : c.settings.uk);
    if (search.Start(*keyword, record) != RelatedKeywordsSearch::StartResult::Started) {
        // No search is running at this point, so there is nothing to wait for or print; the status
        // is the same number a usage error gives.
        return 2;
    }
    search.WaitUntilDone();
    // progressView is declared after search and so is destroyed before it. Detaching here keeps
    // the search from holding a pointer to a dead observer, and keeps later state changes off the
    // finished progress line.
    search.SetObserver(nullptr);
    progress.Finish();

    const std::vector<HotItemExportRow> titles = HotItemExportRows(search.Titles().Rows());
    int result = 0;
    if (exportFile) {
        result = ReportExport(c, ExportHotItems(*exportFile, titles));
    } else {
        PrintList(c, HotItemsTable(titles),
                  [&] { return RenderHotItems(ExportForm::Text, titles); });
    }
    if (reportFile) {
        std::vector<WordReportExportRow> rows;
        for (const QueryReportRow& row : search.TakeReport().SortedRows()) {
            rows.push_back({row[0], row[1], row[2], row[3]});
        }
        const int reported = ReportExport(c, ExportWordReport(*reportFile, rows));
        // Keeps the first failure: a written report does not hide an export that returned 3.
        result = result != 0 ? result : reported;
    }
    const CLoadRelatedKeywordsTitlesThread* driver = search.LastDriver();
    // The pointer is tested before use. A failed search outranks the file statuses, and the titles
    // found so far have already been written.
    return driver != nullptr && driver->Failed() ? kSearchFailed : result;
}

} // namespace bidmoor
