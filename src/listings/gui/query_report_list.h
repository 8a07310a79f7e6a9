#pragma once
// The query report's list: one row per word with its bids, occurrences and bids per occurrence,
// sorted by a click on a heading; a word opens the current site's search for it, sorted by the
// menu's choice, and a row can be deleted unless the item watch is updating. A report of more than
// kInlineSortRows words is sorted on the pool, on a copy of the column's texts, and shown in its
// new order once that is done.

#include "controls/gui/report_list.h"
#include "export/list_export.h"
#include "listings/row_compare.h"
#include "listings/word_report.h"
#include "marketplace/marketplace_site.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

class SortHeaderView;
class ItemWatchSink;
class ReportSortTask;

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

    // Reports of at most this many rows are sorted on the GUI thread at once.
    static constexpr std::size_t kInlineSortRows = 2000;

    explicit QueryReportListView(QWidget* parent = nullptr);
    // Waits for the sorts still running.
    ~QueryReportListView() override;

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
    // a column outside them does nothing. More than kInlineSortRows rows are ordered on the pool
    // and shown with the arrow once done, unless the rows have changed meanwhile.
    void Sort(int column, bool ascending);
    // The sort shown (its arrow).
    SortState Sorting() const;
    // A sort runs on the pool.
    bool SortRunning() const;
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
    // The rows changed: an order being made for the rows before is dropped.
    void RowsChanged() { ++version_; }
    void ShowOrder(std::uint64_t version, int column, bool ascending,
                   const std::vector<std::size_t>& order);
    std::string SearchOf(const std::string& word) const;

    SortHeaderView* header_;
    std::vector<ReportListModel::Row> rows_;
    std::uint64_t version_ = 0;
    // The last sort asked for, which a click toggles while one runs, and their count.
    SortState asked_;
    std::uint64_t sortsAsked_ = 0;
    std::vector<std::unique_ptr<ReportSortTask>> sorts_;
    SiteFunction site_;
    const ItemWatchSink* watch_ = nullptr;
};

} // namespace bidmoor
