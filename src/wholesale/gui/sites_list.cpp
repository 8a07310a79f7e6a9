#include "wholesale/gui/sites_list.h"

namespace bidmoor {

CSitesListCtrl::CSitesListCtrl(QWidget* parent) : CReportListCtrl({{"Company", 365}}, parent) {}

void CSitesListCtrl::Fill(const CKeywordArray* suppliers) {
    std::vector<const CKeywordRecord*> records;
    std::vector<CReportListModel::Row> rows;
    if (suppliers != nullptr) {
        records.reserve(suppliers->size());
        rows.reserve(suppliers->size());
        for (const CKeywordRecord* record : *suppliers) {
            records.push_back(record);
            rows.push_back({std::string(record->keyword())});
        }
    }
    records_ = std::move(records);
    SetRows(std::move(rows));
}

void CSitesListCtrl::ShowKeywords(const CKeywordArray* suppliers) {
    RunOnGuiThread([this, suppliers] { Fill(suppliers); });
}

void CSitesListCtrl::Clear() {
    CReportListCtrl::Clear();
    records_.clear();
}

const CKeywordRecord* CSitesListCtrl::RecordAt(int row) const {
    if (row < 0 || row >= static_cast<int>(records_.size())) {
        return nullptr;
    }
    return records_[static_cast<std::size_t>(row)];
}

void CSitesListCtrl::RowDoubleClicked(int row) {
    if (const CKeywordRecord* record = RecordAt(row)) {
        Open(std::string(record->searchAddress()));
    }
}

} // namespace bidmoor
