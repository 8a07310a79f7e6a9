#pragma once
// The query report's list: one row per word with its bids, occurrences and bids per occurrence,
// sorted by a click on a heading; a word opens the current site's search for it, sorted by the
// menu's choice, and a row can be deleted unless the item watch is updating.

#include "controls/gui/report_list.h"
#include "export/list_export.h"
#include "listings/row_compare.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"

#include <functional>
#include <string>
#include <vector>

namespace bidmoor {

class SortHeaderView;
class ItemWatchSink;

// The context menu's commands.
inline constexpr int kReportEndingFirstCommand = 32807;
inline constexpr int kReportNewlyListedCommand = 32808;
inline constexpr int kReportLowestPricedCommand = 32809;
inline constexpr int kReportHighestPriceCommand = 32810;
inline constexpr int kReportDeleteItemCommand = 32806;

inline constexpr const char* kCannotDeleteText =
    "Cannot delete an item while an update is taking place";
inline constexpr const char* kCannotDeleteTitle = "Bidmoor Error !";

class QueryReportListView final : public ReportListView {
    Q_OBJECT
public:
    using SiteFunction = std::function<const MarketplaceSite&()>;

    explicit QueryReportListView(QWidget* parent = nullptr);

    // The site whose searches the words open: the main window's current site.
    void SetCurrentSite(SiteFunction site) { site_ = std::move(site); }
    // The watch whose update refuses "Delete Item"; null: never updating.
    void SetItemWatch(const ItemWatchSink* watch) { watch_ = watch; }

    // Inserts the entry's row at the top.
    void AddReportRow(const WordStatistic& entry);
    // Each entry's row at the top, in order, in one change of the list: the last entry ends
    // first, above the rows already there.
    void AddReportRows(const std::vector<WordStatistic>& entries);
    // Sorts by a column (Word, Bids Per Word, Occurrences, Bids/Occurrences) and shows its arrow;
    // a column outside them does nothing.
    void Sort(int column, bool ascending);
    SortState Sorting() const;
    // "Delete Item": refused with a message while the watch updates. Returns whether it deleted.
    bool DeleteItem(int row);
    void Clear() override;

    // The rows in their order, in the word report layout.
    std::vector<WordReportExportRow> ExportRows() const;
    ExportResult Export(const std::string& path) const;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    void Show();
    std::string SearchOf(const std::string& word) const;

    SortHeaderView* header_;
    std::vector<ReportListModel::Row> rows_;
    SiteFunction site_;
    const ItemWatchSink* watch_ = nullptr;
};

} // namespace bidmoor
