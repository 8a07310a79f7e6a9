/*
 * Exercises ReportListView through a small subclass: its look, its selection mark, its search, its
 * context menu and the way it opens an address. Mouse and menu events go to the viewport of a
 * shown list, and the subclass turns them into calls of Open with the text of column 1. Most tests
 * put callbacks or a message recorder in place of the outside world before they act, then compare
 * what was recorded. The last test leaves the default opener in place and lets it run a real
 * script.
 */
#include "base/browser_launch.h"
#include "controls/gui/report_list.h"
#include "support/font_cell.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QtTest>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace bidmoor {

namespace {

// A two-column list whose double click opens column 1 and whose menu has two commands.
class TestList final : public ReportListView {
public:
    TestList() : ReportListView({{"Name", 200}, {"Address", 120}}) {}
    using ReportListView::SetRows;

    std::vector<int> menuRows;

protected:
    // The address is copied into both commands when the menu is built, so a command still opens
    // the same address if the rows change before it is triggered. The row is recorded first, which
    // lets a test see whether a menu was asked for at all.
    std::unique_ptr<QMenu> BuildContextMenu(int row) override {
        menuRows.push_back(row);
        auto menu = std::make_unique<QMenu>();
        const std::string address = Text(row, 1);
        AddMenuCommand(*menu, "First", 1, [this, address] { Open(address + "#1"); });
        AddMenuCommand(*menu, "Second", 2, [this, address] { Open(address + "#2"); });
        return menu;
    }
    void RowDoubleClicked(int row) override { Open(Text(row, 1)); }
};

// The address of a row ends in its index, so an opened address tells which row it came from: row 1
// gives an address ending in /1.
std::vector<ReportListModel::Row> NameRows(const std::vector<std::string>& names) {
    std::vector<ReportListModel::Row> rows;
    for (std::size_t i = 0; i < names.size(); ++i) {
        rows.push_back({names[i], "http://listings.usa.localhost/" + std::to_string(i)});
    }
    return rows;
}

// visualRect answers in viewport coordinates, so events at this point must be sent to
// list.viewport(), not to the list itself.
QPoint RowCentre(const ReportListView& list, int row) {
    return list.visualRect(list.model()->index(row, 0)).center();
}

// As the user does it: a click that selects, a second press that is the double click, a release.
using test::DoubleClick;

// sendEvent delivers before it returns and does not take ownership, which is why the event can
// live on the stack.
void SendContextMenu(QWidget* target, const QPoint& pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
}

} // namespace

class ReportListTest : public QObject {
    Q_OBJECT

private slots:
    void commonLook() {
        TestList list;
        QCOMPARE(list.font().family(), QStringLiteral("Arial"));
        QCOMPARE(test::CellHeight(list.font()), 17);
        QVERIFY(list.font().bold());
        QCOMPARE(list.palette().color(QPalette::Text), QColor(0, 0, 255));
        // The selection must keep its colours when the window loses focus, so the inactive group
        // has to equal the active one.
        for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
            QCOMPARE(list.palette().color(QPalette::Inactive, role),
                     list.palette().color(QPalette::Active, role));
        }
        QVERIFY(list.showGrid());
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
        // The list is not shown in this test, so isVisible() would be false whatever the header's
        // setting; isVisibleTo asks whether it would appear along with the list.
        QVERIFY(!list.verticalHeader()->isVisibleTo(&list));
        QVERIFY(!list.isSortingEnabled());
        QHeaderView* header = list.horizontalHeader();
        QVERIFY(!header->sectionsClickable());
        QCOMPARE(list.model()->columnCount(), 2);
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Address"));
        QCOMPARE(list.columnWidth(0), 200);
        QCOMPARE(list.columnWidth(1), 120);
        QCOMPARE(list.model()
                     ->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole)
                     .value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));

        // The literal is split after \xa3 because a hex escape swallows any hex digits that
        // follow, and the 5 would become part of it. Rows hold Windows-1252 bytes, in which A3 is
        // the pound sign.
        list.SetRows({{"Antiques & Art", "\xa3"
                                         "5"}});
        const QModelIndex cell = list.model()->index(0, 1);
        QCOMPARE(list.model()->data(list.model()->index(0, 0)).toString(),
                 QStringLiteral("Antiques & Art"));
        QCOMPARE(list.model()->data(cell).toString(), QString::fromUtf8("\u00a35"));
        QCOMPARE(list.model()->data(cell, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::Alignment(Qt::AlignCenter));
        // Text gives back the stored byte A3, whereas the model above delivers the same cell as
        // Unicode text.
        QCOMPARE(list.Text(0, 1), std::string("\xa3"
                                              "5"));
        // A row or column just past the end yields an empty string rather than an error.
        QCOMPARE(list.Text(1, 0), std::string());
        QCOMPARE(list.Text(0, 2), std::string());
        QVERIFY(list.updatesEnabled());
    }

    void selectionMarkFollowsClicksAndEmptiesWithTheRows() {
        TestList list;
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetRows(NameRows({"a", "b", "c"}));
        QCOMPARE(list.SelectionMark(), -1);
        // A current row that is not selected (as focus handling may leave it) is no mark.
        list.selectionModel()->setCurrentIndex(list.model()->index(1, 0),
                                               QItemSelectionModel::NoUpdate);
        QCOMPARE(list.SelectionMark(), -1);
        // The current row was already 1 before this click; what changes the mark is that the click
        // also selects it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowCentre(list, 1));
        QCOMPARE(list.SelectionMark(), 1);
        list.SelectRow(2);
        QCOMPARE(list.SelectionMark(), 2);
        QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list.selectionModel()->selectedRows().front().row(), 2);
        // Row 7 does not exist among three rows, so the request is ignored and the earlier mark of
        // 2 stays.
        list.SelectRow(7);
        QCOMPARE(list.SelectionMark(), 2);
        // New rows drop the selection; a mark of 2 would point past the single row now present.
        list.SetRows(NameRows({"d"}));
        QCOMPARE(list.SelectionMark(), -1);
        // Selects a row first so that Clear has a mark to remove.
        list.SelectRow(0);
        list.Clear();
        QCOMPARE(list.RowCount(), 0);
        QCOMPARE(list.SelectionMark(), -1);
    }

    void findSelectsOrReportsWithoutWrapping() {
        const std::vector<std::string> names{"Fishing Rods", "Golf Clubs", "fly fishing", "Tennis"};
        // The search ignores case, matches inside a text and starts on the row below the mark.
        // From mark 0, "fish" passes over row 0 and finds "fly fishing" in row 2; from mark 2 it
        // fails, since it does not go back to row 0. From mark 1, "clubs" fails although row 1
        // itself contains it.
        const struct {
            int mark;
            const char* word;
            int found; // -1: "Item Not Found !"
        } cases[] = {
            {-1, "fish", 0}, {0, "fish", 2},    {2, "fish", -1},
            {3, "golf", -1}, {-1, "TENNIS", 3}, {1, "clubs", -1},
        };
        for (const auto& c : cases) {
            TestList list;
            test::RecordingMessages messages;
            list.SetMessages(&messages);
            list.SetRows(NameRows(names));
            list.SelectRow(c.mark);
            QCOMPARE(list.FindNext(c.word), c.found >= 0);
            // A failed search must leave the mark where it was, so the user does not lose the
            // place.
            QCOMPARE(list.SelectionMark(), c.found >= 0 ? c.found : c.mark);
            const auto shown = messages.shown();
            QCOMPARE(shown.size(), c.found >= 0 ? 0u : 1u);
            if (!shown.empty()) {
                QCOMPARE(shown[0].text, std::string("Item Not Found !"));
                QCOMPARE(shown[0].title, std::string("Bidmoor"));
                QCOMPARE(shown[0].buttons, MessageButtons::Ok);
                QVERIFY(shown[0].systemModal);
            }
        }

        // Found, found again below, then the end of the list.
        TestList list;
        test::RecordingMessages messages;
        list.SetMessages(&messages);
        list.SetRows(NameRows(names));
        QVERIFY(list.FindNext("FISH"));
        QCOMPARE(list.SelectionMark(), 0);
        QVERIFY(list.FindNext("FISH"));
        QCOMPARE(list.SelectionMark(), 2);
        QCOMPARE(list.selectionModel()->selectedRows().front().row(), 2);
        QVERIFY(!list.FindNext("FISH"));
        QCOMPARE(list.SelectionMark(), 2);
        // Three searches gave one message, because the two that succeeded say nothing.
        QCOMPARE(messages.shown().size(), 1u);

        TestList empty;
        empty.SetMessages(&messages);
        // With no rows the search still reports its failure. The recorder is shared with the list
        // above, so the count goes from 1 to 2.
        QVERIFY(!empty.FindNext("a"));
        QCOMPARE(messages.shown().size(), 2u);
    }

    void contextMenuOnlyOverRows() {
        TestList list;
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetRows(NameRows({"a", "b", "c"}));
        std::vector<std::string> opened;
        list.SetOpen([&](const std::string& address) { opened.push_back(address); });
        std::vector<QStringList> menus;
        // Takes the place of showing the menu, which would wait for a user. It notes the entries
        // and triggers the last one, so the command runs while the context menu event is still
        // being handled.
        list.SetMenuExec([&](QMenu& menu, const QPoint&) {
            QStringList texts;
            for (QAction* action : menu.actions()) {
                texts << action->text();
            }
            menus.push_back(texts);
            menu.actions().back()->trigger();
        });

        SendContextMenu(list.viewport(), RowCentre(list, 1));
        QCOMPARE(menus.size(), 1u);
        // BuildContextMenu adds two commands, yet three entries appear: AddMenuCommand puts the
        // blank one between them.
        QCOMPARE(menus[0], (QStringList{"First", "", "Second"}));
        // The right click also selected its row, so the mark agrees with the row the menu acts on.
        QCOMPARE(list.SelectionMark(), 1);
        // The /1 shows that row 1 was used and the #2 that the second command ran.
        QCOMPARE(opened, std::vector<std::string>{"http://listings.usa.localhost/1#2"});

        // Below the last row, and over the header: nothing.
        SendContextMenu(list.viewport(), QPoint(10, list.viewport()->height() - 5));
        SendContextMenu(list.horizontalHeader()->viewport(), QPoint(10, 5));
        QCOMPARE(menus.size(), 1u);
        // For the two places outside the rows, BuildContextMenu was not even called.
        QCOMPARE(list.menuRows, std::vector<int>{1});

        // The valid rows are 0 to 2, so -1 and 3 are the nearest values outside them on either
        // side.
        QVERIFY(list.ContextMenu(-1) == nullptr);
        QVERIFY(list.ContextMenu(3) == nullptr);
        const auto menu = list.ContextMenu(0);
        QVERIFY(menu != nullptr);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->data().toInt(), 1);
        QVERIFY(actions[0]->isEnabled());
        // The gap is disabled so that it cannot be chosen; the entries on both sides carry the
        // command numbers 1 and 2 as their data.
        QVERIFY(!actions[1]->isEnabled());
        QCOMPARE(actions[2]->data().toInt(), 2);
        // The blank entry is a narrow gap between the commands, not a row of its own.
        const int row = menu->actionGeometry(actions[0]).height();
        const int gap = menu->actionGeometry(actions[1]).height();
        // The gap may take at most half the height of a command: with commands 20 pixels high, 10
        // passes and 11 fails.
        QVERIFY2(gap > 0 && gap * 2 <= row,
                 qPrintable(QStringLiteral("%1 / %2").arg(gap).arg(row)));
        QCOMPARE(menu->actionGeometry(actions[2]).height(), row);
    }

    void defaultOpenRunsTheBrowserCommand() {
        test::TempDir dir;
        const std::string script = dir.File("browser.sh");
        // The script writes its first argument to a .part file and then renames it to .out. A
        // rename within one directory happens in a single step, so once .out exists its contents
        // are complete and the wait below cannot read half an address.
        test::WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\"\n"
                                "mv \"$0.part\" \"$0.out\"\n");
        ::chmod(script.c_str(), 0755);
        Settings settings = Settings::Defaults();
        settings.browserCommand = script;
        test::RecordingMessages messages;

        TestList list;
        list.resize(400, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.SetSettings(&settings);
        list.SetMessages(&messages);
        // The address contains ? and &, which a shell would treat specially; the exact comparison
        // below shows that it arrives whole, as one argument.
        list.SetRows({{"Antiques", "http://listings.usa.localhost/antiques/list/?a=1&b=2"}});
        DoubleClick(list.viewport(), RowCentre(list, 0));
        // The script runs as a separate process, so the test polls for its result and keeps the
        // event loop turning meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(test::FileExists(script + ".out"), 20000);
        QCOMPARE(test::ReadFile(script + ".out"),
                 std::string("http://listings.usa.localhost/antiques/list/?a=1&b=2"));
        // Lets the launch finish before the messages are checked and before the temporary
        // directory is destroyed. The pointer is tested first because there may be no such thread.
        if (const auto thread = LatestBrowserThread()) {
            thread->Wait();
        }
        QVERIFY(messages.shown().empty());
    }
};

} // namespace bidmoor

// Supplies a main that creates the QApplication the widgets need. The .moc include must follow the
// class, because Q_OBJECT is used in a source file and the generated code needs the full
// definition.
QTEST_MAIN(bidmoor::ReportListTest)
#include "report_list_test.moc"
