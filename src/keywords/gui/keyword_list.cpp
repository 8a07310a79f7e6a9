#include "keywords/gui/keyword_list.h"

#include "web/marketplace_site.h"

namespace bidmoor {

CKeywordListCtrl::CKeywordListCtrl(QWidget* parent)
    : CKeywordRecordListCtrl("Keywords", 365, parent) {}

std::unique_ptr<QMenu> CKeywordListCtrl::BuildContextMenu(int row) {
    const CKeywordRecord* record = RecordAt(row);
    if (record == nullptr) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    const std::string address(record->searchAddress());
    const struct {
        const char* text;
        int id;
        SearchSort sort;
    } commands[] = {
        {"Display Page (Ending First)", kEndingFirstCommand, SearchSort::EndingFirst},
        {"Display Page (Newly Listed)", kNewlyListedCommand, SearchSort::NewlyListed},
        {"Display Page (Lowest Priced)", kLowestPricedCommand, SearchSort::LowestPriced},
        {"Display Page (Highest Price)", kHighestPriceCommand, SearchSort::HighestPrice},
    };
    for (const auto& c : commands) {
        AddMenuCommand(*menu, c.text, c.id,
                       [this, address, sort = c.sort] { Open(SortedSearch(address, sort)); });
    }
    return menu;
}

} // namespace bidmoor
