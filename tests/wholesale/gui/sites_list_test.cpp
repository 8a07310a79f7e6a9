/*
 * Fills a one-column table view from supplier lists that the test owns, then checks its rows, the
 * record behind a row, double clicks and searches. The view gets a plain pointer to the list, so
 * each list is held in a local variable while it is shown. Handlers and the message recorder are
 * attached before the action that should reach them, and the tests read afterwards what was
 * recorded.
 */
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "wholesale/gui/sites_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

std::string Address(int i) {
    return "http://www.supplier" + std::to_string(i) + ".localhost/";
}

// Position i in `companies` gets Address(i). The caller owns the result and must keep it while a
// view shows it.
std::unique_ptr<KeywordRecordList> Suppliers(const std::vector<std::string>& companies) {
    auto list = std::make_unique<KeywordRecordList>();
    for (std::size_t i = 0; i < companies.size(); ++i) {
        list->Add("", Address(int(i)), companies[i]);
    }
    return list;
}

// As the user does it: a click that selects, a second press that is the double click, a release.
using test::DoubleClick;

QStringList ShownRows(const SitesListView& list) {
    QStringList rows;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        rows << list.model()->data(list.model()->index(row, 0)).toString();
    }
    return rows;
}

} // namespace

class SitesListTest : public QObject {
    Q_OBJECT

private slots:
    void oneCentredCompanyColumn() {
        SitesListView list;
        QCOMPARE(list.model()->columnCount(), 1);
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Company"));
        QCOMPARE(list.columnWidth(0), 365);
        QVERIFY(!list.horizontalHeader()->sectionsClickable());
        QVERIFY(list.font().bold());
    }

    void fillShowsTheSuppliersInFileOrder() {
        SitesListView list;
        std::vector<std::string> companies;
        QStringList expected;
        // Names run down from "Company 12" to "Company 1", so a view that sorted its rows would
        // not match.
        for (int i = 0; i < 12; ++i) {
            companies.push_back("Company " + std::to_string(12 - i));
            expected << QString::fromStdString(companies.back());
        }
        // Byte 0xa3 is the pound sign in Latin-1 but is not valid UTF-8 on its own, so the row
        // matches only if the view decodes single bytes. The ampersand must come through as it is.
        companies[3] = "Smith & Sons \xa3";
        expected[3] = QString::fromUtf8("Smith & Sons \u00a3");
        const auto suppliers = Suppliers(companies);
        list.Fill(suppliers.get());
        QCOMPARE(ShownRows(list), expected);
        // Compares addresses: the view hands back the caller's own record, not a copy.
        QCOMPARE(list.RecordAt(11), &(*suppliers)[11]);

        const auto other = Suppliers({"Only One"});
        list.Fill(other.get());
        QCOMPARE(ShownRows(list), QStringList{"Only One"});
        list.Fill(nullptr);
        QCOMPARE(list.RowCount(), 0);

        // Bound to the wholesale tree as its list: told the chosen list, then null on release.
        KeywordListSink& sink = list;
        sink.ShowKeywords(other.get());
        QCOMPARE(ShownRows(list), QStringList{"Only One"});
        sink.ShowKeywords(nullptr);
        QCOMPARE(list.RowCount(), 0);
        // Filled again so that Clear has twelve rows to remove; the list was already empty here.
        list.Fill(suppliers.get());
        list.Clear(); // before the tree releases its supplier lists
        QCOMPARE(list.RowCount(), 0);
        QVERIFY(list.RecordAt(0) == nullptr);
    }

    void doubleClickOpensTheSuppliersAddressAndThereIsNoMenu() {
        SitesListView list;
        std::vector<std::string> opened;
        list.SetOpen([&](const std::string& address) { opened.push_back(address); });
        int menus = 0;
        list.SetMenuExec([&](QMenu&, const QPoint&) { ++menus; });
        list.resize(400, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const auto suppliers = Suppliers({"ACME Wholesale", "Bulk Buys", "Crate Co"});
        list.Fill(suppliers.get());
        // The last of three rows, so opening the first row by mistake would fail. The window must
        // be exposed before its positions can be used.
        const QPoint pos = list.visualRect(list.model()->index(2, 0)).center();
        DoubleClick(list.viewport(), pos);
        // Comparing the whole vector also catches an address opened twice.
        QCOMPARE(opened, std::vector<std::string>{Address(2)});

        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list.viewport(), &event);
        QCOMPARE(menus, 0);
        QVERIFY(list.ContextMenu(0) == nullptr);
    }

    void findMatchesUpperCasedNamesDownwards() {
        SitesListView list;
        test::RecordingMessages messages;
        list.SetMessages(&messages);
        const auto suppliers =
            Suppliers({"Bulk Buys", "ACME Wholesale", "Crate Co", "acme toys", "Drop Ship"});
        list.Fill(suppliers.get());
        // The search starts below the mark and ignores case: "acme" finds row 1, then "acme toys"
        // in row 3, then nothing.
        QVERIFY(list.FindNext("acme"));
        QCOMPARE(list.SelectionMark(), 1);
        QVERIFY(list.FindNext("acme"));
        QCOMPARE(list.SelectionMark(), 3);
        QVERIFY(messages.shown().empty());
        QVERIFY(!list.FindNext("acme"));
        // A failed search leaves the mark where it was.
        QCOMPARE(list.SelectionMark(), 3);
        QVERIFY(!list.FindNext("bulk")); // above the mark only
        const auto shown = messages.shown();
        QCOMPARE(shown.size(), 2u);
        for (const Message& message : shown) {
            QCOMPARE(message.text, std::string("Item Not Found !"));
            QCOMPARE(message.title, std::string("Bidmoor"));
        }
        list.Fill(nullptr);
        QVERIFY(!list.FindNext("acme"));
        // Searching an empty list also fails with a message, the third after the two above.
        QCOMPARE(messages.shown().size(), 3u);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::SitesListTest)
#include "sites_list_test.moc"
