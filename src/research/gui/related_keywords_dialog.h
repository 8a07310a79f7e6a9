#pragma once
// The related keywords dialog (158): a keyword, the search's START/STOP button and status line,
// the listings found (the hot items results list) and their word report (the query report list),
// each exportable. Made hidden by the main window and kept for the whole run; closing hides it.
//
// The search itself is a RelatedKeywordsSearch: its tasks tell the dialog of changes from the
// pool's threads without waiting, and the dialog looks for them on its own thread every
// kRefreshIntervalMs, as the results list looks for new rows.

#include "export/list_export.h"
#include "marketplace/marketplace_site.h"
#include "research/related_keywords_search.h"

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace bidmoor {

class HotItemsListView;
class QueryReportListView;
class FileDialogs;
class Messages;
struct Settings;

class RelatedKeywordsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Bidmoor - Related Winning Keywords";
    static constexpr const char* kSearchTab = "Search Keyword";
    static constexpr const char* kReportTab = "Related Keywords Report";
    static constexpr const char* kExportReportTitle = "Related Keyword Report For Word: ";
    static constexpr const char* kExportTitlesTitle = "Related Keyword Titles Report For Word: ";

    static constexpr int kTabId = 1071;
    static constexpr int kKeywordLabelId = 1072;
    static constexpr int kKeywordId = 1068;
    static constexpr int kSearchId = 1067;
    static constexpr int kTitlesListId = 1070;
    static constexpr int kReportListId = 1075;
    static constexpr int kTotalWordsLabelId = 1076;
    static constexpr int kTotalWordsId = 1077;
    static constexpr int kExportReportId = 1078;
    static constexpr int kExportTitlesId = 1081;
    static constexpr int kStatusId = 1080;
    static constexpr int kRefreshIntervalMs = 40;

    using SiteFunction = std::function<const MarketplaceSite&()>;

    // The messages, the file dialogs and the settings must outlive the dialog. The search's end
    // messages are shown from its tasks: `messages` must not block there.
    RelatedKeywordsDialog(const Settings& settings, Messages& messages, FileDialogs& fileDialogs,
                          QWidget* parent = nullptr);
    // Stops a search that runs and waits for its tasks, which ends them at once.
    ~RelatedKeywordsDialog() override;

    // The site selected in the main window: a search reads it when it starts, and the report's
    // words open its searches.
    void SetCurrentSite(SiteFunction site);
    // START, STOP and EXPORT, shown by the buttons instead of texts.
    void SetPictures(const QIcon& start, const QIcon& stop, const QIcon& exportPicture);

    // Shows the dialog when it is hidden, hides it otherwise; it keeps its contents.
    void Toggle();

    QTabWidget* Tabs() const { return tabs_; }
    QLabel* KeywordLabel() const { return keywordLabel_; }
    QLineEdit* KeywordEdit() const { return keyword_; }
    QPushButton* SearchButton() const { return searchButton_; }
    HotItemsListView& TitlesList() const { return *titles_; }
    QueryReportListView& ReportList() const { return *report_; }
    QLabel* TotalWordsLabel() const { return totalWordsLabel_; }
    QLineEdit* TotalWordsEdit() const { return totalWords_; }
    QPushButton* ExportReportButton() const { return exportReport_; }
    QPushButton* ExportTitlesButton() const { return exportTitles_; }
    QLabel* StatusLine() const { return status_; }
    // The rows the search fills and the titles list shows.
    HotItemsListData& Titles() { return search_->Titles(); }
    RelatedKeywordsSearch& Search() const { return *search_; }

    // Whether a search runs (the button shows STOP).
    bool Running() const { return search_->IsRunning(); }
    // Shows the search's state, its rows and its word report as they are now (otherwise at the
    // next look).
    void Refresh();

public slots:
    // START/STOP: stops the search that runs, else starts one for the keyword.
    void OnSearch();
    void OnExportTitles();
    void OnExportReport();
    void OnTabChanged(int tab);

private:
    class Observer;

    // The state, and the report when it changed.
    void ShowChanges();
    void ShowState();
    void ShowReport();
    // The main window's site; the USA site until one is set.
    const MarketplaceSite& CurrentSite() const;
    // The save dialog titled with the keyword, then the list's own export into the chosen file.
    void ExportList(const char* titleStart,
                    const std::function<ExportResult(const std::string&)>& write);

    const Settings& settings_;
    Messages& messages_;
    FileDialogs& fileDialogs_;
    SiteFunction site_;
    MarketplaceSite usa_;
    std::unique_ptr<RelatedKeywordsSearch> search_;
    std::unique_ptr<Observer> observer_;
    QTimer changePoll_;
    // The search whose report the list shows; the empty report is search 0.
    std::uint64_t shownReport_ = 0;

    QTabWidget* tabs_;
    QLabel* keywordLabel_;
    QLineEdit* keyword_;
    QPushButton* searchButton_;
    HotItemsListView* titles_;
    QueryReportListView* report_;
    QLabel* totalWordsLabel_;
    QLineEdit* totalWords_;
    QPushButton* exportReport_;
    QPushButton* exportTitles_;
    QLabel* status_;
    QIcon start_;
    QIcon stop_;
};

} // namespace bidmoor
