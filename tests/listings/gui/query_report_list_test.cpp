// The query report's list on the offscreen platform: a report too large to sort on the GUI
// thread is ordered on the pool and shown with its arrow, and rows added while that runs are
// sorted with the others.

#include "controls/gui/sort_header.h"
#include "listings/gui/query_report_list.h"
#include "listings/row_compare.h"

#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

std::vector<WordStatistic> Words(int count, int first = 0) {
    std::vector<WordStatistic> words;
    for (int i = first; i < first + count; ++i) {
        WordStatistic word;
        word.word = "word" + std::to_string((i * 7919) % 100003);
        word.bidSum = (i * 31) % 500;
        word.occurrences = 1 + i % 17;
        words.push_back(word);
    }
    return words;
}

// Whether the column's texts follow its rule in the direction, from the first row to the last.
bool InOrder(const QueryReportListView& list, int column, bool ascending) {
    const ColumnKind kind = QueryReportSortRules().columns[static_cast<std::size_t>(column)];
    for (int row = 1; row < list.RowCount(); ++row) {
        const int compared =
            CompareColumnTexts(kind, list.Text(row - 1, column), list.Text(row, column));
        if (ascending ? compared > 0 : compared < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

class QueryReportListTest : public QObject {
    Q_OBJECT

private slots:
    void aLargeReportSortsOffTheGuiThread() {
        QueryReportListView list;
        const int rows = static_cast<int>(QueryReportListView::kInlineSortRows) * 3;
        list.AddReportRows(Words(rows));
        const std::vector<std::string> before = [&] {
            std::vector<std::string> words;
            for (int row = 0; row < list.RowCount(); ++row) {
                words.push_back(list.Text(row, 0));
            }
            return words;
        }();

        list.Sort(1, false);
        QTRY_COMPARE(list.Sorting().column, 1);
        QVERIFY(!list.Sorting().ascending);
        QCOMPARE(list.RowCount(), rows);
        QVERIFY(InOrder(list, 1, false));
        std::vector<std::string> after;
        for (int row = 0; row < list.RowCount(); ++row) {
            after.push_back(list.Text(row, 0));
        }
        // The same words, reordered.
        QVERIFY(after != before);
        std::vector<std::string> sortedBefore = before;
        std::sort(sortedBefore.begin(), sortedBefore.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, sortedBefore);

        // Rows added before the order is shown: the sort starts over and takes them in.
        list.Sort(3, true);
        list.AddReportRows(Words(50, rows));
        QTRY_COMPARE(list.Sorting().column, 3);
        QTRY_VERIFY(!list.SortRunning());
        QCOMPARE(list.RowCount(), rows + 50);
        QVERIFY(InOrder(list, 3, true));
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::QueryReportListTest)
#include "query_report_list_test.moc"
