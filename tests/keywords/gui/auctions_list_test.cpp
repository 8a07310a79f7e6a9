/*
 * Tests AuctionsListView through its model, its mouse events, its searches and its exports. Each
 * test builds fixtures of its own, which record the addresses the list opens and the messages it
 * shows, so no state passes between tests. Rows go in directly by SetAuctionRows, or through an
 * attached AuctionsListData that another thread fills and announces with RowsReady. Rows announced
 * from another thread reach the view with the GUI thread's next events, so such a test must let
 * events run before it looks at the list.
 */
#include "base/background_release.h"
#include "keywords/gui/auctions_list.h"
#include "support/gui_posts.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

const std::string kFixtures = std::string(BIDMOOR_FIXTURES) + "/export/";

// The arguments follow the three visible columns; the address comes last and is shown in none of
// them.
AuctionRow Row(std::string name, std::string count, std::string percentage, std::string address) {
    AuctionRow row;
    row.name = std::move(name);
    row.count = std::move(count);
    row.percentage = std::move(percentage);
    row.record.address = std::move(address);
    return row;
}

// The rows of the UK export golden files, in the opposite order.
std::vector<AuctionRow> GoldenRowsReversed() {
    // The pound sign is the single byte 0xa3, not UTF-8. The smaller count stands first, so an
    // export that ignored the list's sorting would not match the golden files.
    return {
        Row("Books <New> \xa3", "5", "0.04%", "http://listings.uk.localhost/books/list/"),
        Row("Antiques & Art", "1,234", "12.34%", "http://listings.uk.localhost/antiques/list/"),
    };
}

// The rows differ where the tests need it: antiques is in lower case, which matters when names are
// compared by bytes, some counts carry a comma, and the addresses hold one, none or two "list/"
// parts for the menu to rewrite.
std::vector<AuctionRow> CountRows() {
    return {
        Row("Toys", "950", "20.00%", "http://listings.usa.localhost/toys/list/"),
        Row("antiques", "1,200", "30.00%", "http://listings.usa.localhost/antiques/list/"),
        Row("Books", "35", "1.00%", "http://listings.usa.localhost/books/"),
        Row("Zebra Prints", "10,002", "49.00%", "http://listings.usa.localhost/art/list/list/"),
    };
}

QString Cell(const AuctionsListView& list, int row, int column) {
    // Without a role argument the model answers for the display role, the text that a user sees.
    return list.model()->data(list.model()->index(row, column)).toString();
}

QStringList Column(const AuctionsListView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        texts << Cell(list, row, column);
    }
    return texts;
}

// As the user does it: a click that selects, a second press that is the double click, a release.
using test::DoubleClick;

// 800 pixels is more than the 780 that the columns take together, so they are not squeezed in
// tests that keep this width.
struct Fixture : test::ListFixture<AuctionsListView> {
    explicit Fixture(SiteId site = SiteId::USA) : ListFixture(800, site) {}
};

} // namespace

class AuctionsListTest : public QObject {
    Q_OBJECT

private slots:
    void threeCentredColumns() {
        // Wider than its columns: each keeps its own width.
        test::ListFixture<AuctionsListView> f(800, SiteId::UK);
        AuctionsListView& list = f.list;
        QVERIFY(f.Show());
        QCOMPARE(list.site(), SiteId::UK);
        const struct {
            const char* header;
            int width;
        } columns[] = {{"Auction", 390}, {"Count", 190}, {"% Of Total Items", 200}};
        QCOMPARE(list.model()->columnCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list.model()->headerData(i, Qt::Horizontal).toString(),
                     QString::fromLatin1(columns[i].header));
            QCOMPARE(list.columnWidth(i), columns[i].width);
        }
        QVERIFY(!list.horizontalHeader()->sectionsClickable());
        // A list that has not been sorted yet reports the name column and direction 1.
        QCOMPARE(list.sortColumn(), 0);
        QCOMPARE(list.sortDirection(), 1);
    }

    void columnsFitTheViewAtTheTemplateSize() {
        // The main window's pane with a full list: 780 pixels of columns in a narrower viewport.
        test::ListFixture<AuctionsListView> f(765, SiteId::USA);
        std::vector<AuctionRow> rows;
        for (int i = 0; i < 60; ++i) {
            rows.push_back(Row("Category " + std::to_string(i), "1", "0.01%",
                               "http://listings.usa.localhost/" + std::to_string(i) + "/"));
        }
        // Sixty rows are more than the pane can show. That brings up the vertical scroll bar,
        // which narrows the viewport further.
        f.list.SetAuctionRows(rows);
        QVERIFY(f.Show());
        // The scroll bar may need a pass through the event loop to appear, hence the waiting form
        // of the check. The viewport's width has to be read after it.
        QTRY_VERIFY(f.list.verticalScrollBar()->isVisible());
        QVERIFY(!f.list.horizontalScrollBar()->isVisible());
        const int viewport = f.list.viewport()->width();
        // The sum must be exact, while rounding may move the first two columns by one pixel each.
        // In a viewport of 750 pixels they would want 390 * 750 / 780 = 375 and 190 * 750 / 780 =
        // 182, which leaves 193 for the third.
        QCOMPARE(f.list.columnWidth(0) + f.list.columnWidth(1) + f.list.columnWidth(2), viewport);
        // In the columns' own proportions, to the pixel.
        QVERIFY(std::abs(f.list.columnWidth(0) - 390 * viewport / 780) <= 1);
        QVERIFY(std::abs(f.list.columnWidth(1) - 190 * viewport / 780) <= 1);
    }

    void rowsShowTheirTexts() {
        Fixture f;
        f.list.SetAuctionRows(GoldenRowsReversed());
        QCOMPARE(Column(f.list, 0),
                 (QStringList{QString::fromUtf8("Books <New> \u00a3"), "Antiques & Art"}));
        QCOMPARE(Column(f.list, 1), (QStringList{"5", "1,234"}));
        QCOMPARE(Column(f.list, 2), (QStringList{"0.04%", "12.34%"}));
        QCOMPARE(f.list.RowAt(1)->record.address,
                 std::string("http://listings.uk.localhost/antiques/list/"));
        // One past the last row gives null, so callers can pass a row number without checking it
        // against the count first.
        QVERIFY(f.list.RowAt(2) == nullptr);

        // A row is selected first, so the -1 below shows that emptying the list clears the
        // selection.
        f.list.SelectRow(1);
        f.list.DeleteAllRows();
        QCOMPARE(f.list.RowCount(), 0);
        QCOMPARE(f.list.SelectionMark(), -1);
        QVERIFY(f.list.RowAt(0) == nullptr);
    }

    void sortByNumbersOrBytes() {
        // Direction 0 puts the largest count first but the smallest name and percentage first;
        // direction 1 turns names and counts round. Names compare by bytes, so antiques comes
        // after Zebra Prints: a is 0x61 and Z is 0x5A. The percentages used here have the same
        // order as texts and as numbers.
        const struct {
            int column;
            int direction;
            QStringList names;
        } cases[] = {
            {1, 0, {"Zebra Prints", "antiques", "Toys", "Books"}},
            {1, 1, {"Books", "Toys", "antiques", "Zebra Prints"}},
            {0, 0, {"Books", "Toys", "Zebra Prints", "antiques"}},
            {0, 1, {"antiques", "Zebra Prints", "Toys", "Books"}},
            {2, 0, {"Books", "Toys", "antiques", "Zebra Prints"}},
        };
        for (const auto& c : cases) {
            Fixture f;
            f.list.SetAuctionRows(CountRows());
            f.list.SortRows(c.column, c.direction);
            QCOMPARE(Column(f.list, 0), c.names);
            QCOMPARE(f.list.sortColumn(), c.column);
            QCOMPARE(f.list.sortDirection(), c.direction);
        }
        // "1,200" before "950": numbers are compared, not texts.
        Fixture f;
        // As texts, "950" would come first because 9 is above 1. Reading "1,200" only up to its
        // comma would give 1 and the same wrong order.
        f.list.SetAuctionRows({CountRows()[0], CountRows()[1]});
        f.list.SortRows(1, 0);
        QCOMPARE(Column(f.list, 1), (QStringList{"1,200", "950"}));
    }

    void headerClicksDoNothing() {
        Fixture f;
        QVERIFY(f.Show());
        f.list.SetAuctionRows(CountRows());
        QHeaderView* header = f.list.horizontalHeader();
        for (int section = 0; section < 3; ++section) {
            // Twenty pixels into the section keeps clear of its edges, where a header takes a
            // press as the start of a resize.
            const QPoint point(header->sectionViewportPosition(section) + 20, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
            QTest::mouseClick(header->viewport(), Qt::RightButton, {}, point);
        }
        // The order in which the rows were set matches neither direction of the name column, so a
        // sort set off by a click would show.
        QCOMPARE(Column(f.list, 0), (QStringList{"Toys", "antiques", "Books", "Zebra Prints"}));
        QVERIFY(!header->isSortIndicatorShown());
        QCOMPARE(f.list.sortColumn(), 0);
        QCOMPARE(f.list.sortDirection(), 1);
        QVERIFY(f.opened.empty());
    }

    void doubleClickOpensTheRowsAddress() {
        Fixture f;
        QVERIFY(f.Show());
        f.list.SetAuctionRows(CountRows());
        // Row 3 is Zebra Prints, whose address holds "list/" twice. A double click opens it as it
        // stands, without the rewriting that the menu does.
        DoubleClick(f.list.viewport(), f.RowCentre(3));
        QCOMPARE(f.opened,
                 std::vector<std::string>{"http://listings.usa.localhost/art/list/list/"});
    }

    void menuOffersTheFourViews() {
        // The last three views swap each "list/" part for their own, so art/list/list/ becomes
        // art/newtoday/all/newtoday/all/. The "listings" in the host name is left alone. An
        // address without such a part, as in row 2, opens unchanged from all four commands.
        const struct {
            int row;
            std::vector<std::string> addresses; // Current, New Today, Ending Today, Going
        } cases[] = {
            {0,
             {"http://listings.usa.localhost/toys/list/",
              "http://listings.usa.localhost/toys/newtoday/all/",
              "http://listings.usa.localhost/toys/endtoday/all/",
              "http://listings.usa.localhost/toys/going/all/"}},
            {2,
             {"http://listings.usa.localhost/books/", "http://listings.usa.localhost/books/",
              "http://listings.usa.localhost/books/", "http://listings.usa.localhost/books/"}},
            {3,
             {"http://listings.usa.localhost/art/list/list/",
              "http://listings.usa.localhost/art/newtoday/all/newtoday/all/",
              "http://listings.usa.localhost/art/endtoday/all/endtoday/all/",
              "http://listings.usa.localhost/art/going/all/going/all/"}},
        };
        const struct {
            const char* text;
            int id;
        } commands[] = {
            {"Display Page (Current)", 32791},
            {"Display Page (New Today)", 32792},
            {"Display Page (Ending Today)", 32793},
            {"Display Page (Going Going Gone)", 32794},
        };
        for (const auto& c : cases) {
            // A new fixture for each row, so that opened holds just the four addresses from this
            // menu, in the order they were triggered.
            Fixture f;
            f.list.SetAuctionRows(CountRows());
            const auto menu = f.list.ContextMenu(c.row);
            QVERIFY(menu != nullptr);
            const QList<QAction*> actions = menu->actions();
            QCOMPARE(actions.size(), 7);
            for (int i = 0; i < 7; ++i) {
                // Separators stand at the odd places, without text and disabled. The commands are
                // at 0, 2, 4 and 6, so i / 2 finds their entry in the table.
                if (i % 2 == 1) {
                    QVERIFY(actions[i]->text().isEmpty());
                    QVERIFY(!actions[i]->isEnabled());
                    continue;
                }
                QCOMPARE(actions[i]->text(), QString::fromLatin1(commands[i / 2].text));
                QCOMPARE(actions[i]->data().toInt(), commands[i / 2].id);
                actions[i]->trigger();
            }
            QCOMPARE(f.opened, c.addresses);
        }
    }

    void rightClickOnARowOnly() {
        Fixture f;
        QVERIFY(f.Show());
        f.list.SetAuctionRows(CountRows());
        int menus = 0;
        // This replaces running the menu, which would wait for a user. Action 6 is the last
        // command, the Going Going Gone view.
        f.list.SetMenuExec([&](QMenu& menu, const QPoint&) {
            ++menus;
            menu.actions()[6]->trigger();
        });
        // The second point is 4 pixels above the bottom of the viewport, below the four rows. It
        // must bring up no menu and leave row 1 selected.
        for (const QPoint& pos : {f.RowCentre(1), QPoint(30, f.list.viewport()->height() - 4)}) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, pos,
                                    f.list.viewport()->mapToGlobal(pos));
            QApplication::sendEvent(f.list.viewport(), &event);
        }
        QCOMPARE(menus, 1);
        QCOMPARE(f.list.SelectionMark(), 1);
        QCOMPARE(f.opened,
                 std::vector<std::string>{"http://listings.usa.localhost/antiques/going/all/"});
    }

    void findNextDownwardsOnly() {
        Fixture f;
        f.list.SetAuctionRows(CountRows());
        f.list.SortRows(1, 0); // Zebra Prints, antiques, Toys, Books
        // The search starts below the selected row and ignores case: "o" finds Toys at 2, then "O"
        // finds Books at 3. Nothing is left below that, and the search neither wraps round nor
        // moves the selection.
        QVERIFY(f.list.FindNext("o"));
        QCOMPARE(f.list.SelectionMark(), 2);
        QVERIFY(f.list.FindNext("O"));
        QCOMPARE(f.list.SelectionMark(), 3);
        QVERIFY(!f.list.FindNext("o"));
        QCOMPARE(f.list.SelectionMark(), 3);
        f.list.SelectRow(2);
        // Zebra Prints is at row 0, above the selection, so it is not found although its text
        // would match.
        QVERIFY(!f.list.FindNext("ZEBRA"));
        // Two searches failed, with one message for each; the two that succeeded showed none.
        QCOMPARE(f.messages.shown().size(), 2u);
        QCOMPARE(f.messages.shown()[1].text, std::string("Item Not Found !"));
        QCOMPARE(f.messages.shown()[1].title, std::string("Bidmoor"));
    }

    void exportMatchesTheGoldenFiles() {
        test::TempDir dir;
        Fixture uk(SiteId::UK);
        uk.list.SetAuctionRows(GoldenRowsReversed());
        // Largest count first puts Antiques with 1,234 ahead of Books with 5, the order of the
        // golden files.
        uk.list.SortRows(1, 0); // the export follows the list's current order
        Fixture usa(SiteId::USA);
        const struct {
            AuctionsListView& list;
            const char* golden;
        } cases[] = {{uk.list, "auctions_uk"}, {usa.list, "auctions_usa_empty"}};
        for (const auto& c : cases) {
            for (const char* extension : {"txt", "html"}) {
                const std::string name = std::string(c.golden) + "." + extension;
                const ExportResult result = c.list.ExportAuctions(dir.File(name));
                QCOMPARE(result.outcome, ExportOutcome::Written);
                QCOMPARE(result.fileName, dir.File(name));
                const std::string golden = test::ReadFile(kFixtures + name);
                // An empty golden file would equal an empty export and prove nothing.
                QVERIFY(!golden.empty());
                QVERIFY(test::ReadFile(dir.File(name)) == golden);
            }
        }

        // The extension picks the format, so an unknown one is refused before any file is created.
        const ExportResult unknown = uk.list.ExportAuctions(dir.File("auctions.xyz"));
        QCOMPARE(unknown.outcome, ExportOutcome::UnknownExtension);
        QVERIFY(!test::FileExists(dir.File("auctions.xyz")));
        const ExportResult unwritable = uk.list.ExportAuctions(dir.File("missing/auctions.txt"));
        QCOMPARE(unwritable.outcome, ExportOutcome::CannotCreate);
        QVERIFY(!unwritable.error.empty());
        // ExportAuctions reports failures through its result and shows no message itself; that is
        // left to its caller.
        QVERIFY(uk.messages.shown().empty());
    }

    void countFromTheCountersThread() {
        Fixture f(SiteId::UK);
        AuctionsListData data(SiteId::UK);
        f.list.Attach(&data);
        // RowsReady comes last, once the rows are in and sorted, so the view takes them up in
        // their final order along with the sort column and direction.
        std::thread counter([&] {
            data.DeleteAllRows();
            data.SetRows(GoldenRowsReversed());
            data.SortRows(1, 0);
            data.RowsReady();
        });
        // The counter does not wait for the GUI thread: the rows come with its next events.
        counter.join();
        // The thread has ended, but no event has been served since, so the view is still empty.
        // QTRY_COMPARE then runs the event loop until the rows arrive.
        QCOMPARE(f.list.RowCount(), 0);
        QTRY_COMPARE(Column(f.list, 0),
                     (QStringList{"Antiques & Art", QString::fromUtf8("Books <New> \u00a3")}));
        QCOMPARE(f.list.sortColumn(), 1);
        QCOMPARE(f.list.sortDirection(), 0);

        // Emptied by a refresh, refilled by the next count; detached, it no longer hears.
        f.list.DeleteAllRows();
        QCOMPARE(f.list.RowCount(), 0);
        // Emptying the view leaves the attached data alone, so RowsReady can fill the view again
        // without a new SetRows.
        QCOMPARE(data.RowCount(), 2u);
        // Called on the GUI thread itself, RowsReady fills the view before it returns, with no
        // event loop in between.
        data.RowsReady();
        QCOMPARE(f.list.RowCount(), 2);
        f.list.Attach(nullptr);
        f.list.DeleteAllRows();
        data.RowsReady();
        QCOMPARE(f.list.RowCount(), 0);
    }

    // The view shows the count's own rows; what it lets go of, at a refresh or when a count
    // replaces them, is freed on the release thread.
    void rowsAreSharedAndReleasedOffTheGuiThread() {
        Fixture f(SiteId::UK);
        AuctionsListData data(SiteId::UK);
        f.list.Attach(&data);
        // Runs `work` on a thread of its own, then serves what it posted to the GUI thread.
        const auto onCounterThread = [](const std::function<void()>& work) {
            // Joining before going on means that the test and the thread do not touch data at the
            // same time. A failed check in here returns from the lambda alone: the test is marked
            // as failed but carries on.
            std::thread counter(work);
            counter.join();
            QVERIFY(test::SettleGuiThread());
        };
        data.SetRows(GoldenRowsReversed());
        // A weak pointer adds no hold of its own, so expired() tells when the last real owner has
        // let go of the rows.
        std::weak_ptr<const std::vector<AuctionRow>> first = data.Rows();
        onCounterThread([&] { data.RowsReady(); });
        // The hold that lock() gives ends with this statement. Kept in a variable, it would stop
        // the rows from expiring below.
        QCOMPARE(f.list.RowAt(0), &first.lock()->front()); // shown, not copied

        // A second count replaces them: the view's last hold goes to the release thread.
        onCounterThread([&] {
            data.SetRows(GoldenRowsReversed());
            data.RowsReady();
        });
        // The rows are freed on another thread, so without this wait expired() could still be
        // false at the moment it is asked.
        WaitForBackgroundReleases();
        QVERIFY(first.expired());

        // A refresh empties both on the GUI thread; the release thread frees them.
        std::weak_ptr<const std::vector<AuctionRow>> second = data.Rows();
        // Both holds have to go, the view's and the data's; either one alone would keep the rows
        // alive.
        f.list.DeleteAllRows();
        data.DeleteAllRows();
        QCOMPARE(f.list.RowCount(), 0);
        QCOMPARE(data.RowCount(), 0u);
        WaitForBackgroundReleases();
        QVERIFY(second.expired());
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::AuctionsListTest)
#include "auctions_list_test.moc"
