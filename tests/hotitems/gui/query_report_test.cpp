// The query report on the offscreen platform: the rows its computation writes, sorting by the
// headings, the searches and the delete of its menu, and its export.

#include "base/gui/gui_thread.h"
#include "base/item_watch_sink.h"
#include "hotitems/gui/query_report_dialog.h"
#include "hotitems/query_report_computation.h"
#include "listings/gui/query_report_list.h"
#include "marketplace/settings.h"
#include "support/gui_posts.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Fills only the title and the bids, which are what the expected reports below are worked out
// from. The bids are text in a listing row, so "3" has to be turned into a number by the
// computation.
ListingRow Titled(std::string title, std::string bids) {
    ListingRow row;
    row.title = std::move(title);
    row.bids = std::move(bids);
    return row;
}

// Only the updating flag matters to these tests: it decides whether the list may delete a row.
// Adding a watch is accepted and ignored.
class FakeWatch final : public ItemWatchSink {
public:
    void AddItemWatch(const std::string&) override {}
    bool WatchUpdating() const override { return updating.load(); }
    std::atomic<bool> updating{false};
};

struct Fixture {
    Settings settings = Settings::Defaults();
    MarketplaceSite usa{SiteId::USA, settings.usa};
    MarketplaceSite uk{SiteId::UK, settings.uk};
    bool usaSelected = true;
    test::RecordingMessages messages;
    test::ScriptedFileDialogs files;
    FakeWatch watch;
    std::vector<std::string> opened;
    QueryReportDialog dialog{messages, files};

    Fixture() {
        List().SetOpen([this](const std::string& address) { opened.push_back(address); });
        List().SetCurrentSite(
            [this]() -> const MarketplaceSite& { return usaSelected ? usa : uk; });
        List().SetItemWatch(&watch);
    }
    QueryReportListView& List() { return dialog.List(); }
    // Runs the computation on the pool over `rows`, as the report command does, and then the
    // call it has posted to the GUI thread.
    bool Compute(std::vector<ListingRow> rows) {
        QueryReportComputation computation;
        computation.SetRows([rows] { return rows; });
        computation.SetSink(dialog.Sink(), dialog.CurrentReport());
        computation.Start();
        const bool finished = QTest::qWaitFor([&] { return computation.Finished(); }, 20000);
        computation.Wait();
        // Its rows are posted to the dialog: they come with the GUI thread's next events.
        return finished && test::SettleGuiThread();
    }
    Rows Shown() {
        Rows rows;
        const QAbstractItemModel* model = List().model();
        for (int row = 0; row < model->rowCount(); ++row) {
            std::vector<std::string> cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                cells.push_back(model->data(model->index(row, column)).toString().toStdString());
            }
            rows.push_back(cells);
        }
        return rows;
    }
    std::vector<std::string> Words() {
        std::vector<std::string> words;
        for (const auto& row : Shown()) {
            words.push_back(row[0]);
        }
        return words;
    }
    QString TotalWords() const { return dialog.TotalWordsEdit()->text(); }
};

// Two titles that share two words in different case. They count as one word each, in the spelling
// seen first: Vintage has 3 + 0 = 3 bids in 2 occurrences, which gives 1.50, and Shade has 3 in 1,
// which gives 3.00.
const std::vector<ListingRow> kLamps = {Titled("Vintage Lamp Shade", "3"),
                                        Titled("vintage lamp", "0")};

} // namespace

class QueryReportTest : public QObject {
    Q_OBJECT

private slots:
    void dialogAndListAtTheirPlaces() {
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Bidmoor - Query Report"));
        // 236 x 157 dialog units of Times New Roman 14.
        QCOMPARE(f.dialog.size(), QSize(590, 412));
        // The list keeps 20 pixels free on either side: 20 + 550 + 20 = 590, the width of the
        // dialog.
        QCOMPARE(f.List().geometry(), QRect(20, 60, 550, 330));
        QCOMPARE(f.TotalWords(), QStringLiteral("0"));
        QVERIFY(f.dialog.TotalWordsEdit()->isReadOnly());
        QCOMPARE(f.dialog.TotalWordsEdit()->alignment(), Qt::AlignCenter);
        // The button bears no text, so its tool tip is what names its purpose.
        QCOMPARE(f.dialog.ExportButton()->text(), QString());
        QCOMPARE(f.dialog.ExportButton()->toolTip(), QStringLiteral("Export Query Report"));
        const QStringList headings = {"Word", "Bids Per Word", "Occurrences", "Bids/Occurrences"};
        const int widths[] = {140, 130, 120, 150};
        // The four widths add up to 540 pixels, which fits in the 550 of the list.
        for (int column = 0; column < 4; ++column) {
            QCOMPARE(f.List().model()->headerData(column, Qt::Horizontal).toString(),
                     headings[column]);
            QCOMPARE(f.List().columnWidth(column), widths[column]);
        }
        QVERIFY(f.List().horizontalHeader()->sectionsClickable());
    }

    void wordsInReverseOrderOfFirstAppearance() {
        Fixture f;
        QVERIFY(f.Compute(kLamps));
        // Vintage (3 bids, 2 occurrences), Lamp (3, 2), Shade (3, 1), each added at the top.
        QCOMPARE(f.Shown(), (Rows{{"Shade", "3", "1", "3.00"},
                                  {"Lamp", "3", "2", "1.50"},
                                  {"Vintage", "3", "2", "1.50"}}));
        // The total counts different words. The two titles have five words in all, but only three
        // rows come out of them.
        QCOMPARE(f.TotalWords(), QStringLiteral("3"));
    }

    void aWordTwiceInOneTitleCountsTwice() {
        Fixture f;
        // The bids of a title are added for each occurrence: 4 + 4 = 8 over 2 occurrences gives
        // 4.00. None of the words in the second title gets a row, so its 9 bids appear nowhere.
        QVERIFY(f.Compute({Titled("lamp lamp", "4"), Titled("red a NEW", "9")}));
        QCOMPARE(f.Shown(), (Rows{{"lamp", "8", "2", "4.00"}}));
        QCOMPARE(f.TotalWords(), QStringLiteral("1"));
    }

    void noRowsGivesAnEmptyReport() {
        Fixture f;
        // Having no rows is no failure: the computation still finishes, and the total is 0.
        QVERIFY(f.Compute({}));
        QVERIFY(f.Shown().empty());
        QCOMPARE(f.TotalWords(), QStringLiteral("0"));
    }

    void aComputationAddsAboveWhatTheListHolds() {
        Fixture f;
        QVERIFY(f.Compute({Titled("Teapot", "2")}));
        // The list is not emptied between the two runs, so the second adds its row above the first
        // one.
        QVERIFY(f.Compute({Titled("Kettle", "1")}));
        QCOMPARE(f.Words(), (std::vector<std::string>{"Kettle", "Teapot"}));
        // The total belongs to the latest computation alone: it says 1 although the list now shows
        // two words.
        QCOMPARE(f.TotalWords(), QStringLiteral("1"));
    }

    void emptyingClearsAndDropsAComputationUnderWay() {
        Fixture f;
        QVERIFY(f.Compute(kLamps));
        const long before = f.dialog.CurrentReport();
        f.dialog.Empty();
        QVERIFY(f.Shown().empty());
        QCOMPARE(f.TotalWords(), QStringLiteral("0"));
        // A computation begun before the emptying ends after it: it writes nothing.
        f.dialog.Sink()->ShowWordStatistics(before, {{"Stale", 1, 1}});
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.Shown().empty());
        QVERIFY(f.Compute({Titled("Fresh", "1")}));
        QCOMPARE(f.Words(), std::vector<std::string>{"Fresh"});
    }

    void aComputationEndingAfterTheDialogWritesNowhere() {
        // The computation reads its rows only once the dialog has gone.
        std::promise<void> dialogGone;
        std::shared_future<void> gone = dialogGone.get_future().share();
        QueryReportComputation computation;
        computation.SetRows([gone] {
            gone.wait();
            return kLamps;
        });
        std::shared_ptr<QueryReportSink> sink;
        {
            Fixture f;
            sink = f.dialog.Sink();
            computation.SetSink(sink, f.dialog.CurrentReport());
            computation.Start();
        }
        dialogGone.set_value();
        // Its rows reach the GUI thread, find no dialog there, and the computation ends well
        // without having waited for the GUI thread.
        QVERIFY(QTest::qWaitFor([&] { return computation.Finished(); }, 20000));
        computation.Wait();
        QVERIFY(!computation.Failed());
        QCoreApplication::sendPostedEvents();
        // A late call made on the GUI thread itself goes nowhere too.
        sink->ShowWordStatistics(1, {{"Orphan", 1, 1}});
        QCoreApplication::sendPostedEvents();
    }

    void headingsSortAndToggle() {
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        // The data gives numbers that sort differently as text. Teapot appears three times at 10
        // bids, so it has 30 bids, 3 occurrences and a ratio of 10.00; clock has 9 bids and 9.00.
        QVERIFY(f.Compute({Titled("Vintage Lamp Shade", "3"), Titled("vintage lamp", "0"),
                           Titled("Teapot Teapot Teapot", "10"), Titled("clock", "9")}));
        QHeaderView* header = f.List().horizontalHeader();
        // The click lands in the middle of the heading, because near the edge of a section the
        // header takes the mouse for resizing.
        const auto click = [&](int column) {
            const QPoint centre(header->sectionViewportPosition(column) +
                                    header->sectionSize(column) / 2,
                                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        };
        // Bids/Occurrences as numbers: 1.50 1.50 3.00 9.00 10.00 (Vintage and Lamp, then Shade,
        // Clock, Teapot); equal ratios keep their order.
        click(3);
        QCOMPARE(f.List().Sorting().column, 3);
        QVERIFY(f.List().Sorting().ascending);
        // Compared as text, 10.00 would come before 3.00 and Teapot would not be last. Lamp stands
        // before Vintage since the computed list had them that way.
        QCOMPARE(f.Words(),
                 (std::vector<std::string>{"Lamp", "Vintage", "Shade", "clock", "Teapot"}));
        // The same heading again: descending, 10.00 before 3.00 before 1.50.
        click(3);
        QVERIFY(!f.List().Sorting().ascending);
        // Descending does not simply reverse the list: Lamp and Vintage are equal and stay in the
        // same order as before.
        QCOMPARE(f.Words(),
                 (std::vector<std::string>{"Teapot", "clock", "Shade", "Lamp", "Vintage"}));
        // Another heading: ascending. Bids per word are numbers, so 9 comes before 30; the three
        // words of 3 bids keep their order.
        click(1);
        QCOMPARE(f.List().Sorting().column, 1);
        QVERIFY(f.List().Sorting().ascending);
        // The order among equals is that of the sort before: Shade, Lamp, Vintage.
        QCOMPARE(f.Words(),
                 (std::vector<std::string>{"Shade", "Lamp", "Vintage", "clock", "Teapot"}));
        // Words compare upper-cased.
        click(0);
        // With plain character codes the lower-case clock would come after Vintage, since small
        // letters follow the capitals.
        QCOMPARE(f.Words(),
                 (std::vector<std::string>{"clock", "Lamp", "Shade", "Teapot", "Vintage"}));
        // Outside the columns nothing changes.
        f.List().Sort(4, true);
        // Column 4 is the first one past the end, as the columns are 0 to 3. The call is ignored,
        // and the sorting by word from the last click stays in force.
        QCOMPARE(f.List().Sorting().column, 0);
    }

    void doubleClickOpensTheCurrentSitesSearch() {
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(f.Compute(kLamps));
        const auto centre = [&](int row) {
            return f.List().visualRect(f.List().model()->index(row, 0)).center();
        };
        // The list holds Shade, Lamp, Vintage from the top, so row 1 is Lamp and row 0 is Shade.
        test::DoubleClick(f.List().viewport(), centre(1));
        // Switched between the two double clicks to show that the site is asked for at each search
        // and not kept from an earlier one.
        f.usaSelected = false;
        test::DoubleClick(f.List().viewport(), centre(0));
        QCOMPARE(f.opened, (std::vector<std::string>{f.usa.searchUrl() + "Lamp",
                                                     f.uk.searchUrl() + "Shade"}));
    }

    void menuSearchesWithTheFourSuffixesAndDeletes() {
        Fixture f;
        QVERIFY(f.Compute(kLamps));
        const auto menu = f.List().ContextMenu(2);
        QVERIFY(menu != nullptr);
        const QList<QAction*> actions = menu->actions();
        const struct {
            const char* text;
            int id;
            const char* suffix;
        } commands[] = {
            {"Display Page (Ending First)", 32807, "_W0QQsosortpropertyZ1"},
            {"Display Page (Newly Listed)", 32808, "_W0QQsosortorderZ2QQsosortpropertyZ2"},
            {"Display Page (Lowest Priced)", 32809, "_W0QQsosortpropertyZ3"},
            {"Display Page (Highest Price)", 32810, "_W0QQsosortorderZ2QQsosortpropertyZ3"},
            {"Delete Item", 32806, nullptr},
        };
        // Five commands with four dividers between them make nine entries. The commands sit at the
        // even places, so i / 2 turns 0, 2, 4, 6, 8 into the table's 0 to 4.
        QCOMPARE(actions.size(), 9);
        for (int i = 0; i < 9; ++i) {
            if (i % 2 == 1) {
                QVERIFY(actions[i]->text().isEmpty());
                QVERIFY(!actions[i]->isEnabled());
                continue;
            }
            const auto& c = commands[i / 2];
            QCOMPARE(actions[i]->text(), QString::fromLatin1(c.text));
            QCOMPARE(actions[i]->data().toInt(), c.id);
            // The delete command has no suffix and is not triggered here, as that would remove the
            // row the other commands work on.
            if (c.suffix != nullptr) {
                // Emptied before each command, so the comparison sees exactly one address, the one
                // that this command opened.
                f.opened.clear();
                actions[i]->trigger();
                QCOMPARE(f.opened,
                         std::vector<std::string>{f.usa.searchUrl() + "Vintage" + c.suffix});
            }
        }
        // Row 3 is just past the last of the three rows; with no word to act on there is no menu.
        QVERIFY(f.List().ContextMenu(3) == nullptr);
    }

    void rightClickDeletesTheRowUnlessTheWatchUpdates() {
        Fixture f;
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QVERIFY(f.Compute(kLamps));
        const auto deleteRow = [&](int row) {
            // Replaces the running of the menu, which would otherwise wait for a user to choose.
            // Entry 8 is Delete Item, the last of the nine.
            f.List().SetMenuExec([](QMenu& menu, const QPoint&) { menu.actions()[8]->trigger(); });
            const QPoint pos = f.List().visualRect(f.List().model()->index(row, 0)).center();
            // The event takes the position twice, in the viewport's coordinates to find the row
            // and in screen coordinates for placing a menu.
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                    f.List().viewport()->mapToGlobal(pos));
            QApplication::sendEvent(f.List().viewport(), &event);
        };
        // While the watch updates, the delete must leave all three rows and explain itself with
        // one message.
        f.watch.updating = true;
        deleteRow(1);
        QCOMPARE(f.Words(), (std::vector<std::string>{"Shade", "Lamp", "Vintage"}));
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text,
                 std::string("Cannot delete an item while an update is taking place"));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor Error !"));
        QVERIFY(f.messages.shown()[0].systemModal);

        f.watch.updating = false;
        deleteRow(1);
        QCOMPARE(f.Words(), (std::vector<std::string>{"Shade", "Vintage"}));
        // The total words stays as computed.
        QCOMPARE(f.TotalWords(), QStringLiteral("3"));
        // Still one message, the refusal from before: a delete that succeeds says nothing.
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
    }

    void withoutAWatchDeletingIsNeverRefused() {
        Fixture f;
        // Takes away the watch that the fixture set, so there is no update to ask about before a
        // delete.
        f.List().SetItemWatch(nullptr);
        QVERIFY(f.Compute(kLamps));
        QVERIFY(f.List().DeleteItem(0));
        QCOMPARE(f.Words(), (std::vector<std::string>{"Lamp", "Vintage"}));
        QVERIFY(f.messages.shown().empty());
    }

    void exportWritesTheWordReportLayout() {
        test::TempDir dir;
        Fixture f;
        QVERIFY(f.Compute(kLamps));
        f.List().Sort(3, false);
        // The answer is only a path. Its .txt ending gives the text layout here, and the .csv
        // ending further down gives comma-separated lines.
        f.files.Answer(QString::fromStdString(dir.File("report.txt")));
        f.dialog.ExportButton()->click();
        QCOMPARE(f.files.saves.size(), std::size_t{1});
        QCOMPARE(f.files.saves[0].title, QStringLiteral("Export Hot Item Query Report"));
        QCOMPARE(test::ReadFile(dir.File("report.txt")),
                 std::string("\tHot Item Query Report\r\n\r\n"
                             "Word\t\t\t\t\tBids\t\t\tOccurrences\t\t\tBids/Occurrences\r\n\r\n"
                             "Shade\t\t\t\t\t3\t\t\t1\t\t\t3.00\r\n"
                             "Lamp\t\t\t\t\t3\t\t\t2\t\t\t1.50\r\n"
                             "Vintage\t\t\t\t\t3\t\t\t2\t\t\t1.50\r\n"));
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text, std::string("List Has Been Successfully Exported."));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));

        // Cancelled: nothing written, nothing said.
        f.dialog.ExportButton()->click();
        QCOMPARE(f.files.saves.size(), std::size_t{2});
        QCOMPARE(f.messages.shown().size(), std::size_t{1});

        // The third file type: CSV under the headings the list shows, in its current order.
        QCOMPARE(f.files.saves[0].filter,
                 QStringLiteral("Html File (*.html);;Text File (*.txt);;CSV File (*.csv)"));
        QCOMPARE(f.files.saves[0].defaultExtension, QStringLiteral("html"));
        f.files.Answer(QString::fromStdString(dir.File("report.csv")));
        f.dialog.ExportButton()->click();
        // The headings are read from the list itself, which ties the first line of the CSV file to
        // what the user sees above the columns.
        QStringList headings;
        for (int column = 0; column < f.List().model()->columnCount(); ++column) {
            headings.push_back(f.List().model()->headerData(column, Qt::Horizontal).toString());
        }
        QCOMPARE(headings.join(QLatin1Char(',')),
                 QStringLiteral("Word,Bids Per Word,Occurrences,Bids/Occurrences"));
        QCOMPARE(test::ReadFile(dir.File("report.csv")),
                 std::string("Word,Bids Per Word,Occurrences,Bids/Occurrences\r\n"
                             "Shade,3,1,3.00\r\n"
                             "Lamp,3,2,1.50\r\n"
                             "Vintage,3,2,1.50\r\n"));
        // The second message belongs to the CSV export; of the three clicks only the two that
        // wrote a file reported success.
        QCOMPARE(f.messages.shown().size(), std::size_t{2});
    }
};

} // namespace bidmoor

// Supplies the main function with a QApplication, so this test file builds into a program of its
// own.
QTEST_MAIN(bidmoor::QueryReportTest)
#include "query_report_test.moc"
