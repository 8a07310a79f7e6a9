/*
 * Checks the watch list without any window: adding, deleting, writing a status and sorting, and
 * what an update in progress forbids. AddWatchItem and DeleteWatchItem wrap the list and turn some
 * refusals into messages, which a recorder collects, while the list's own methods are called
 * directly where no message matters. BeginUpdate hands out the item numbers and locks adding and
 * deleting until EndUpdate; sorting and writing stay allowed between the two, so a status has to
 * find its row by item number and not by position. The sort rules are a table of cases run through
 * one parameterized test.
 */
#include "watch/watch_list.h"

#include "support/recording_messages.h"
#include "support/watch_print.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

using test::RecordingMessages;

// Top row first, so a comparison checks the order of the rows as well as which items are there.
std::vector<std::string> Numbers(const WatchList& list) {
    std::vector<std::string> numbers;
    for (const WatchRow& row : list.Rows()) {
        numbers.push_back(row.itemNumber);
    }
    return numbers;
}

// Also checks the title they all share. That check does not stop the test, and it prints the
// message's text on failure to show which one was wrong.
std::vector<std::string> Texts(const std::vector<Message>& messages) {
    std::vector<std::string> texts;
    for (const Message& m : messages) {
        EXPECT_EQ(m.title, "Bidmoor Error !") << m.text;
        texts.push_back(m.text);
    }
    return texts;
}

TEST(WatchListAdd, InsertsAtTheTopWithEmptyStatus) {
    WatchList list;
    RecordingMessages messages;
    EXPECT_EQ(AddWatchItem(list, "111", messages), WatchList::AddResult::Added);
    EXPECT_EQ(AddWatchItem(list, "222", messages), WatchList::AddResult::Added);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"222", "111"}));
    EXPECT_EQ(list.RowAt(0)->status, WatchStatus{});
    EXPECT_TRUE(messages.shown().empty());
}

TEST(WatchListAdd, RefusesEmptyAndDuplicateNumbers) {
    WatchList list;
    RecordingMessages messages;
    AddWatchItem(list, "123", messages);
    // The list itself accepts letters; it is the dialog's edit that lets only digits through.
    AddWatchItem(list, "abc9", messages);
    EXPECT_EQ(AddWatchItem(list, "", messages), WatchList::AddResult::Empty);
    EXPECT_EQ(AddWatchItem(list, "123", messages), WatchList::AddResult::AlreadyWatched);
    // Compared without regard to case.
    EXPECT_EQ(AddWatchItem(list, "ABC9", messages), WatchList::AddResult::AlreadyWatched);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"abc9", "123"}));
    // The empty number is refused without a message.
    EXPECT_EQ(Texts(messages.shown()),
              (std::vector<std::string>{kAlreadyWatchedText, kAlreadyWatchedText}));
}

TEST(WatchListUpdating, RefusesAddAndDeleteButNotSortOrWrite) {
    WatchList list;
    RecordingMessages messages;
    AddWatchItem(list, "1", messages);
    AddWatchItem(list, "2", messages);
    const auto items = list.BeginUpdate();
    // The result is empty when an update is already running, so it is tested before it is
    // dereferenced below.
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(list.Updating());
    // A second update does not start while one runs.
    EXPECT_FALSE(list.BeginUpdate());

    EXPECT_EQ(AddWatchItem(list, "3", messages), WatchList::AddResult::Updating);
    // Refused before the number is looked at: the updating message, not the duplicate one.
    EXPECT_EQ(AddWatchItem(list, "1", messages), WatchList::AddResult::Updating);
    // Row 0 exists and -1 does not, yet both give Updating: the update is checked before the row.
    EXPECT_EQ(DeleteWatchItem(list, 0, messages), WatchList::DeleteResult::Updating);
    EXPECT_EQ(DeleteWatchItem(list, -1, messages), WatchList::DeleteResult::Updating);
    // Turns the rows from "2", "1" into "1", "2" in the middle of the update, so the write that
    // follows must look up item "2" in its new place, row 1.
    list.Sort(WatchColumn::ItemNumber, true);
    EXPECT_TRUE(list.Write("2", {"$5", "1 ", "No"}));
    list.EndUpdate();

    EXPECT_FALSE(list.Updating());
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(list.RowAt(1)->status, (WatchStatus{"$5", "1 ", "No"}));
    // One message for each refused add or delete, in call order. The refused second BeginUpdate,
    // the sort and the write add none.
    EXPECT_EQ(
        Texts(messages.shown()),
        (std::vector<std::string>{kCannotAddWhileUpdatingText, kCannotAddWhileUpdatingText,
                                  kCannotDeleteWhileUpdatingText, kCannotDeleteWhileUpdatingText}));
}

TEST(WatchListDelete, RemovesTheRowAtTheMark) {
    WatchList list;
    RecordingMessages messages;
    for (const char* n : {"1", "2", "3"}) {
        AddWatchItem(list, n, messages);
    }
    // The rows are "3", "2", "1" from the top, so index 1 removes "2" and two rows are left.
    EXPECT_EQ(DeleteWatchItem(list, 1, messages), WatchList::DeleteResult::Deleted);
    EXPECT_EQ(DeleteWatchItem(list, -1, messages), WatchList::DeleteResult::NoRow);
    // With two rows left, 2 is the first index past the end. Like -1 it is refused without a
    // message.
    EXPECT_EQ(DeleteWatchItem(list, 2, messages), WatchList::DeleteResult::NoRow);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(messages.shown().empty());
}

TEST(WatchListWrite, FindsTheRowByItemNumber) {
    WatchList list;
    // Calls the list directly, as this test has no refusals to report.
    list.Add("10");
    list.Add("20");
    ASSERT_TRUE(list.BeginUpdate());
    // "20" is already on top, so the descending sort leaves the order as it was and "10" is
    // written in row 1.
    list.Sort(WatchColumn::ItemNumber, false);
    EXPECT_TRUE(list.Write("10", {"$1", "0 ", "No"}));
    // No row with that number (gone while the page was read): nothing is written.
    EXPECT_FALSE(list.Write("30", {"$3", "3 ", "Yes"}));
    list.EndUpdate();
    const auto rows = list.Rows();
    // Stops the test if the count is wrong, since the lines below index both rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].itemNumber, "20");
    EXPECT_EQ(rows[0].status, WatchStatus{});
    EXPECT_EQ(rows[1].itemNumber, "10");
    EXPECT_EQ(rows[1].status, (WatchStatus{"$1", "0 ", "No"}));
}

// One table entry: the texts to put in a column and the order expected after sorting by it. For
// the item number column the texts must be distinct and not empty, because they are added as the
// numbers themselves.
struct SortCase {
    const char* name;
    WatchColumn column;
    bool ascending;
    std::vector<std::string> texts; // the column's texts, top row first
    std::vector<std::string> sorted;
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails, so it has
// to stay in the same namespace as SortCase.
void PrintTo(const SortCase& c, std::ostream* out) {
    *out << c.name;
}

class WatchListSort : public testing::TestWithParam<SortCase> {};

// The rows carry the case's texts in the sorted column; the item numbers keep them apart.
TEST_P(WatchListSort, OrdersTheColumn) {
    const SortCase& c = GetParam();
    WatchList list;
    // Add inserts at the top, so the texts go in from last to first and end up in the table's
    // order. The index is tested before it is lowered: four texts give 3, 2, 1, 0, and an empty
    // table skips the loop without the unsigned index wrapping round.
    for (std::size_t i = c.texts.size(); i-- > 0;) {
        // For the other columns the position serves as the item number, so rows with equal texts,
        // such as two "-", are not refused as duplicates.
        const std::string number =
            c.column == WatchColumn::ItemNumber ? c.texts[i] : std::to_string(i);
        ASSERT_EQ(list.Add(number), WatchList::AddResult::Added);
        if (c.column != WatchColumn::ItemNumber) {
            // The conditional below picks one of the three fields as the target of the assignment;
            // the other two stay empty.
            WatchStatus status;
            (c.column == WatchColumn::Price  ? status.price
             : c.column == WatchColumn::Bids ? status.bids
                                             : status.ended) = c.texts[i];
            // Each row gets an update of its own, ended at once, because the next Add would be
            // refused while one is running.
            ASSERT_TRUE(list.BeginUpdate());
            list.Write(number, status);
            list.EndUpdate();
        }
    }
    list.Sort(c.column, c.ascending);
    std::vector<std::string> sorted;
    for (const WatchRow& row : list.Rows()) {
        // Reads back the text the row holds, not the value it was compared by: a "-" sorted as 0
        // must still come out as "-".
        sorted.push_back(row.Text(c.column));
    }
    EXPECT_EQ(sorted, c.sorted);
}

// Rows that compare equal keep their earlier order: bids "-", "0 ", "-" all count as 0 and come
// out in that sequence. Prices are compared by their number alone, with no conversion between
// currencies, and the comma in "1,200.00" does not cut it short, so that price sorts after 12.50.
// Each case's name also becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, WatchListSort,
    testing::Values(SortCase{"ItemNumbersAsNumbers",
                             WatchColumn::ItemNumber,
                             true,
                             {"9", "100", "10", "2"},
                             {"2", "9", "10", "100"}},
                    SortCase{"ItemNumbersDescending",
                             WatchColumn::ItemNumber,
                             false,
                             {"9", "100", "10", "2"},
                             {"100", "10", "9", "2"}},
                    // "-" counts as 0 and keeps its place among the rows of 0 bids, before 1.
                    SortCase{"BidsDashWithZero",
                             WatchColumn::Bids,
                             true,
                             {"1 ", "-", "0 ", "12 ", "-", "3 "},
                             {"-", "0 ", "-", "1 ", "3 ", "12 "}},
                    // "Invalid" is removed: an empty text compares as text, before any number.
                    SortCase{"BidsInvalidFirst",
                             WatchColumn::Bids,
                             true,
                             {"2 ", "Invalid", "0 "},
                             {"Invalid", "0 ", "2 "}},
                    SortCase{"PricesWithoutCurrencyMarks",
                             WatchColumn::Price,
                             true,
                             {"US $12.50", "GBP 1,200.00", "$3.00", "C $7.00",
                              "\xA3"
                              "5.00",
                              "AU $9.99", "EUR 10.00"},
                             {"$3.00",
                              "\xA3"
                              "5.00",
                              "C $7.00", "AU $9.99", "EUR 10.00", "US $12.50", "GBP 1,200.00"}},
                    // "Buy It Now" and "Invalid" are removed and count as 0.
                    SortCase{"PricesBuyItNowAndInvalidAsZero",
                             WatchColumn::Price,
                             true,
                             {"$2.00", "Buy It Now", "$0.50", "Invalid"},
                             {"Buy It Now", "Invalid", "$0.50", "$2.00"}},
                    SortCase{"PricesDescending",
                             WatchColumn::Price,
                             false,
                             {"$2.00", "Buy It Now", "$10.00"},
                             {"$10.00", "$2.00", "Buy It Now"}},
                    SortCase{"EndedAsText",
                             WatchColumn::Ended,
                             true,
                             {"Yes", "No", "", "Invalid", "No"},
                             {"", "Invalid", "No", "No", "Yes"}},
                    SortCase{"EndedDescending",
                             WatchColumn::Ended,
                             false,
                             {"No", "Yes", "No"},
                             {"Yes", "No", "No"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
