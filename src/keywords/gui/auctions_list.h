#pragma once
// Today's auctions list of one site: a row per category of the overview page with its count and
// share, each opening the category's listing pages in one of their four views.

#include "controls/gui/report_list.h"
#include "export/list_export.h"
#include "keywords/auctions_list_data.h"
#include "marketplace/marketplace_site.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace bidmoor {

// The commands of a category's menu: the four views of its page.
inline constexpr int kCurrentViewCommand = 32791;
inline constexpr int kNewTodayCommand = 32792;
inline constexpr int kEndingTodayCommand = 32793;
inline constexpr int kGoingGoingGoneCommand = 32794;

// The rows the list shows, shared with the count that made them.
class AuctionsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AuctionsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows `rows` in one reset; returns the rows shown before, for the caller to release.
    SharedAuctionRows Show(SharedAuctionRows rows);
    const SharedAuctionRows& Rows() const { return rows_; }
    // The row at a position, or null.
    const AuctionRow* RowAt(int row) const;

private:
    SharedAuctionRows rows_;
};

class AuctionsListView final : public ReportListView, public AuctionsListObserver {
    Q_OBJECT
public:
    explicit AuctionsListView(SiteId site, QWidget* parent = nullptr);
    // Stops observing the attached data.
    ~AuctionsListView() override;

    SiteId site() const { return site_; }

    // Observes `data` (null: none), so that every finished count is shown here.
    void Attach(AuctionsListData* data);
    // From the counter's thread: has the GUI thread show the data's rows in their order without
    // copying them, and returns at once (on the GUI thread they are shown at once); the rows shown
    // before are released on the release thread.
    void AuctionRowsReady(const AuctionsListData& data) override;

    // Shows `rows` in the given order (GUI thread).
    void SetAuctionRows(std::vector<AuctionRow> rows);
    // Lets go of every row with its record; with attached data they are released by its next
    // count, off the GUI thread. The attached data's own rows are left alone.
    void DeleteAllRows();
    void Clear() override { DeleteAllRows(); }

    // Column 1 compares as whole numbers with "," removed, other columns as bytes. Direction 0:
    // numbers largest first, texts ascending; 1 reverses both.
    void SortRows(int column, int direction);
    int sortColumn() const { return sortColumn_; }
    int sortDirection() const { return sortDirection_; }

    // The row's data, or null.
    const AuctionRow* RowAt(int row) const;
    const std::string& Text(int row, int column) const override;

    // Writes the rows in their current order in the form the path's extension selects, with the
    // site's title. The caller tells the user the outcome.
    ExportResult ExportAuctions(const std::string& path) const;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    // Shows `rows`; returns the rows shown before.
    SharedAuctionRows ShowRows(SharedAuctionRows rows);

    SiteId site_;
    AuctionsModel* shown_;
    AuctionsListData* data_ = nullptr;
    int sortColumn_ = 0;
    int sortDirection_ = 1;
};

} // namespace bidmoor
