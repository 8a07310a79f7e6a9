/*
 * Checks which listings a search keeps and how the text of a listing is read as numbers. A table
 * of cases gives KeepListing a hand-made row and a set of criteria and compares its answer with
 * the expected one. The later tests call the readers of bids, price and days directly, so a wrong
 * decision in the table can be traced to the value behind it. The last test checks that a listing
 * turned into a row of the results list keeps its texts, address and index.
 */
#include "listings/hot_item_criteria.h"
#include "listings/hot_item_row.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <string>

namespace bidmoor {
namespace {

// The address is always filled in, because a listing with an empty one is dropped before its other
// values could matter to a case.
ListingRow Row(std::string title, std::string bids, std::string price, std::string time) {
    ListingRow row;
    row.title = std::move(title);
    row.itemUrl = "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&category=1&item=5";
    row.bids = std::move(bids);
    row.price = std::move(price);
    row.timeLeft = std::move(time);
    return row;
}

// A criterion left at its defaults sets no limit. It does not rescue a price that cannot be read:
// "C $12.00" is dropped even when all three criteria are this one.
const Criterion kAny{};
// The bound itself does not pass: Greater(5) drops 5 bids and keeps 6.
Criterion Greater(long long v) {
    return {Criterion::Mode::Greater, v};
}
// Also strict, so Less(1) keeps only values below one, such as the nought read from "-" bids or
// from a time without days.
Criterion Less(long long v) {
    return {Criterion::Mode::Less, v};
}
// Both ends belong to the range: Range(5, 10) keeps 5 and 10 and drops 11, and Range(12, 12) keeps
// exactly 12. The ends are not put in order, so Range(5, -1) keeps nothing, not even 7.
Criterion Range(long long a, long long b) {
    return {Criterion::Mode::Range, a, b};
}

struct KeepCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    ListingRow row;
    // Filled by position: the keywords, then the criteria for bids, price and days left. Swapping
    // two criteria would still compile.
    HotItemCriteria criteria;
    // An empty address, title, price or time drops the row whatever the criteria are, while empty
    // bids do not, since they read as nought.
    bool kept;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of KeepCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class Keeping : public ::testing::TestWithParam<KeepCase> {};

// Keywords are phrases split at commas, and one found anywhere in the title is enough, in any
// case: "boot" matches "Bootleg record". An empty phrase matches every title, so "boot," keeps
// "Leather Belt", and so do two blanks in a row inside a phrase.
TEST_P(Keeping, KeepsWhatPassesEveryRule) {
    EXPECT_EQ(KeepListing(GetParam().row, GetParam().criteria), GetParam().kept);
}

const ListingRow kLamp = Row("Vintage Red Lamp", "6", "$12.99", "2d 10h");

// Accented letters and the pound sign are single bytes written as hex escapes. The pound prices
// are split into two literals because the escape would otherwise take the digits after it as its
// own. The accented case expects byte C9 in the title to match E9 in the keyword, so ignoring case
// goes beyond the ASCII letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keeping,
    ::testing::Values(
        KeepCase{"EmptyKeywordsKeepEverything", kLamp, {"", kAny, kAny, kAny}, true},
        KeepCase{"KeywordInAnyCase",
                 Row("red shoes for sale", "1", "$1", "1d"),
                 {"Red Shoes, boot", kAny, kAny, kAny},
                 true},
        KeepCase{"SecondPhrase",
                 Row("Leather BOOTS", "1", "$1", "1d"),
                 {"red shoes, boot", kAny, kAny, kAny},
                 true},
        KeepCase{"NoKeywordInTitle",
                 Row("Leather Belt", "1", "$1", "1d"),
                 {"red shoes, boot", kAny, kAny, kAny},
                 false},
        KeepCase{"WordInsideAWord",
                 Row("Bootleg record", "1", "$1", "1d"),
                 {"boot", kAny, kAny, kAny},
                 true},
        KeepCase{"EmptyPhraseKeepsAll",
                 Row("Leather Belt", "1", "$1", "1d"),
                 {"boot,", kAny, kAny, kAny},
                 true},
        KeepCase{"TwoBlanksKeepAll",
                 Row("Leather Belt", "1", "$1", "1d"),
                 {"red  shoes", kAny, kAny, kAny},
                 true},
        KeepCase{"AccentedKeyword",
                 Row("CAF\xC9 TABLE", "1", "$1", "1d"),
                 {"caf\xE9", kAny, kAny, kAny},
                 true},
        KeepCase{"EmptyItemUrlDropped",
                 [] {
                     ListingRow r = kLamp;
                     // Row cannot make a listing without an address, so this case clears it in a
                     // copy and leaves the shared lamp as it was.
                     r.itemUrl.clear();
                     return r;
                 }(),
                 {"", kAny, kAny, kAny},
                 false},
        KeepCase{"EmptyTitleDropped", Row("", "1", "$1", "1d"), {"", kAny, kAny, kAny}, false},
        KeepCase{"EmptyPriceDropped", Row("Lamp", "1", "", "1d"), {"", kAny, kAny, kAny}, false},
        KeepCase{"EmptyTimeDropped", Row("Lamp", "1", "$1", ""), {"", kAny, kAny, kAny}, false},
        KeepCase{"EmptyBidsKept", Row("Lamp", "", "$1", "1d"), {"", kAny, kAny, kAny}, true},
        KeepCase{"BidsGreaterThanFiveDropsFive",
                 Row("Lamp", "5", "$1", "1d"),
                 {"", Greater(5), kAny, kAny},
                 false},
        KeepCase{"BidsGreaterThanFiveKeepsSix",
                 Row("Lamp", "6", "$1", "1d"),
                 {"", Greater(5), kAny, kAny},
                 true},
        KeepCase{"BidsRangeKeepsItsLowEnd",
                 Row("Lamp", "5", "$1", "1d"),
                 {"", Range(5, 10), kAny, kAny},
                 true},
        KeepCase{"BidsRangeKeepsItsHighEnd",
                 Row("Lamp", "10", "$1", "1d"),
                 {"", Range(5, 10), kAny, kAny},
                 true},
        KeepCase{"BidsRangeDropsAbove",
                 Row("Lamp", "11", "$1", "1d"),
                 {"", Range(5, 10), kAny, kAny},
                 false},
        KeepCase{"DashIsNoBid", Row("Lamp", "-", "$1", "1d"), {"", Less(1), kAny, kAny}, true},
        // "$1,234.50" is 1234 whole dollars.
        KeepCase{"ThousandsSeparatorAboveAThousand",
                 Row("Lamp", "0", "$1,234.50", "1d"),
                 {"", kAny, Greater(1000), kAny},
                 true},
        KeepCase{"ThousandsSeparatorWholeUnits",
                 Row("Lamp", "0", "$1,234.50", "1d"),
                 {"", kAny, Range(1234, 1234), kAny},
                 true},
        KeepCase{"PoundsReadAsWholeUnits",
                 Row("Lamp", "0",
                     "\xA3"
                     "12.99",
                     "1d"),
                 {"", kAny, Range(12, 12), kAny},
                 true},
        KeepCase{"PoundsNotAboveTwelve",
                 Row("Lamp", "0",
                     "\xA3"
                     "12.99",
                     "1d"),
                 {"", kAny, Greater(12), kAny},
                 false},
        KeepCase{"CurrencyWordRemoved",
                 Row("Lamp", "0", "GBP8.50", "1d"),
                 {"", kAny, Range(8, 8), kAny},
                 true},
        KeepCase{"AnotherCurrencyLeavesABlank",
                 Row("Lamp", "0", "C $12.00", "1d"),
                 {"", kAny, kAny, kAny},
                 false},
        KeepCase{"LessThanOneMinuteIsNoDay",
                 Row("Lamp", "0", "$1", "1m"),
                 {"", kAny, kAny, Less(1)},
                 true},
        KeepCase{
            "DaysBeforeTheD", Row("Lamp", "0", "$1", "3d 04h"), {"", kAny, kAny, Greater(2)}, true},
        KeepCase{
            "HoursOnlyIsNoDay", Row("Lamp", "0", "$1", "5h 10m"), {"", kAny, kAny, Less(1)}, true},
        KeepCase{"AllThreeCriteria",
                 Row("Lamp", "0", "$15", "2d 10h"),
                 {"", kAny, Less(20), Range(1, 3)},
                 true},
        KeepCase{"OneOfThreeFails",
                 Row("Lamp", "0", "$25", "2d 10h"),
                 {"", kAny, Less(20), Range(1, 3)},
                 false},
        // Nothing lies between 5 and -1.
        KeepCase{"HalfARangeKeepsNothing",
                 Row("Lamp", "7", "$1", "1d"),
                 {"", Range(5, -1), kAny, kAny},
                 false}),
    [](const ::testing::TestParamInfo<KeepCase>& info) { return std::string(info.param.name); });

TEST(ItemValues, ReadAsTheRulesSay) {
    EXPECT_EQ(BidCount("12"), 12);
    EXPECT_EQ(BidCount("-"), 0);
    // Reading stops at the first character that is not a digit, so words after the number do no
    // harm.
    EXPECT_EQ(BidCount("3 bids"), 3);
    EXPECT_EQ(BidCount(""), 0);
    // The comma and the currency mark are taken out first and the cents are cut off, not rounded:
    // "$1,234.50" gives 1234.
    EXPECT_EQ(PriceValue("$1,234.50"), 1234);
    EXPECT_EQ(PriceValue("AU $20.00"), std::nullopt); // "AU " leaves a blank
    EXPECT_EQ(PriceValue("AU$20.00"), 20);
    EXPECT_EQ(PriceValue("EUR5"), 5);
    // Text without a number is nought and not nullopt. The difference matters to the filter, which
    // can keep a price of nought but drops one that has no value.
    EXPECT_EQ(PriceValue("n/a"), 0);
    EXPECT_EQ(DaysLeft("3d 04h"), 3);
    // The number counts as days only when a "d" follows it, so the 5 of "5h 10m" is not taken for
    // days.
    EXPECT_EQ(DaysLeft("5h 10m"), 0);
    EXPECT_EQ(DaysLeft("10d"), 10);
}

TEST(HotItemRow, ShowsTimeTitlePriceAndBids) {
    ListingRow listing = kLamp;
    // An index other than the default shows that it is carried over and not set anew.
    listing.rowIndex = 4;
    const HotItemRow row = MakeHotItemRow(listing);
    // The texts are copied unchanged, in the order of the list's columns and not in that of the
    // listing's fields.
    EXPECT_EQ(row.columns,
              (std::array<std::string, 4>{"2d 10h", "Vintage Red Lamp", "$12.99", "6"}));
    EXPECT_EQ(row.listing.itemUrl, kLamp.itemUrl);
    EXPECT_EQ(row.listing.rowIndex, 4);
    EXPECT_STREQ(kHotItemsColumns[0].header, "Time Left");
    EXPECT_EQ(kHotItemsColumns[1].width, 500);
}

} // namespace
} // namespace bidmoor
