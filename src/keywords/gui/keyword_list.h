#pragma once
// The category keyword list of one site: the keywords of the category chosen in the site's tree
// (or its top list), each opening the marketplace's search for it.

#include "controls/gui/record_list.h"
#include "pages/keyword_record.h"
#include "pages/keyword_tree.h"

namespace bidmoor {

// The commands of a keyword's menu: its sorted searches.
inline constexpr int kEndingFirstCommand = 32786;
inline constexpr int kNewlyListedCommand = 32787;
inline constexpr int kLowestPricedCommand = 32788;
inline constexpr int kHighestPriceCommand = 32789;

// A list of keyword records (a keyword, or a supplier's company): the record's text and its
// search (or web) address.
using KeywordRecordListView =
    RecordListView<KeywordRecordList, &KeywordRecord::keyword, &KeywordRecord::searchAddress>;

// Rows refer to records owned by the tree's keyword lists: the list must be emptied (Clear(), or
// a fill) before the tree's DeleteAllKeywordItems releases them.
class KeywordListView final : public KeywordRecordListView, public KeywordListSink {
    Q_OBJECT
public:
    explicit KeywordListView(QWidget* parent = nullptr);

    // Empties the list, then shows one row per record in list order; null leaves it empty. From
    // any thread: a worker's call runs on the GUI thread and waits.
    void ShowKeywords(const KeywordRecordList* list) override { ShowRecords(list); }

protected:
    std::unique_ptr<QMenu> BuildContextMenu(int row) override;
};

} // namespace bidmoor
