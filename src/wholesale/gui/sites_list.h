#pragma once
// The wholesale sites list: the supplier companies of the wholesale category chosen in the tree,
// each opening the supplier's web address.

#include "controls/gui/record_list.h"
#include "pages/keyword_record.h"
#include "pages/keyword_tree.h"

namespace bidmoor {

// Rows refer to supplier records owned by the wholesale tree (the record's keyword is the company,
// its search address the supplier's site): the list must be emptied (Clear(), or a fill) before
// the tree releases its supplier lists.
class SitesListView final : public RecordListView<KeywordRecordList, &KeywordRecord::keyword,
                                                  &KeywordRecord::searchAddress>,
                            public KeywordListSink {
    Q_OBJECT
public:
    explicit SitesListView(QWidget* parent = nullptr);

    // From the tree it is bound to (null before the tree releases its lists); from another thread
    // the call runs on the GUI thread and waits.
    void ShowKeywords(const KeywordRecordList* suppliers) override { ShowRecords(suppliers); }
};

} // namespace bidmoor
