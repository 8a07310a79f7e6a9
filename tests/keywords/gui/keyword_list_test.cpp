/*
 * Checks a one-column keyword list view that shows records owned by someone else. ShowKeywords
 * sets the rows, and the double click, the context menu and the search all work on the row they
 * are given or on the selection mark. Addresses that would be opened and messages that would be
 * shown are recorded by the fixture and compared. The view keeps pointers into the caller's list,
 * so the list must outlive its display, and ShowKeywords(nullptr) or Clear has to come before its
 * release. The last two tests fill from another thread, where the rows appear only once the GUI
 * thread runs its events.
 */
#include "keywords/gui/keyword_list.h"
#include "support/font_cell.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QtTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

const std::string kSearch = "http://search.usa.localhost/";

std::unique_ptr<KeywordRecordList> Keywords(const std::vector<std::string>& words) {
    auto list = std::make_unique<KeywordRecordList>();
    for (const std::string& word : words) {
        list->Add("http://listings.usa.localhost/toys/list/", kSearch + word, word);
    }
    return list;
}

QString Shown(const KeywordListView& list, int row) {
    return list.model()->data(list.model()->index(row, 0)).toString();
}

QStringList ShownRows(const KeywordListView& list) {
    QStringList rows;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        rows << Shown(list, row);
    }
    return rows;
}

// As the user does it: a click that selects, a second press that is the double click, a release.
using test::DoubleClick;

struct Fixture : test::ListFixture<KeywordListView> {
    Fixture() : ListFixture(400) {}
};

} // namespace

class KeywordListTest : public QObject {
    Q_OBJECT

private slots:
    void oneCentredKeywordsColumn() {
        KeywordListView list;
        QCOMPARE(list.model()->columnCount(), 1);
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Keywords"));
        QCOMPARE(list.columnWidth(0), 365);
        QVERIFY(!list.horizontalHeader()->sectionsClickable());
        QCOMPARE(test::CellHeight(list.font()), 17);
        QCOMPARE(list.palette().color(QPalette::Text), QColor(0, 0, 255));
    }

    void fillShowsEveryRecordInOrder() {
        Fixture f;
        // The pound byte is a literal of its own because a hex escape takes in every hex digit
        // that follows: written together, the 5 of "5 note" would become part of the escape.
        const auto first = Keywords({"fish & chips",
                                     "\xa3"
                                     "5 note",
                                     "ipod"});
        f.list.ShowKeywords(first.get());
        QCOMPARE(ShownRows(f.list),
                 (QStringList{"fish & chips", QString::fromUtf8("\u00a35 note"), "ipod"}));
        // The address is compared, not the content: the view returns the caller's own record. A
        // row past the end gives null.
        QCOMPARE(f.list.RecordAt(1), &(*first)[1]);
        QVERIFY(f.list.RecordAt(3) == nullptr);

        // A second fill replaces the first; an empty or missing list leaves nothing.
        const auto second = Keywords({"lego"});
        // Row 2 does not exist in the one-row list that follows, so the fill has to reset the mark
        // to -1 and not keep it.
        f.list.SelectRow(2);
        f.list.ShowKeywords(second.get());
        QCOMPARE(ShownRows(f.list), QStringList{"lego"});
        QCOMPARE(f.list.SelectionMark(), -1);
        const auto empty = Keywords({});
        f.list.ShowKeywords(empty.get());
        QCOMPARE(f.list.RowCount(), 0);
        f.list.ShowKeywords(second.get());
        f.list.ShowKeywords(nullptr);
        QCOMPARE(f.list.RowCount(), 0);

        // Clear drops the records before their tree releases them.
        f.list.ShowKeywords(first.get());
        f.list.Clear();
        QCOMPARE(f.list.RowCount(), 0);
        QVERIFY(f.list.RecordAt(0) == nullptr);
    }

    void doubleClickOpensTheSearchAddress() {
        Fixture f;
        QVERIFY(f.Show());
        const auto words = Keywords({"ipod nano", "lego"});
        f.list.ShowKeywords(words.get());
        DoubleClick(f.list.viewport(), f.RowCentre(1));
        // A double click opens the record's search address as it stands; only the menu commands
        // add a sort suffix.
        QCOMPARE(f.opened, std::vector<std::string>{kSearch + "lego"});
        QCOMPARE(f.list.SelectionMark(), 1);
    }

    void menuOffersTheFourSortedSearches() {
        Fixture f;
        const auto words = Keywords({"ipod nano", "lego"});
        f.list.ShowKeywords(words.get());
        const auto menu = f.list.ContextMenu(1);
        QVERIFY(menu != nullptr);
        const QList<QAction*> actions = menu->actions();
        const struct {
            const char* text;
            int id;
            const char* suffix;
        } commands[] = {
            {"Display Page (Ending First)", 32786, "_W0QQsosortpropertyZ1"},
            {"Display Page (Newly Listed)", 32787, "_W0QQsosortorderZ2QQsosortpropertyZ2"},
            {"Display Page (Lowest Priced)", 32788, "_W0QQsosortpropertyZ3"},
            {"Display Page (Highest Price)", 32789, "_W0QQsosortorderZ2QQsosortpropertyZ3"},
        };
        QCOMPARE(actions.size(), 7);
        // Odd positions are separators, so position i belongs to command i / 2. At i = 4 that is
        // commands[2], and row 1 opens the address of "lego" followed by _W0QQsosortpropertyZ3.
        for (int i = 0; i < 7; ++i) {
            if (i % 2 == 1) {
                QVERIFY(actions[i]->text().isEmpty());
                QVERIFY(!actions[i]->isEnabled());
                continue;
            }
            const auto& c = commands[i / 2];
            QCOMPARE(actions[i]->text(), QString::fromLatin1(c.text));
            QCOMPARE(actions[i]->data().toInt(), c.id);
            QVERIFY(actions[i]->isEnabled());
            f.opened.clear();
            actions[i]->trigger();
            QCOMPARE(f.opened, std::vector<std::string>{kSearch + "lego" + c.suffix});
        }
        // The list has rows 0 and 1, so row 2 has no record and gets no menu.
        QVERIFY(f.list.ContextMenu(2) == nullptr);
    }

    void rightClickSelectsTheRowAndRunsItsMenu() {
        Fixture f;
        QVERIFY(f.Show());
        const auto words = Keywords({"ipod nano", "lego", "lamp"});
        f.list.ShowKeywords(words.get());
        int menus = 0;
        f.list.SetMenuExec([&](QMenu& menu, const QPoint&) {
            ++menus;
            menu.actions()[4]->trigger(); // Lowest Priced
        });
        const QPoint pos = f.RowCentre(2);
        // The event is built and sent by hand, so the test does not depend on how the platform
        // turns a right press into a menu request.
        QContextMenuEvent onRow(QContextMenuEvent::Mouse, pos, f.list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(f.list.viewport(), &onRow);
        QCOMPARE(menus, 1);
        QCOMPARE(f.list.SelectionMark(), 2);
        QCOMPARE(f.opened, std::vector<std::string>{kSearch + "lamp_W0QQsosortpropertyZ3"});

        // A point near the bottom edge, below the three rows; the menu count must stay at 1.
        const QPoint below(20, f.list.viewport()->height() - 4);
        QContextMenuEvent beside(QContextMenuEvent::Mouse, below,
                                 f.list.viewport()->mapToGlobal(below));
        QApplication::sendEvent(f.list.viewport(), &beside);
        QCOMPARE(menus, 1);
    }

    void findIsCaseBlindSubstringWithoutWrap() {
        Fixture f;
        const auto words = Keywords({"Fishing Rod", "golf", "fly FISHING", "tennis"});
        f.list.ShowKeywords(words.get());
        // The search starts at the row after the mark. From -1 it finds row 0, then from row 1 it
        // passes "golf" and finds "fly FISHING" at row 2. Looking for "golf" from there leaves
        // only "tennis", so it fails, keeps the mark at 2 and shows one message.
        QVERIFY(f.list.FindNext("fish"));
        QCOMPARE(f.list.SelectionMark(), 0);
        QVERIFY(f.list.FindNext("fish"));
        QCOMPARE(f.list.SelectionMark(), 2);
        QVERIFY(!f.list.FindNext("golf")); // only above the mark
        QCOMPARE(f.list.SelectionMark(), 2);
        QCOMPARE(f.messages.shown().size(), 1u);
        QCOMPARE(f.messages.shown()[0].text, std::string("Item Not Found !"));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));

        f.list.ShowKeywords(nullptr);
        // An empty list is an ordinary failed search, with the same message.
        QVERIFY(!f.list.FindNext("fish"));
        QCOMPARE(f.messages.shown().size(), 2u);
    }

    void fillFromTheLoadersThread() {
        Fixture f;
        const auto words = Keywords({"ipod", "lego",
                                     "\xa3"
                                     "1 coin"});
        std::thread loader([&] { f.list.ShowKeywords(words.get()); });
        // The loader does not wait for the GUI thread: the rows come with its next events.
        loader.join();
        // The join runs no events, so the posted fill has not been carried out yet.
        QCOMPARE(f.list.RowCount(), 0);
        QTRY_COMPARE(ShownRows(f.list),
                     (QStringList{"ipod", "lego", QString::fromUtf8("\u00a31 coin")}));
    }

    // The tree empties the list before it releases the records: a fill posted before that is
    // dropped, never shown from released records.
    void aFillPostedBeforeAnEmptyIsDropped() {
        Fixture f;
        auto words = Keywords({"ipod", "lego"});
        std::thread loader([&] { f.list.ShowKeywords(words.get()); });
        loader.join();
        f.list.ShowKeywords(nullptr);
        // The posted fill still refers to these records, which no longer exist. The wait below
        // lets it be delivered, and it must be discarded without reading them.
        words.reset();
        QTest::qWait(50);
        QCOMPARE(f.list.RowCount(), 0);
        QCOMPARE(f.list.RecordAt(0), nullptr);
    }
};

} // namespace bidmoor

// Because the test class is declared in this .cpp file, the generated code for Q_OBJECT is
// included after it.
QTEST_MAIN(bidmoor::KeywordListTest)
#include "keyword_list_test.moc"
