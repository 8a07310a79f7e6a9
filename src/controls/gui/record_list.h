#pragma once
// A one-column list whose rows are the records of a list owned elsewhere (a tree item's keyword
// or supplier list): each row shows a record's text, and a double click opens its address.

#include "base/gui/gui_thread.h"
#include "controls/gui/report_list.h"

#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bidmoor {

// `List` is a range of `const Record*`; `TextOf` and `AddressOf` read a record's shown text and
// its address (member functions or any callable on `const Record&`). Rows point at the records:
// the list must be emptied (Clear(), or another fill) before their owner releases them.
template <typename List, auto TextOf, auto AddressOf> class RecordListView : public ReportListView {
public:
    using Record = std::remove_cvref_t<decltype(**std::declval<const List&>().begin())>;

    RecordListView(const char* header, int width, QWidget* parent)
        : ReportListView({{header, width}}, parent) {}

    // Empties the list, then shows one row per record of `records` in its order; null leaves the
    // list empty. GUI thread. A fill posted before this one is dropped.
    void Fill(const List* records) {
        ++fills_;
        std::vector<const Record*> shown;
        std::vector<ReportListModel::Row> rows;
        if (records != nullptr) {
            shown.reserve(records->size());
            rows.reserve(records->size());
            for (const Record* record : *records) {
                shown.push_back(record);
                rows.push_back({std::string(std::invoke(TextOf, *record))});
            }
        }
        records_ = std::move(shown);
        SetRows(std::move(rows));
    }

    // The same from any thread: on the GUI thread at once, from another thread posted there.
    // A posted fill is dropped when another comes first: the records it points at may have been
    // released since (the tree releases its lists only after telling the list to show none).
    void ShowRecords(const List* records) {
        if (OnGuiThread()) {
            Fill(records);
            return;
        }
        const unsigned long fill = ++fills_;
        PostToGuiThread(
            [this, records, fill] {
                if (fills_.load() == fill) {
                    Fill(records);
                }
            },
            this);
    }

    // A fill posted before this is dropped as well.
    void Clear() override {
        ++fills_;
        ReportListView::Clear();
        records_.clear();
    }

    // The record of a row, or null.
    const Record* RecordAt(int row) const {
        if (row < 0 || row >= static_cast<int>(records_.size())) {
            return nullptr;
        }
        return records_[static_cast<std::size_t>(row)];
    }

protected:
    void RowDoubleClicked(int row) override {
        if (const Record* record = RecordAt(row)) {
            Open(std::string(std::invoke(AddressOf, *record)));
        }
    }

private:
    std::vector<const Record*> records_;
    // Counts the fills asked for; a posted one runs only while it is the last.
    std::atomic<unsigned long> fills_{0};
};

} // namespace bidmoor
