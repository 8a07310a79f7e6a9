// The rows of the results list: inserts at any position land where a plain list would put them,
// the sort orders them by the results list's comparisons, and the observer is told once per
// batch of changes.

#include "listings/hot_items_list_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

// Builds a row through MakeHotItemRow from the few texts a test cares about; the defaults fill the
// rest. The title also ends the item address, so rows with different titles have different
// addresses.
HotItemRow Row(const std::string& title, const std::string& timeLeft = "1d 00h 00m",
               const std::string& price = "$1.00", const std::string& bids = "0") {
    ListingRow listing;
    listing.title = title;
    listing.itemUrl = "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=" + title;
    listing.timeLeft = timeLeft;
    listing.price = price;
    listing.bids = bids;
    return MakeHotItemRow(std::move(listing));
}

// Reads the order back through Rows(). The title is column 1 of a row, the same number the tests
// pass to Sort and SortFill to order by title.
std::vector<std::string> Titles(const HotItemsListData& list) {
    std::vector<std::string> titles;
    for (const SharedHotItemRow& row : list.Rows()) {
        titles.push_back(row->columns[1]);
    }
    return titles;
}

// How the positions of a run of inserts are chosen.
struct InsertCase {
    // Becomes the last part of the test's name, so it has to be a plain identifier without spaces.
    const char* name;
    int rows;
    // The position of insert `i` into a list of `size` rows.
    long (*position)(int i, long size, std::mt19937& random);
};

// Each case stresses another place of insertion. In AtEachWorkersCount, i / 30 makes inserts 0 to
// 29 ask for position 0 and inserts 30 to 59 for position 1, so the rows crowd near the top while
// the list grows behind them. The last case asks for positions outside the list on purpose.
const InsertCase kInsertCases[] = {
    {"AtTheEnd", 3000, [](int, long size, std::mt19937&) { return size; }},
    {"AtTheTop", 3000, [](int, long, std::mt19937&) { return 0L; }},
    // Thirty workers, each inserting at its own count, in turn.
    {"AtEachWorkersCount", 3000, [](int i, long, std::mt19937&) { return long{i / 30}; }},
    {"Anywhere", 5000,
     [](int, long size, std::mt19937& random) {
         // Both ends of the distribution are included, so `size` itself, an append, can be drawn.
         return std::uniform_int_distribution<long>(0, size)(random);
     }},
    {"PastTheEndOrBeforeTheTop", 200,
     [](int i, long size, std::mt19937&) { return i % 2 == 0 ? size + 7 : -3L; }},
};

class InsertPositions : public ::testing::TestWithParam<InsertCase> {};

// A std::vector serves as the model: every insert is made in both, and the two orders are compared
// at the end.
TEST_P(InsertPositions, LandWhereAPlainListPutsThem) {
    const InsertCase& c = GetParam();
    // The fixed seed makes each run ask for the same positions, so a failure can be repeated.
    std::mt19937 random(7);
    HotItemsListData list;
    std::vector<std::string> expected;
    for (int i = 0; i < c.rows; ++i) {
        const long asked = c.position(i, static_cast<long>(expected.size()), random);
        // The list gets the position as asked and must clamp it itself. In the last case, insert 0
        // asks for 7 in an empty list and lands at 0, insert 1 asks for -3 and lands at 0, and
        // insert 2 asks for 9 in a list of two and lands at 2.
        const long clamped = std::clamp(asked, 0L, static_cast<long>(expected.size()));
        const std::string title = "row " + std::to_string(i);
        // InsertRow returns where the row really landed. The assertion stops at the first wrong
        // position, since the list and the model would differ from there on.
        ASSERT_EQ(list.InsertRow(asked, Row(title)), clamped) << i;
        expected.insert(expected.begin() + clamped, title);
    }
    EXPECT_EQ(list.RowCount(), expected.size());
    EXPECT_EQ(Titles(list), expected);
}

INSTANTIATE_TEST_SUITE_P(HotItemsListData, InsertPositions, ::testing::ValuesIn(kInsertCases),
                         [](const auto& info) { return std::string(info.param.name); });

// rowIndex holds the clamped position at the time of the insert and does not follow later shifts.
// "a" went in at 0 and keeps 0 although "b" then pushed it down to 1; "c" asked for 9 in a list of
// two and got 2.
TEST(HotItemsListData, EachListingKeepsThePositionItWasInsertedAt) {
    HotItemsListData list;
    list.InsertRow(0, Row("a"));
    list.InsertRow(0, Row("b"));
    list.InsertRow(9, Row("c"));
    const auto listings = list.Listings();
    ASSERT_EQ(listings.size(), 3U);
    EXPECT_EQ(listings[0].title, "b");
    EXPECT_EQ(listings[0].rowIndex, 0);
    EXPECT_EQ(listings[1].title, "a");
    EXPECT_EQ(listings[1].rowIndex, 0);
    EXPECT_EQ(listings[2].title, "c");
    EXPECT_EQ(listings[2].rowIndex, 2);
}

TEST(HotItemsListData, WorkersInsertingAtTheirOwnCountsLoseNoRow) {
    HotItemsListData list;
    constexpr int kWorkers = 8;
    constexpr int kRowsEach = 500;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // `w` is captured by value because the loop goes on changing it while the threads run; the
        // list is shared by reference.
        workers.emplace_back([&list, w] {
            for (int r = 0; r < kRowsEach; ++r) {
                // A worker has inserted r rows itself by now, so position r lies within the list
                // however the threads interleave.
                list.InsertRow(r, Row(std::to_string(w) + "/" + std::to_string(r)));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    auto titles = Titles(list);
    // The final order depends on the scheduling, so only the set of titles is checked. Sorting
    // brings equal titles together for adjacent_find; no duplicate and a count of 8 * 500 = 4000
    // together mean that no row was lost.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end());
    EXPECT_EQ(titles.size(), std::size_t{kWorkers * kRowsEach});
}

// Each column with rows whose order follows from the column's rule.
struct SortCase {
    const char* name;
    int column;
    bool ascending;
    std::vector<HotItemRow> rows;
    std::vector<std::string> expectedTitles;
};

// The values are chosen so that comparing them as plain text would give another order. "1d 02h
// 00m" is 93600 seconds, "23h 59m" is 86340 and "5m" is 300, though as text "1d" comes first.
// Prices compare as 9.50, 10, 12 and 1234.50 once the currency marks and the comma are dropped. A
// dash counts as 0 bids, and 3 comes before 12.
std::vector<SortCase> SortCases() {
    return {
        {"TimeLeftInSeconds",
         0,
         true,
         {Row("a", "1d 02h 00m"), Row("b", "23h 59m"), Row("c", "5m")},
         {"c", "b", "a"}},
        {"TitleAsBytesDescending",
         1,
         false,
         {Row("Lamp"), Row("antique"), Row("Zebra")},
         {"Zebra", "Lamp", "antique"}},
        {"PriceWithoutItsMarks",
         2,
         true,
         {Row("a", "1m", "$10.00"), Row("b", "1m", "US $9.50"), Row("c", "1m", "$1,234.50"),
          Row("d", "1m", "C $12.00")},
         {"b", "a", "d", "c"}},
        {"BidsWithADashAsNought",
         3,
         true,
         {Row("a", "1m", "$1", "12"), Row("b", "1m", "$1", "-"), Row("c", "1m", "$1", "3")},
         {"b", "c", "a"}},
    };
}

class SortByColumn : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortByColumn, OrdersTheRowsAndKeepsTheState) {
    const SortCase& c = GetParam();
    HotItemsListData list;
    for (const HotItemRow& row : c.rows) {
        // Inserting at the current count appends, so the rows stand in the order the case lists
        // them before the sort.
        list.InsertRow(static_cast<long>(list.RowCount()), row);
    }
    list.Sort(c.column, c.ascending);
    EXPECT_EQ(Titles(list), c.expectedTitles);
    EXPECT_EQ(list.Sorting().column, c.column);
    EXPECT_EQ(list.Sorting().ascending, c.ascending);
}

INSTANTIATE_TEST_SUITE_P(HotItemsListData, SortByColumn, ::testing::ValuesIn(SortCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotItemsListData, ColumnsOutsideTheListChangeNothing) {
    HotItemsListData list;
    list.InsertRow(0, Row("b"));
    list.InsertRow(1, Row("a"));
    // The columns run from 0 to 3, so -1 and 4 are the nearest numbers outside. The rows stand as
    // "b", "a", so a sort by title that ran anyway would show, and the sort column stays at -1,
    // its value before any sort.
    for (int column : {-1, 4}) {
        list.Sort(column, true);
        EXPECT_EQ(Titles(list), (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(list.Sorting().column, -1);
    }
}

TEST(HotItemsListData, AFillIsSortedOnlyWhileItsRowsAreTheList) {
    HotItemsListData list;
    // Empty starts a new fill and returns its number. SortFill takes that number and sorts only if
    // it is still the current one, so a late sort cannot reorder the rows of a newer fill.
    const std::uint64_t first = list.Empty();
    list.InsertRow(0, Row("b"));
    list.InsertRow(1, Row("a"));
    EXPECT_EQ(list.Fill(), first);
    EXPECT_TRUE(list.SortFill(first, 1, true));
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"a", "b"}));

    // A newer fill: the older one's sort changes nothing.
    const std::uint64_t second = list.Empty();
    EXPECT_NE(second, first);
    list.InsertRow(0, Row("d"));
    list.InsertRow(1, Row("c"));
    // "d", "c" is not in ascending order, so the unchanged titles show that the refused sort
    // touched nothing.
    EXPECT_FALSE(list.SortFill(first, 1, true));
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"d", "c"}));
    // Descending order leaves "d", "c" where they are; the return value and the sort state tell
    // that this sort was accepted.
    EXPECT_TRUE(list.SortFill(second, 1, false));
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"d", "c"}));
    EXPECT_FALSE(list.Sorting().ascending);
}

// Counts the notifications. The counter is atomic, so it stays exact even when changes come from
// several threads.
class CountingObserver final : public HotItemsListObserver {
public:
    void HotItemRowsChanged() override { ++told; }
    std::atomic<int> told{0};
};

TEST(HotItemsListData, ObserverIsToldOncePerBatchOfChanges) {
    HotItemsListData list;
    CountingObserver observer;
    list.SetObserver(&observer);
    list.InsertRow(0, Row("a"));
    list.InsertRow(0, Row("b"));
    list.Sort(1, true);
    // Two inserts and a sort give one notification: after the first, the observer is not told
    // again until it has taken the changes.
    EXPECT_EQ(observer.told, 1);

    // Taking the changes ends the batch, so the next change is told again. The sort moved rows, so
    // the list hands over all of them instead of single inserts.
    const auto taken = list.TakeChanges();
    EXPECT_TRUE(taken.whole);
    EXPECT_EQ(taken.rows.size(), 2U);
    EXPECT_EQ(taken.sort.column, 1);
    list.Empty();
    EXPECT_EQ(observer.told, 2);
    // Rows taken before the empty stay readable; the empty is counted.
    EXPECT_EQ(taken.rows[0]->columns[1], "a");
    EXPECT_EQ(list.TakeChanges().emptied, taken.emptied + 1);
    EXPECT_EQ(list.RowCount(), 0U);

    // The changes were just taken, so this insert opens a new batch and would be told as the third
    // if the observer were still set.
    list.SetObserver(nullptr);
    list.InsertRow(0, Row("c"));
    EXPECT_EQ(observer.told, 2);
}

// The observer's changes, applied as it is told to apply them, give the list's rows: inserts
// replayed one after the other, or every row when the order changed as a whole.
TEST(HotItemsListData, TakenChangesGiveTheRowsAsTheyAre) {
    HotItemsListData list;
    CountingObserver observer;
    list.SetObserver(&observer);
    std::mt19937 random(3);
    // A copy of the list built from nothing but the taken changes.
    std::vector<SharedHotItemRow> seen;
    // Calls TakeChanges until it reports nothing more. `most` limits one call, so with 7 a round's
    // inserts can arrive in many parts, which must still add up to the same rows.
    const auto take = [&](std::size_t most) {
        for (bool more = true; more;) {
            HotItemsListData::Changes changes = list.TakeChanges(most);
            more = changes.more;
            if (changes.whole) {
                EXPECT_TRUE(changes.inserts.empty());
                // The full set replaces the copy and already contains the batch's inserts, so none
                // are replayed on top of it.
                seen = changes.rows;
                continue;
            }
            for (const auto& insert : changes.inserts) {
                // A position counts the inserts before it, so they have to be applied in the order
                // given. A failed assertion here leaves only the lambda, not the test.
                ASSERT_LE(insert.position, static_cast<long>(seen.size()));
                seen.insert(seen.begin() + insert.position, insert.row);
            }
        }
    };
    int made = 0;
    for (int round = 0; round < 12; ++round) {
        // Past the rows there are now and then: those rounds hand every row over.
        const int inserts = round % 4 == 3 ? 6000 : 300;
        for (int i = 0; i < inserts; ++i, ++made) {
            const long size = static_cast<long>(list.RowCount());
            // The range reaches two places past either end, so the changes must carry the clamped
            // position and not the one asked for. Minutes repeat after 60 rows, which gives the
            // sort in round 5 many equal keys.
            list.InsertRow(std::uniform_int_distribution<long>(-2, size + 2)(random),
                           Row(std::to_string(made), std::to_string(made % 60) + "m"));
        }
        if (round == 5) {
            list.Sort(0, true);
            // This insert follows the sort in the same batch, so the rows handed over must have it
            // on top of the sorted order.
            list.InsertRow(0, Row("after the sort"));
        }
        take(round % 2 == 0 ? 7 : SIZE_MAX);
        ASSERT_EQ(seen, list.Rows()) << round;
    }
}

// A sort copies the rows and orders them without the lock: inserts made meanwhile land on the
// sorted rows, none is lost, and the rows there were stay in the sort's order among themselves.
TEST(HotItemsListData, InsertsDuringASortLandOnTheSortedRows) {
    HotItemsListData list;
    constexpr int kRows = 40000;
    for (int i = 0; i < kRows; ++i) {
        // Prices run from $0 to $976 and repeat about 41 times each, so the sort meets many ties.
        list.InsertRow(i, Row("old " + std::to_string(i), "1m", "$" + std::to_string(i % 977)));
    }
    std::atomic<bool> sorted{false};
    int added = 0;
    std::thread inserter([&] {
        // Until the sort is done, and some after.
        for (int after = 0; after < 100; ++added) {
            // A third of the rows go to the top and the rest to position `added`, which is within
            // the list since it starts with 40000 rows.
            list.InsertRow(added % 3 == 0 ? 0 : added, Row("new " + std::to_string(added)));
            after += sorted.load() ? 1 : 0;
        }
    });
    list.Sort(2, false);
    sorted = true;
    // The join must come before `added` is read: it is a plain int written by the other thread.
    inserter.join();

    const auto rows = list.Rows();
    ASSERT_EQ(rows.size(), std::size_t(kRows + added));
    std::vector<std::string> titles;
    std::vector<std::string> oldPrices;
    for (const SharedHotItemRow& row : rows) {
        titles.push_back(row->columns[1]);
        // rfind from position 0 tests for a prefix. The new rows were placed by position and not
        // by price, so they are left out of the order check.
        if (row->columns[1].rfind("old ", 0) == 0) {
            oldPrices.push_back(row->columns[2]);
        }
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end());
    ASSERT_EQ(oldPrices.size(), std::size_t{kRows});
    for (std::size_t i = 1; i < oldPrices.size(); ++i) {
        // In a descending sort a price compares greater than or equal to the one after it; equal
        // prices give 0 and pass.
        ASSERT_GE(CompareColumnTexts(ColumnKind::Price, oldPrices[i - 1], oldPrices[i]), 0) << i;
    }
    EXPECT_EQ(list.Sorting().column, 2);
}

// The export takes the time left text, unchanged, as dateEnded, and the address is the one Row
// built from the title.
TEST(HotItemsListData, ExportRowsFollowTheResultsLayout) {
    HotItemsListData list;
    list.InsertRow(0, Row("Lamp", "2d 10h", "$5.00", "3"));
    const auto rows = HotItemExportRows(list.Rows());
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].dateEnded, "2d 10h");
    EXPECT_EQ(rows[0].bids, "3");
    EXPECT_EQ(rows[0].price, "$5.00");
    EXPECT_EQ(rows[0].title, "Lamp");
    EXPECT_EQ(rows[0].itemAddress, "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=Lamp");
}

} // namespace
} // namespace bidmoor
