#include "keywords/gui/keyword_list.h"

namespace bidmoor {

CKeywordListCtrl::CKeywordListCtrl(QWidget* parent)
    : CKeywordRecordListCtrl("Keywords", 365, parent) {}

std::unique_ptr<QMenu> CKeywordListCtrl::BuildContextMenu(int row) {
    const CKeywordRecord* record = RecordAt(row);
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
