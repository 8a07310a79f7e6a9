#pragma once
// The wholesale sites list: the supplier companies of the wholesale category chosen in the tree,
// each opening the supplier's web address.

#include "controls/gui/report_list.h"
#include "keywords/keyword_record.h"
#include "keywords/keyword_tree.h"

#include <vector>

namespace bidmoor {

// Rows refer to supplier records owned by the wholesale tree: the list must be emptied (Clear(),
// or a fill) before the tree releases its supplier lists.
class CSitesListCtrl final : public CReportListCtrl, public KeywordListSink {
    Q_OBJECT
public:
    explicit CSitesListCtrl(QWidget* parent = nullptr);

    // Empties the list, then shows one row per supplier (the record's keyword is the company) in
    // list order; null leaves it empty. GUI thread.
    void Fill(const CKeywordArray* suppliers);
    // The same from the tree it is bound to (null before the tree releases its lists); from
    // another thread the call runs on the GUI thread and waits.
    void ShowKeywords(const CKeywordArray* suppliers) override;
    void Clear() override;

    // The supplier of a row, or null.
    const CKeywordRecord* RecordAt(int row) const;

protected:
    void RowDoubleClicked(int row) override;

private:
    std::vector<const CKeywordRecord*> records_;
};

} // namespace bidmoor
