#pragma once
// The watch list: the item watch's rows in four columns, sorted by a click on a column heading,
// with its context menu ("Display Page", "Delete Item") and the double click on a row.

#include "controls/gui/report_list.h"
#include "listings/row_compare.h"

#include <memory>
#include <optional>
#include <string>

namespace bidmoor {

class ItemWatch;

// The context menu's commands.
inline constexpr int kDisplayPageCommand = 32804;
inline constexpr int kDeleteItemCommand = 32781;

class WatchListView final : public ReportListView {
    Q_OBJECT
public:
    explicit WatchListView(QWidget* parent = nullptr);

    // The watch whose rows it shows; it must outlive the list.
    void SetWatch(ItemWatch* watch);

    // Shows the watch list's rows again, the selected item still selected. GUI thread.
    void ShowRows();
    // A click on a column heading: a new column sorts ascending, the sort column toggles.
    void SortByColumn(int column);
    const SortState& Sort() const { return sort_; }

    // The item page of the row at the selection mark, on the site selected now; nothing without
    // a mark.
    void DisplayPage();
    // Removes the row at the selection mark, unless an update runs (then says so).
    void DeleteItem();

    // The item number of the row at the selection mark.
    std::optional<std::string> MarkedItem() const;

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
    void RowDoubleClicked(int row) override;

private:
    ItemWatch* watch_ = nullptr;
    SortState sort_;
};

} // namespace bidmoor
