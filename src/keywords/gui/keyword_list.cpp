#include "keywords/gui/keyword_list.h"

#include "web/marketplace_site.h"

namespace bidmoor {

CKeywordListCtrl::CKeywordListCtrl(QWidget* parent)
    : CReportListCtrl({{"Keywords", 365}}, parent) {}

void CKeywordListCtrl::ShowKeywords(const CKeywordArray* list) {
    RunOnGuiThread([this, list] { Fill(list); });
}

void CKeywordListCtrl::Clear() {
    CReportListCtrl::Clear();
    records_.clear();
}

const CKeywordRecord* CKeywordListCtrl::RecordAt(int row) const {
    if (row < 0 || row >= static_cast<int>(records_.size())) {
        return nullptr;
    }
    return records_[static_cast<std::size_t>(row)];
}

void CKeywordListCtrl::Fill(const CKeywordArray* list) {
    std::vector<const CKeywordRecord*> records;
    std::vector<CReportListModel::Row> rows;
    if (list != nullptr) {
        records.reserve(list->size());
        rows.reserve(list->size());
        for (const CKeywordRecord* record : *list) {
            records.push_back(record);
            rows.push_back({std::string(record->keyword())});
        }
    }
    records_ = std::move(records);
    SetRows(std::move(rows));
}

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

void CKeywordListCtrl::RowDoubleClicked(int row) {
    if (const CKeywordRecord* record = RecordAt(row)) {
        Open(std::string(record->searchAddress()));
    }
}

} // namespace bidmoor
