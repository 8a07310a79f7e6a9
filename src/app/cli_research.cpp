// bidmoor-cli's keyword research: the related keywords search.

#include "app/cli_commands.h"
#include "hotitems/hot_items_list_data.h"
#include "research/related_keywords_search.h"
#include "web/list_export.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

constexpr int kSearchFailed = 4;

// "Searching N of M Pages" on one line of the terminal, rewritten in place, at most every 100 ms
// and once more at the end.
class TerminalProgress final : public RelatedSearchObserver {
public:
    TerminalProgress(const RelatedKeywordsSearch& search, std::ostream& err)
        : search_(search), err_(err) {}

    void RelatedStateChanged() override {
        const std::string status = search_.StatusText();
        const std::lock_guard lock(mutex_);
        if (status.rfind("Searching ", 0) != 0) {
            return;
        }
        last_ = status;
        const auto now = std::chrono::steady_clock::now();
        if (shown_ && now - shownAt_ < std::chrono::milliseconds(100)) {
            return;
        }
        Show(now);
    }
    void RelatedReportChanged() override {}

    // The last count, then the line ended.
    void End() {
        const std::lock_guard lock(mutex_);
        if (!last_.empty() && last_ != printed_) {
            Show(std::chrono::steady_clock::now());
        }
        if (shown_) {
            err_ << '\n';
            err_.flush();
        }
    }

private:
    void Show(std::chrono::steady_clock::time_point now) {
        // Blanks over a longer line shown before.
        std::string line = last_;
        if (line.size() < printed_.size()) {
            line.append(printed_.size() - line.size(), ' ');
        }
        err_ << '\r' << line;
        err_.flush();
        printed_ = last_;
        shown_ = true;
        shownAt_ = now;
    }

    const RelatedKeywordsSearch& search_;
    std::ostream& err_;
    std::mutex mutex_;
    std::string last_;
    std::string printed_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point shownAt_;
};

bool ErrIsTerminal(const std::ostream& err) {
    return err.rdbuf() == std::cerr.rdbuf() && isatty(STDERR_FILENO) == 1;
}

} // namespace

int RelatedCommand(CliContext& c) {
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

    StreamMessages messages(c.err);
    RelatedKeywordsSearch search(c.settings.network, &messages);
    std::optional<TerminalProgress> progress;
    if (ErrIsTerminal(c.err)) {
        progress.emplace(search, c.err);
        search.SetObserver(&*progress);
    }
    const CMarketplaceSite record(site, site == SiteId::USA ? c.settings.usa : c.settings.uk);
    if (search.Start(*keyword, record) != RelatedKeywordsSearch::StartResult::Started) {
        return 2;
    }
    search.WaitUntilDone();
    if (progress) {
        search.SetObserver(nullptr);
        progress->End();
    }

    const std::vector<HotItemExportRow> titles = HotItemExportRows(search.Titles().Rows());
    int result = 0;
    if (exportFile) {
        result = ReportExport(c, ExportHotItems(*exportFile, titles));
    } else {
        c.out << RenderHotItems(ExportForm::Text, titles);
    }
    if (reportFile) {
        std::vector<WordReportExportRow> rows;
        for (const QueryReportRow& row : search.TakeReport().SortedRows()) {
            rows.push_back({row[0], row[1], row[2], row[3]});
        }
        const int reported = ReportExport(c, ExportWordReport(*reportFile, rows));
        result = result != 0 ? result : reported;
    }
    const CLoadRelatedKeywordsTitlesThread* driver = search.LastDriver();
    return driver != nullptr && driver->Failed() ? kSearchFailed : result;
}

} // namespace bidmoor
