// The results list on the offscreen platform: rows inserted by workers reach it in batches, the
// list showing exactly the data's rows after each refresh and keeping the selection on its row;
// a click on a heading sorts, off the GUI thread for a large list; the context menu's commands,
// the search and the export.

#include "controls/gui/sort_header.h"
#include "listings/gui/hot_items_list.h"
#include "net/page_fetch.h"
#include "pages/item_page_links.h"
#include "pages/listing_cuts.h"
#include "sample_content.h"
#include "sample_server.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// Builds a row the way a cut listing would become one. Without an address the bids are appended to
// a fixed one, so bids "3" give item=13; rows with equal bids then share an address, and a test
// that depends on the item must pass its own.
HotItemRow Row(const std::string& title, const std::string& timeLeft, const std::string& price,
               const std::string& bids, const std::string& itemUrl = {}) {
    ListingRow listing;
    listing.title = title;
    listing.itemUrl = itemUrl.empty()
                          ? "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=1" + bids
                          : itemUrl;
    listing.timeLeft = timeLeft;
    listing.price = price;
    listing.bids = bids;
    return MakeHotItemRow(std::move(listing));
}

// Reads the cells through the view and not from the data, so a comparison with it checks what is
// shown.
std::vector<std::string> Column(const HotItemsListView& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row) {
        texts.push_back(list.Text(row, column));
    }
    return texts;
}

// Addresses opened from any thread.
class Opened {
public:
    void Add(const std::string& address) {
        const std::lock_guard lock(mutex_);
        addresses_.push_back(address);
    }
    std::vector<std::string> All() const {
        // The copy is made under the lock, so the caller can sort or index it without holding
        // anything while link threads go on adding.
        const std::lock_guard lock(mutex_);
        return addresses_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> addresses_;
};

// Reports that no watch update is running and keeps the numbers in the order they were added.
class RecordingWatch final : public ItemWatchSink {
public:
    void AddItemWatch(const std::string& itemNumber) override { added.push_back(itemNumber); }
    bool WatchUpdating() const override { return false; }
    std::vector<std::string> added;
};

// Tasks kept by the test, so that it can wait for them.
struct Kept {
    std::vector<std::unique_ptr<Task>> threads;
    // Leaves the threads in the vector. The menu test calls this itself and the fixture's
    // destructor calls it again, so a thread may be waited for twice.
    void WaitAll() {
        for (auto& thread : threads) {
            thread->Wait();
        }
    }
};

struct Fixture {
    HotItemsListData data;
    test::RecordingMessages messages;
    Opened opened;
    Kept kept;
    HotItemsListView list;

    Fixture() {
        list.resize(800, 400);
        list.SetMessages(&messages);
        list.SetOpen([this](const std::string& address) { opened.Add(address); });
        list.SetWorkerKeeper(
            [this](std::unique_ptr<Task> thread) { kept.threads.push_back(std::move(thread)); });
        list.Attach(&data);
    }
    ~Fixture() {
        kept.WaitAll();
        list.Attach(nullptr);
    }
    void Fill(const std::vector<HotItemRow>& rows) {
        for (const HotItemRow& row : rows) {
            data.InsertRow(static_cast<long>(data.RowCount()), row);
        }
        list.Refresh();
    }
    QPoint HeadingCentre(int column) const {
        const QHeaderView* header = list.horizontalHeader();
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    }
    void ClickHeading(int column) {
        QTest::mouseClick(list.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          HeadingCentre(column));
    }
};

// Whether the list shows the data's rows, the very same ones, in the data's order.
bool ShowsTheData(const HotItemsListView& list, const HotItemsListData& data) {
    const std::vector<SharedHotItemRow> rows = data.Rows();
    if (list.RowCount() != static_cast<int>(rows.size())) {
        return false;
    }
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.RecordAt(row) != &rows[static_cast<std::size_t>(row)]->listing) {
            return false;
        }
    }
    return true;
}

// Rows whose titles number them and whose prices and bids vary.
HotItemRow Numbered(int i) {
    return Row("row " + std::to_string(i), std::to_string(i % 97) + "m",
               "$" + std::to_string((i * 7919) % 1000) + ".00", std::to_string((i * 31) % 50));
}

// How a batch of inserts chooses its positions.
struct InsertCase {
    const char* name;
    int shownFirst; // rows inserted and shown before the batches
    int batches;
    int perBatch;
    // The position of insert `i` of a batch into a list of `size` rows.
    long (*position)(int i, long size, std::mt19937& random);
};

const InsertCase kInsertCases[] = {
    {"AtTheEnd", 0, 4, 300, [](int, long size, std::mt19937&) { return size; }},
    {"AtTheTop", 50, 4, 300, [](int, long, std::mt19937&) { return 0L; }},
    {"AtTheTopAndTheEnd", 50, 4, 300,
     [](int i, long size, std::mt19937&) { return i % 2 == 0 ? 0L : size; }},
    // Thirty query tasks, each inserting at its own count, in turn.
    {"AtEachTasksCount", 0, 4, 600, [](int i, long, std::mt19937&) { return long{i / 30}; }},
    {"Anywhere", 200, 4, 500,
     [](int, long size, std::mt19937& random) {
         return std::uniform_int_distribution<long>(0, size)(random);
     }},
    // More than one frame shows at once, fewer than the rows shown.
    {"MoreThanAFramesShare", static_cast<int>(HotItemsListView::kMostInsertsPerFrame) + 10000, 1,
     static_cast<int>(HotItemsListView::kMostInsertsPerFrame) + 5000,
     [](int, long size, std::mt19937& random) {
         return std::uniform_int_distribution<long>(0, size)(random);
     }},
    // More than the rows there were: handed over as every row.
    {"MoreThanTheRows", 10, 1, 6000,
     [](int, long size, std::mt19937& random) {
         return std::uniform_int_distribution<long>(0, size)(random);
     }},
};

// Rows that tell the rules apart: prices with different currency marks and a thousands comma, bids
// of both "-" and "0", times with and without days, and two lamp titles in different case at rows
// 0 and 2.
std::vector<HotItemRow> FourRows() {
    return {
        Row("Antique LAMP shade", "1d 02h 00m", "$10.00", "3"),
        Row("Red shoes", "23h 59m", "$9.50", "-"),
        Row("Lamp post", "5m", "C $12.00", "12"),
        Row("Boots", "2d 00h 00m", "US $1,234.50", "0"),
    };
}

} // namespace

class HotItemsListTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFromWorkersArriveInTheirOrder() {
        Fixture f;
        constexpr int kWorkers = 4;
        constexpr int kRows = 2000;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&f, w] {
                for (int r = 0; r < kRows; ++r) {
                    // Position r is never past the end, because this worker has already put r rows
                    // in by itself. The workers' rows still interleave differently from run to
                    // run.
                    f.data.InsertRow(
                        r, Row(std::to_string(w) + "/" + std::to_string(r), "1m", "$1.00", "1"));
                }
            });
        }
        // All inserts are finished before anything is compared. The event loop does not run during
        // the joins, so the view catches up only in the wait below.
        for (auto& worker : workers) {
            worker.join();
        }
        // Shown by the refresh that the workers' changes asked for, not by an explicit one.
        QTRY_COMPARE(f.list.RowCount(), kWorkers * kRows);
        // The interleaving cannot be foretold, so the expected order is read from the data, and
        // the view must show the same 8000 titles in the same places.
        std::vector<std::string> expected;
        for (const auto& row : f.data.Rows()) {
            expected.push_back(row->columns[1]);
        }
        QVERIFY(Column(f.list, 1) == expected);
    }

    void refreshesShowExactlyTheDataRows_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(std::size(kInsertCases)); ++i) {
            QTest::newRow(kInsertCases[i].name) << i;
        }
    }

    // Inserts at many places between refreshes: after each refresh that the changes asked for,
    // the list shows the data's own rows in its order, the selection still on its row, and the
    // model's signals agree with its rows throughout.
    void refreshesShowExactlyTheDataRows() {
        QFETCH(int, index);
        const InsertCase& c = kInsertCases[index];
        Fixture f;
        QAbstractItemModelTester tester(f.list.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::mt19937 random(11);
        int made = 0;
        for (; made < c.shownFirst; ++made) {
            f.data.InsertRow(made, Numbered(made));
        }
        QTRY_VERIFY(ShowsTheData(f.list, f.data));
        for (int batch = 0; batch < c.batches; ++batch) {
            const ListingRow* selected = nullptr;
            if (f.list.RowCount() > 0) {
                f.list.SelectRow(
                    std::uniform_int_distribution<int>(0, f.list.RowCount() - 1)(random));
                selected = f.list.RecordAt(f.list.SelectionMark());
            }
            // From a task's thread, as the query inserts; the list sees nothing until the GUI
            // thread serves its events.
            std::thread task([&] {
                for (int i = 0; i < c.perBatch; ++i, ++made) {
                    const long size = static_cast<long>(f.data.RowCount());
                    f.data.InsertRow(c.position(i, size, random), Numbered(made));
                }
            });
            task.join();
            QTRY_VERIFY(ShowsTheData(f.list, f.data));
            if (selected != nullptr) {
                QCOMPARE(f.list.RecordAt(f.list.SelectionMark()), selected);
            }
        }
        QCOMPARE(f.list.RowCount(), c.shownFirst + c.batches * c.perBatch);
    }

    // A click on a heading of a list too large to sort on the GUI thread: the order is made on
    // the pool, then shown with its arrow; the list shows the data's rows, sorted by the column's
    // rule, the selection on its row, and rows inserted meanwhile are all there.
    void aLargeListSortsOffTheGuiThread() {
        Fixture f;
        const int rows = static_cast<int>(HotItemsListView::kInlineSortRows) * 3;
        for (int i = 0; i < rows; ++i) {
            f.data.InsertRow(i, Numbered(i));
        }
        f.list.Refresh();
        f.list.SelectRow(rows / 2);
        const ListingRow* selected = f.list.RecordAt(rows / 2);
        std::atomic<bool> stop{false};
        std::atomic<int> added{0};
        std::thread task([&] {
            while (!stop.load() && added.load() < 500) {
                f.data.InsertRow(0, Row("new " + std::to_string(added.load()), "1m", "$1.00", "1"));
                ++added;
            }
        });
        f.list.HeadingClicked(2);
        QTRY_COMPARE(f.list.SortHeader().sortColumn(), 2);
        stop = true;
        task.join();
        QVERIFY(f.list.SortHeader().ascending());
        QTRY_VERIFY(ShowsTheData(f.list, f.data));
        QCOMPARE(f.list.RowCount(), rows + added.load());
        QCOMPARE(f.list.RecordAt(f.list.SelectionMark()), selected);
        // The rows there were before the click are in the price order among themselves.
        std::vector<std::string> prices;
        for (const SharedHotItemRow& row : f.data.Rows()) {
            if (row->columns[1].rfind("row ", 0) == 0) {
                prices.push_back(row->columns[2]);
            }
        }
        QCOMPARE(prices.size(), std::size_t(rows));
        for (std::size_t i = 1; i < prices.size(); ++i) {
            QVERIFY(CompareColumnTexts(ColumnKind::Price, prices[i - 1], prices[i]) <= 0);
        }

        // Two clicks before the first sort is shown: the second reverses the first.
        f.list.HeadingClicked(3);
        f.list.HeadingClicked(3);
        QTRY_VERIFY(!f.list.SortRunning());
        QTRY_VERIFY(f.list.SortHeader().sortColumn() == 3 && !f.list.SortHeader().ascending());
        QTRY_VERIFY(ShowsTheData(f.list, f.data));
        const auto shown = Column(f.list, 3);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            QVERIFY(CompareColumnTexts(ColumnKind::Bids, shown[i - 1], shown[i]) >= 0);
        }
    }

    void theSelectionStaysOnItsRowWhenRowsAreInsertedAboveIt() {
        Fixture f;
        f.Fill(FourRows());
        f.list.SelectRow(2);
        QCOMPARE(f.list.Text(f.list.SelectionMark(), 1), std::string("Lamp post"));
        f.data.InsertRow(0, Row("New first", "1m", "$1.00", "1"));
        f.data.InsertRow(1, Row("New second", "1m", "$1.00", "1"));
        // Waits for the view's own refresh, since these inserts went to the data directly. Two
        // rows now stand above the selected one, which moves its mark from 2 to 4.
        QTRY_COMPARE(f.list.RowCount(), 6);
        QCOMPARE(f.list.SelectionMark(), 4);
        QCOMPARE(f.list.Text(f.list.SelectionMark(), 1), std::string("Lamp post"));
        // The search goes on after the selected row.
        QVERIFY(f.list.Search("lamp") == false);
        QCOMPARE(f.messages.shown().back().text, std::string("Item Not Found !"));
    }

    void aClickOnAHeadingSortsAndASecondClickReverses() {
        Fixture f;
        f.Fill(FourRows());
        // Makes sure that the header being clicked is the one whose sort state is checked below.
        QVERIFY(f.list.horizontalHeader() == &f.list.SortHeader());
        f.list.show();
        // The headings are clicked at their places on screen, so the window has to be shown and
        // laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));

        f.ClickHeading(2);
        QCOMPARE(f.list.SortHeader().sortColumn(), 2);
        QVERIFY(f.list.SortHeader().ascending());
        // Prices compare as amounts without their marks: 9.50, 10.00, 12.00, 1234.50. As text, "C
        // $12.00" would come after both prices that start with "$" but not by its amount.
        QVERIFY(Column(f.list, 2) ==
                (std::vector<std::string>{"$9.50", "$10.00", "C $12.00", "US $1,234.50"}));
        f.ClickHeading(2);
        QVERIFY(!f.list.SortHeader().ascending());
        QCOMPARE(f.list.Text(0, 2), std::string("US $1,234.50"));

        // Another column sorts ascending: time left in seconds, bids with "-" as nought.
        f.ClickHeading(0);
        QVERIFY(f.list.SortHeader().ascending());
        // In seconds these are 300, 86340, 93600 and 172800. Compared as text, "1d 02h 00m" would
        // come before "23h 59m" and "5m" would be last.
        QVERIFY(Column(f.list, 0) ==
                (std::vector<std::string>{"5m", "23h 59m", "1d 02h 00m", "2d 00h 00m"}));
        f.ClickHeading(3);
        // "-" and "0" are equal here. Red shoes, with "-", already stood above Boots after the
        // sort by time left, and the pair is expected to keep that order.
        QVERIFY(Column(f.list, 3) == (std::vector<std::string>{"-", "0", "3", "12"}));
        QCOMPARE(f.data.Sorting().column, 3);
    }

    void theSortColumnsHeadingDrawsItsArrowPointingTheSortsWay() {
        Fixture f;
        f.Fill(FourRows());
        f.list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.list));
        QHeaderView* header = f.list.horizontalHeader();
        // Pixels about as dark as the shadow colour at the right end of a heading (the
        // heading's own background is light), in its upper and lower halves, inside its border.
        const int shadow = qGray(header->palette().color(QPalette::Dark).rgb());
        // Counts the dark pixels in the 18 columns from right - 20 to right - 3, leaving out two
        // pixels at the edges so that the border is not counted. A margin of 20 grey levels takes
        // in the softened edges of the arrow. The first number is for the upper half, the second
        // for the lower.
        const auto arrow = [&](int column) {
            const QImage image = header->viewport()->grab().toImage();
            const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
            std::pair<int, int> halves{0, 0};
            for (int x = right - 20; x < right - 2; ++x) {
                for (int y = 2; y < image.height() - 2; ++y) {
                    if (qGray(image.pixel(x, y)) <= shadow + 20) {
                        (y < image.height() / 2 ? halves.first : halves.second) += 1;
                    }
                }
            }
            return halves;
        };
        // No sort has been made yet, so there must be no arrow. This also shows that the heading's
        // text and border do not reach into the counted area.
        QCOMPARE(arrow(2), (std::pair<int, int>{0, 0}));
        f.list.Sort(2, true);
        const auto up = arrow(2);
        // Pointing up: the wide base below.
        QVERIFY2(up.second > up.first, qPrintable(QString("%1 %2").arg(up.first).arg(up.second)));
        // Only the sorted column has an arrow; its neighbour must stay bare.
        QCOMPARE(arrow(1), (std::pair<int, int>{0, 0}));
        f.list.Sort(2, false);
        const auto down = arrow(2);
        QVERIFY2(down.first > down.second,
                 qPrintable(QString("%1 %2").arg(down.first).arg(down.second)));
    }

    void aSortByTheDriverShowsItsArrow() {
        Fixture f;
        f.Fill(FourRows());
        // The sort goes to the data and not through the view, so the header learns of it only with
        // the next refresh, which the line below waits for.
        f.data.Sort(1, false);
        QTRY_COMPARE(f.list.SortHeader().sortColumn(), 1);
        QVERIFY(!f.list.SortHeader().ascending());
        QCOMPARE(f.list.Text(0, 1), std::string("Red shoes"));
    }

    void menuCommandsActOnTheRowsItem() {
        Fixture f;
        sample::SampleServer server{sample::SampleOptions{}};
        QVERIFY(server.Start());
        test::TempDir dir;
        QVERIFY(server.WriteSettings(dir.File("sample.ini")));
        const Settings settings = Settings::Load(dir.File("sample.ini"));
        const MarketplaceSite site(SiteId::USA, settings.usa);
        const sample::SampleContent content(1, 1, server.Port());
        Connection connection;
        // An item of the sample marketplace, as the cut reads it from its category's page.
        const ListingPage listing = CutListingPage(
            site, PageFetch(connection,
                            site.listingsUrl() + content.Catalog(sample::Site::USA).top[0].path)
                      .text);
        QVERIFY(!listing.items.empty());
        const std::string itemUrl = listing.items.front().itemUrl;
        const std::string itemHost = settings.usa.itemHost;
        const std::string page = PageFetch(connection, itemUrl).text;
        QVERIFY(!FindItemPageLink(page, ItemPageLinkKind::Feedback).empty());
        f.list.SetPageConnection(&connection);
        RecordingWatch watch;
        f.list.SetItemWatch(&watch);
        f.Fill(
            {Row("Lamp", "1m", "$1.00", "2", itemUrl),
             Row("Page that does not arrive", "1m", "$1.00", "3",
                 "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/?ViewItem&item=7")});

        const auto menu = f.list.ContextMenu(0);
        QVERIFY(menu != nullptr);
        QStringList texts;
        QList<int> ids;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            ids << action->data().toInt();
        }
        QCOMPARE(texts, (QStringList{"Display Details", "", "Display Bid History", "",
                                     "Display Seller's Other Auctions", "",
                                     "Display Sellers Feedback", "", "Add Item Watch"}));
        QCOMPARE(ids, (QList<int>{kDisplayDetailsCommand, 0, kDisplayBidHistoryCommand, 0,
                                  kSellersOtherAuctionsCommand, 0, kSellersFeedbackCommand, 0,
                                  kAddItemWatchCommand}));
        const auto trigger = [&](int id, int row) {
            const auto rowMenu = f.list.ContextMenu(row);
            for (QAction* action : rowMenu->actions()) {
                if (action->data().toInt() == id) {
                    action->trigger();
                }
            }
        };

        trigger(kDisplayDetailsCommand, 0);
        trigger(kDisplayBidHistoryCommand, 0);
        trigger(kSellersOtherAuctionsCommand, 0);
        trigger(kSellersFeedbackCommand, 0);
        trigger(kAddItemWatchCommand, 0);
        // The item page of a fetch that fails has no marker: nothing is opened for it.
        trigger(kDisplayBidHistoryCommand, 1);
        f.kept.WaitAll();

        const std::vector<std::string> expected{
            itemUrl, FindItemPageLink(page, ItemPageLinkKind::BidHistory),
            FindItemPageLink(page, ItemPageLinkKind::SellersOtherItems),
            FindItemPageLink(page, ItemPageLinkKind::Feedback)};
        auto opened = f.opened.All();
        // The three link threads open in any order.
        QCOMPARE(opened.size(), expected.size());
        QCOMPARE(opened.front(), itemUrl);
        std::sort(opened.begin() + 1, opened.end());
        auto sorted = expected;
        std::sort(sorted.begin() + 1, sorted.end());
        QVERIFY(opened == sorted);
        for (std::size_t i = 1; i < expected.size(); ++i) {
            QVERIFY(expected[i].rfind(itemHost, 0) == 0);
        }
        QVERIFY(watch.added == std::vector<std::string>{ItemNumberOf(itemUrl)});
        QVERIFY(!watch.added.front().empty());
    }

    // With nothing selected the search starts at the top. It ignores case, so "lamp" finds
    // "Antique LAMP shade" at 0 and then "Lamp post" at 2. The third search gives one message and
    // leaves the selection where it was.
    void searchFindsTitlesAndStopsAtTheLast() {
        Fixture f;
        f.Fill(FourRows());
        QVERIFY(f.list.Search("lamp"));
        QCOMPARE(f.list.SelectionMark(), 0);
        QVERIFY(f.list.Search("lamp"));
        QCOMPARE(f.list.SelectionMark(), 2);
        QVERIFY(!f.list.Search("lamp"));
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text, std::string("Item Not Found !"));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));
        QCOMPARE(f.list.SelectionMark(), 2);
    }

    void exportWritesTheRowsInTheirShownOrder() {
        Fixture f;
        f.Fill(FourRows());
        f.list.Sort(3, true);
        test::TempDir dir;
        QVERIFY(f.list.ExportHotItems(dir.File("hot.txt")).ok());
        // The file has its own column order, with bids before price and the title last, and the
        // time left goes under "Date Ended". The rows follow the sort by bids: "-", "0", "3",
        // "12".
        QCOMPARE(test::ReadFile(dir.File("hot.txt")),
                 std::string("\tHot Items History List\r\n\r\n"
                             "Date Ended\t\t\tBids\t\t\tPrice\t\t\tItem Title\r\n\r\n"
                             "23h 59m\t\t\t-\t\t\t$9.50\t\t\tRed shoes\r\n"
                             "2d 00h 00m\t\t\t0\t\t\tUS $1,234.50\t\t\tBoots\r\n"
                             "1d 02h 00m\t\t\t3\t\t\t$10.00\t\t\tAntique LAMP shade\r\n"
                             "5m\t\t\t12\t\t\tC $12.00\t\t\tLamp post\r\n"));
    }

    void emptyingReleasesEveryRow() {
        Fixture f;
        f.Fill(FourRows());
        f.list.SelectRow(1);
        // Emptying through the view clears the view and its data in the same call, so no wait is
        // needed before the checks.
        f.list.Empty();
        QCOMPARE(f.list.RowCount(), 0);
        QCOMPARE(f.list.SelectionMark(), -1);
        QCOMPARE(f.data.RowCount(), std::size_t{0});
    }
};

} // namespace bidmoor

// The tests are found through the class's meta-object. The class is defined in a source file, so
// the moc output included below has to be part of the same file.
QTEST_MAIN(bidmoor::HotItemsListTest)
#include "hot_items_list_test.moc"
