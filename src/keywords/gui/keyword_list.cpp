/*
 * Builds the right-click menu of a keyword row: four sorted searches made from the record's search
 * address, or no menu at all when the row has no record.
 */
#include "keywords/gui/keyword_list.h"

namespace bidmoor {

KeywordListView::KeywordListView(QWidget* parent)
    : KeywordRecordListView("Keywords", 365, parent) {}

std::unique_ptr<QMenu> KeywordListView::BuildContextMenu(int row) {
    const KeywordRecord* record = RecordAt(row);
    if (record == nullptr) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    AddSortedSearchCommands(
        *menu,
        {kEndingFirstCommand, kNewlyListedCommand, kLowestPricedCommand, kHighestPriceCommand},
        std::string(record->searchAddress()));
    return menu;
}

} // namespace bidmoor
