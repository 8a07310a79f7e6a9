/*
 * Checks the row order of the listing tables at three levels: comparing two cell texts, sorting a
 * column into a list of row indices, and tracking which column and direction a click selects. A
 * parameterized table feeds CompareColumnTexts one pair at a time. The SortedRowOrder tests pass a
 * row count, a callback from row to text and a list's own rules, then compare the returned
 * indices. ParseSortDate is also tested directly, because the general rule depends on which texts
 * count as dates.
 */
#include "listings/row_compare.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

struct CompareCase {
    const char* name;
    ColumnKind kind;
    const char* a;
    const char* b;
    // Example: "2d 10h" against "10d 1h" under General is neither numbers nor dates, so bytes
    // decide and "2" after "1" gives 1. Read as time left, the same pair would be 208800 against
    // 867600 seconds and give -1.
    int order; // -1: a first in ascending order, 0: equal, 1: b first
    // Texts taken out before the comparison. The default is none, so only the watch list cases at
    // the end of the table pass a list.
    std::vector<std::string> removed = {};
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when it describes a
// parameter. Without it the struct would be shown as raw bytes.
void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << c.name;
}

class ColumnComparison : public ::testing::TestWithParam<CompareCase> {};

// The match is exact, so CompareColumnTexts has to return -1, 0 or 1, not just a number with the
// right sign.
TEST_P(ColumnComparison, OrdersAsItsColumnKindSays) {
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareColumnTexts(c.kind, c.a, c.b, c.removed), c.order) << c.a << " | " << c.b;
}

// In WatchBuyItNow, "Buy It Now $5.00" is left with 5.00, which is above 4.00, so the result is 1.
// In WatchInvalidIsEmpty nothing remains of "Invalid", so it equals the empty text.
const std::vector<std::string> kWatchRemoved = {"Buy It Now", "Invalid"};

// Every case is worked out from the column rules by hand, not taken from a run.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, ColumnComparison,
    ::testing::Values(
        // Time left in seconds: 93600 against 86340.
        CompareCase{"DayAfterHours", ColumnKind::TimeLeft, "1d 02h 00m", "23h 59m", 1},
        CompareCase{"HoursBeforeDay", ColumnKind::TimeLeft, "23h 59m", "1d 02h 00m", -1},
        CompareCase{"MinutesOnly", ColumnKind::TimeLeft, "1m", "59m", -1},
        CompareCase{"HoursAgainstMinutes", ColumnKind::TimeLeft, "1h 00m", "59m", 1},
        CompareCase{"ThreeParts", ColumnKind::TimeLeft, "2d 10h 5m", "2d 10h 4m", 1},
        CompareCase{"DaysOnly", ColumnKind::TimeLeft, "3d", "2d 23h 59m", 1},
        CompareCase{"EmptyIsZero", ColumnKind::TimeLeft, "", "1m", -1},
        CompareCase{"LowerCaseReadsTheSame", ColumnKind::TimeLeft, "1D 2H", "1d 2h", 0},
        // Prices: every mark and "," removed, then decimals.
        CompareCase{"DecimalNotBytes", ColumnKind::Price, "$9.50", "$10.00", -1},
        CompareCase{"UsAndCanadianPrefixes", ColumnKind::Price, "US $12.00", "C $12.00", 0},
        CompareCase{"PoundSign", ColumnKind::Price,
                    "\xA3"
                    "12.99",
                    "12.98", 1},
        CompareCase{"ThousandsSeparator", ColumnKind::Price, "$1,234.50", "$999.99", 1},
        CompareCase{"CurrencyWords", ColumnKind::Price, "GBP 5.00", "EUR 6.00", -1},
        CompareCase{"AustralianDollar", ColumnKind::Price, "AU $20", "$19.99", 1},
        CompareCase{"NoNumberIsZero", ColumnKind::Price, "n/a", "0", 0},
        // Bids: "-" is 0, then the general rule.
        CompareCase{"DashIsZero", ColumnKind::Bids, "-", "0", 0},
        CompareCase{"DashBeforeOne", ColumnKind::Bids, "-", "1", -1},
        CompareCase{"BidsAsNumbers", ColumnKind::Bids, "10", "9", 1},
        // The general rule: numbers, then dates, then bytes.
        CompareCase{"NumbersNotBytes", ColumnKind::General, "10", "9", 1},
        CompareCase{"PlusAnywhere", ColumnKind::General, "+5", "3", 1},
        CompareCase{"MinusFirst", ColumnKind::General, "-5", "3", -1},
        CompareCase{"LoneMinusIsText", ColumnKind::General, "-", "A", -1},
        CompareCase{"TrailingMinusIsText", ColumnKind::General, "5-", "40", 1},
        CompareCase{"PointMakesText", ColumnKind::General, "10.5", "9.5", -1},
        CompareCase{"NumberAgainstWordReadsZero", ColumnKind::General, "5", "ABC", 1},
        CompareCase{"WordAgainstNumberIsBytes", ColumnKind::General, "ABC", "5", 1},
        CompareCase{"EmptyFirstIsBytes", ColumnKind::General, "", "5", -1},
        CompareCase{"EmptySecondIsBytes", ColumnKind::General, "5", "", 1},
        CompareCase{"CaseIgnored", ColumnKind::General, "lamp", "LAMP", 0},
        CompareCase{"AccentsUpperCased", ColumnKind::General, "\xE9t\xE9", "\xC9T\xC9", 0},
        CompareCase{"BlanksTrimmed", ColumnKind::General, "  5 ", "5", 0},
        CompareCase{"TextByBytes", ColumnKind::General, "Antique", "antiques", -1},
        CompareCase{"HighBytesAfterAscii", ColumnKind::General, "\xA3", "Z", 1},
        CompareCase{"SlashDates", ColumnKind::General, "9/1/2005", "10/1/2005", -1},
        CompareCase{"YearWins", ColumnKind::General, "1/2/2005", "12/1/2004", 1},
        CompareCase{"MonthNames", ColumnKind::General, "Jan 2, 2005", "Feb 1, 2005", -1},
        CompareCase{"DayMonthYear", ColumnKind::General, "2 March 2005", "10 February 2005", 1},
        CompareCase{"IsoDates", ColumnKind::General, "2005-01-02", "2004-12-31", 1},
        CompareCase{"DateAndTime", ColumnKind::General, "1/2/2005 10:30 PM", "1/2/2005 9:00 PM", 1},
        CompareCase{"TimesOfDay", ColumnKind::General, "9:00 AM", "10:30", -1},
        CompareCase{"DateAgainstWordIsBytes", ColumnKind::General, "1/2/2005", "ZZZ", -1},
        CompareCase{"NoSuchDayIsBytes", ColumnKind::General, "2/30/2005", "10/1/2005", 1},
        CompareCase{"TimeLeftIsNoDate", ColumnKind::General, "2d 10h", "10d 1h", 1},
        // Decimals: the report's bids per occurrence, the watch list's item numbers.
        CompareCase{"Ratios", ColumnKind::Decimal, "3.00", "1.50", 1},
        CompareCase{"SameValue", ColumnKind::Decimal, "1.50", "1.5", 0},
        CompareCase{"LongItemNumbers", ColumnKind::Decimal, "7501234567", "999999999", 1},
        // The watch list's removed texts come off first.
        CompareCase{"WatchBuyItNow", ColumnKind::Price, "Buy It Now $5.00", "$4.00", 1,
                    kWatchRemoved},
        CompareCase{"WatchInvalidIsEmpty", ColumnKind::General, "Invalid", "", 0, kWatchRemoved},
        CompareCase{"WatchBidsDash", ColumnKind::Bids, "-", "0", 0, kWatchRemoved}),
    [](const ::testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(SortedRowOrder, SortsEachListByItsOwnColumnTable) {
    struct Case {
        const char* what;
        const ListSortRules& rules;
        // Index into the rules of that list. An index outside them, at either end, must give the
        // rows back in their given order instead of failing.
        int column;
        // Descending is not the ascending result reversed. For "1.50", "3.00", "1.50" the equal
        // rows 0 and 2 keep their order, giving {1, 0, 2}; reversing the ascending {0, 2, 1} would
        // give {1, 2, 0}.
        bool ascending;
        std::vector<std::string> texts;
        // Original row indices from top to bottom, not the new position of each row.
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"hot items by time left",
         HotItemsSortRules(),
         0,
         true,
         {"1d 02h 00m", "23h 59m", "5m"},
         {2, 1, 0}},
        {"hot items by price, highest first",
         HotItemsSortRules(),
         2,
         false,
         {"$9.50", "$10.00",
          "\xA3"
          "3"},
         {1, 0, 2}},
        {"hot items by bids, equal rows keep their order",
         HotItemsSortRules(),
         3,
         true,
         {"2", "-", "0", "1"},
         {1, 2, 3, 0}},
        {"report by bids per occurrence, descending",
         QueryReportSortRules(),
         3,
         false,
         {"1.50", "3.00", "1.50"},
         {1, 0, 2}},
        {"watch list by item number", WatchListSortRules(), 0, true, {"20", "3", "100"}, {1, 0, 2}},
        {"column past the table keeps the order", HotItemsSortRules(), 4, true, {"b", "a"}, {0, 1}},
        {"negative column keeps the order", SearchTermsSortRules(), -1, true, {"b", "a"}, {0, 1}},
    };
    for (const Case& c : cases) {
        // The callback returns views into c.texts, so those strings must stay alive and unchanged
        // until the call returns.
        const auto order = SortedRowOrder(
            c.texts.size(), [&](std::size_t row) { return std::string_view(c.texts[row]); },
            c.rules, c.column, c.ascending);
        EXPECT_EQ(order, c.order) << c.what;
    }
}

// Two cases of the table above show the conflict: "5" against "ABC" reads the word as 0 and gives
// 1, while "ABC" against "5" goes by bytes and gives 1 as well. Handing such a comparison to
// std::sort is undefined behaviour and may read outside the range.
TEST(SortedRowOrder, MixedTextsStayWithinTheRows) {
    // Numbers, words and dates mixed: the comparison is no strict order, the sort must still end
    // with a permutation of the rows.
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i) {
        // 7919 % 5 is 4, so pick runs 0, 4, 3, 2, 1 and repeats, which gives 400 rows of each
        // kind. The largest product, 1999 * 7919 = 15830081, fits an int.
        const int pick = (i * 7919) % 5;
        // 1 + i % 12 keeps the month within 1 to 12, so these texts are real dates.
        texts.push_back(pick == 0   ? std::to_string(i % 97)
                        : pick == 1 ? "word" + std::to_string(i % 13)
                        : pick == 2 ? std::to_string(1 + i % 12) + "/1/2005"
                        : pick == 3 ? ""
                                    : "-");
    }
    for (const bool ascending : {true, false}) {
        auto order = SortedRowOrder(
            texts.size(), [&](std::size_t row) { return std::string_view(texts[row]); },
            SearchTermsSortRules(), 2, ascending);
        // Once sorted, a permutation of the rows reads 0, 1, 2 and so on, so a repeated index
        // shows as a mismatch.
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(order[i], i);
        }
    }
}

TEST(SortState, NewColumnAscendsAndTheSameColumnToggles) {
    SortState state;
    // -1 stands for no column chosen yet; SortedRowOrder leaves the rows alone for a negative
    // column.
    EXPECT_EQ(state.column, -1);
    state.Click(2);
    EXPECT_EQ(state.column, 2);
    EXPECT_TRUE(state.ascending);
    state.Click(2);
    EXPECT_FALSE(state.ascending);
    state.Click(2);
    EXPECT_TRUE(state.ascending);
    // This fourth click leaves column 2 descending, so the check after the next click would fail
    // if a new column inherited the direction.
    state.Click(2);
    state.Click(0); // another column after a descending one
    EXPECT_EQ(state.column, 0);
    EXPECT_TRUE(state.ascending);
}

TEST(ParseSortDate, AcceptsOnlyWholeDatesAndTimes) {
    std::int64_t ms = 0;
    for (const char* text :
         {"1/2/2005", "JAN 2, 2005", "JANUARY 2, 2005", "2 JAN 2005", "2-JAN-2005", "2005-01-02",
          "10:30", "10:30:15 PM", "1/2/2005 10:30", "2005-01-02T10:30:00"}) {
        EXPECT_TRUE(ParseSortDate(text, ms)) << text;
    }
    // "13/1/2005" fails because the month comes first. "1/2/2005X" and "LAMP 1/2/2005" fail
    // because the whole text must be a date, and refusing "2D 10H" keeps time-left texts out of
    // the date comparison.
    for (const char* text : {"", "5", "1/2", "13/1/2005", "1/2/2005X", "JANUARY", "MAY FLOWERS",
                             "2D 10H", "12.5", "25:00", "1/2/2005 25:00", "LAMP 1/2/2005"}) {
        EXPECT_FALSE(ParseSortDate(text, ms)) << text;
    }
}

} // namespace
} // namespace bidmoor
