// A hot item query and its record in a query file: what a record means as a query, and the
// records the program writes, which come back byte for byte through the query.

#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using Mode = Criterion::Mode;
using Group = QueryFileRecord::Group;

// Starts from a default record and applies `change`, so a case can build its record inside one
// expression, as the lists of cases below need. It goes through the setters, so it reaches just
// the states they allow.
QueryFileRecord Record(const std::function<void(QueryFileRecord&)>& change) {
    QueryFileRecord record;
    change(record);
    return record;
}

// A record whose bid group holds `group` as it stands, as a file may hold it, which the setters
// cannot make: the group's fields written into the bytes of a record with no keywords.
QueryFileRecord WithBidGroup(const Group& group) {
    // The starting bytes must come from a record with no categories and no keywords. Both take a
    // varying number of bytes, so the fixed offsets below hold only while both are empty.
    std::string bytes = WriteQueryFileBytes(QueryFileRecord{});
    // Stores a value in four bytes, lowest byte first: 5 becomes 05 00 00 00 and -1 becomes FF FF
    // FF FF. The flags are bool and widen to 0 or 1, so they fill four bytes too.
    const auto put = [&bytes](std::size_t at, std::int32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    // The class tag and name, the category count, then the bid group's filter flag; its choices
    // after the other filters, the site and the empty keywords; its values after all choices.
    put(21, group.filterOn);
    // The bid filter flag ends at 25, which leaves 13 bytes for the other filters, the site and
    // the empty keywords. The three choices then follow each other, four bytes apart.
    put(38, group.greaterChosen);
    put(42, group.lessChosen);
    put(46, group.rangeChosen);
    // The bid choices end at 50. The 24 bytes up to here are the three choices of each of the
    // price and days groups.
    put(74, group.greaterValue);
    put(78, group.lessValue);
    put(82, group.from);
    put(86, group.to);
    // Reading the bytes back checks the offsets: if the layout moved, the group would not come
    // back as it was given. These are EXPECT checks because ASSERT cannot be used in a function
    // that returns a value, and value_or keeps an unreadable record from being dereferenced.
    const std::optional<QueryFileRecord> read = ReadQueryFileBytes(bytes);
    EXPECT_TRUE(read.has_value());
    EXPECT_EQ(read.value_or(QueryFileRecord{}).bids(), group);
    return read.value_or(QueryFileRecord{});
}

// ---- Records the program writes come back whole ------------------------------------------

struct RecordCase {
    const char* name;
    // Held by value, so it is built before any test runs. That is fine for records made by setters
    // alone, which check nothing while they are built.
    QueryFileRecord record;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of RecordCase. A
// failure then shows the case's name and not its raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

// Takes each record to a query and back. A field that either direction drops or changes makes the
// two records differ.
TEST_P(RecordRoundTrip, ThroughTheQueryGivesTheSameRecordAndBytes) {
    const QueryFileRecord& record = GetParam().record;
    const QueryFileRecord again = ToRecord(FromRecord(record));
    EXPECT_EQ(again, record);
    // The bytes are what a file holds, so they are compared as well and not left to the record's
    // own equality.
    EXPECT_EQ(WriteQueryFileBytes(again), WriteQueryFileBytes(record));
    // And the query made from the record again is the same query.
    EXPECT_EQ(FromRecord(again), FromRecord(record));
}

// A record belongs here only if a query can express all of it. One with a choice left in a group
// whose filter is off reads as no criterion and would come back as an empty group. The limits 0,
// INT_MIN and INT_MAX are ordinary values and must survive; -1 is the one that stands for no
// value.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordRoundTrip,
    ::testing::Values(
        RecordCase{"Empty", QueryFileRecord{}},
        RecordCase{"UsaWithCategoriesKeywordsAndDepth", Record([](QueryFileRecord& r) {
                       r.SetSite(QueryFileRecord::kSiteUSA);
                       // Names and a path stand side by side in one list, and a name may hold "&";
                       // each must come back as the same text in the same order.
                       r.SetCategories({"Books", "Music & Film", "/antiques_W0QQ"});
                       // The literal is split because a \x escape takes in every hex digit after
                       // it: "\xA35" would be one escape too large for a char. The byte above 0x7F
                       // checks that keywords pass through unconverted.
                       r.SetKeywords("red shoes, \xA3"
                                     "5");
                       r.SetPageDepth(25);
                   })},
        RecordCase{"BidsGreater", Record([](QueryFileRecord& r) { r.SetBidsGreater(5); })},
        RecordCase{"BidsGreaterThanZero", Record([](QueryFileRecord& r) { r.SetBidsGreater(0); })},
        RecordCase{"BidsLess", Record([](QueryFileRecord& r) { r.SetBidsLess(20); })},
        RecordCase{"BidsRange", Record([](QueryFileRecord& r) { r.SetBidsRange(2, 9); })},
        RecordCase{"PriceGreaterNegative",
                   Record([](QueryFileRecord& r) { r.SetPriceGreater(INT_MIN); })},
        RecordCase{"PriceLess", Record([](QueryFileRecord& r) { r.SetPriceLess(300); })},
        RecordCase{"PriceRangeToTheTop",
                   Record([](QueryFileRecord& r) { r.SetPriceRange(0, INT_MAX); })},
        RecordCase{"DaysMore", Record([](QueryFileRecord& r) { r.SetDaysMore(2); })},
        RecordCase{"DaysLess", Record([](QueryFileRecord& r) { r.SetDaysLess(1); })},
        RecordCase{"DaysRange", Record([](QueryFileRecord& r) { r.SetDaysRange(0, 12); })},
        RecordCase{"EveryGroupOn", Record([](QueryFileRecord& r) {
                       // The three groups have different modes and values, so a mix-up between
                       // groups cannot go unnoticed.
                       r.SetBidsLess(9);
                       r.SetPriceRange(10, 80);
                       r.SetDaysMore(3);
                   })},
        // Groups whose filter is off beside one that is on.
        RecordCase{"OnlyPriceOn", Record([](QueryFileRecord& r) { r.SetPriceGreater(100); })},
        RecordCase{"OnlyDaysOn", Record([](QueryFileRecord& r) { r.SetDaysRange(1, 5); })},
        RecordCase{"SortByDateEnded",
                   Record([](QueryFileRecord& r) { r.SetSortByDateEnded(true); })},
        RecordCase{"SortByItemTitle",
                   Record([](QueryFileRecord& r) { r.SetSortByItemTitle(true); })},
        RecordCase{"SortByPrice", Record([](QueryFileRecord& r) { r.SetSortByPrice(true); })},
        RecordCase{"SortByBids", Record([](QueryFileRecord& r) { r.SetSortByBids(true); })},
        RecordCase{"SortByPriceDescending", Record([](QueryFileRecord& r) {
                       r.SetSortByPrice(true);
                       // The direction is kept apart from the sort flag. The next case turns
                       // ascending off with no sort chosen, and that must come back too.
                       r.SetAscending(false);
                   })},
        RecordCase{"NoSortDescending", Record([](QueryFileRecord& r) { r.SetAscending(false); })},
        RecordCase{"TypoHunter", Record([](QueryFileRecord& r) { r.SetTypoHunter(true); })},
        RecordCase{"EveryField", Record([](QueryFileRecord& r) {
                       r.SetSite(QueryFileRecord::kSiteUK);
                       r.SetCategories({"Antiques & Art", "Motors"});
                       r.SetKeywords("brass lamp");
                       r.SetPageDepth(10000);
                       r.SetBidsRange(1, 500);
                       r.SetDaysLess(12);
                       r.SetSortByBids(true);
                       r.SetAscending(false);
                       r.SetTypoHunter(true);
                   })}),
    [](const auto& info) { return std::string(info.param.name); });

// Ties the two sets of defaults together. If one side gains a field or changes a default, the
// other must follow, or an untouched query would no longer be saved as an untouched record.
TEST(QueryRecord, TheDefaultQueryIsTheDefaultRecord) {
    EXPECT_EQ(ToRecord(HotItemQuery{}), QueryFileRecord{});
    EXPECT_EQ(FromRecord(QueryFileRecord{}), HotItemQuery{});
}

// ---- What a record means as a query -------------------------------------------------------

struct MeaningCase {
    const char* name;
    // A function and not a record, so that the record is built inside the test and the checks in
    // WithBidGroup are reported against the case that uses them.
    std::function<QueryFileRecord()> record;
    // An empty `{}` here is a criterion with no mode set, which matches anything.
    Criterion bids;
};

void PrintTo(const MeaningCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordCriterion : public ::testing::TestWithParam<MeaningCase> {};

// Modes are tried in the order greater, less, range, and one whose value is -1 is passed over. A
// range is passed over only when both ends are -1: from -1 to 2 still gives a range.
TEST_P(RecordCriterion, IsTheFirstChosenModeOfAGroupThatIsOn) {
    EXPECT_EQ(FromRecord(GetParam().record()).criteria.bids, GetParam().bids);
}

// Takes its own copy, so a case can name just the fields it cares about and have the filter turned
// on around them.
Group On(Group group) {
    group.filterOn = true;
    return group;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, RecordCriterion,
    ::testing::Values(
        MeaningCase{"NoneChosen", [] { return QueryFileRecord{}; }, {}},
        MeaningCase{"GreaterThanZero",
                    [] { return Record([](QueryFileRecord& r) { r.SetBidsGreater(0); }); },
                    {Mode::Greater, 0}},
        MeaningCase{"GreaterBeforeLessAndRange",
                    [] {
                        return Record([](QueryFileRecord& r) {
                            // A later setter does not undo an earlier choice, so after these calls
                            // all three modes are chosen at once. The order of the modes decides,
                            // and the result is greater than 3 and not the range set last.
                            r.SetBidsGreater(3);
                            r.SetBidsLess(4);
                            r.SetBidsRange(1, 2);
                        });
                    },
                    {Mode::Greater, 3}},
        MeaningCase{"LessBeforeRange",
                    [] {
                        return Record([](QueryFileRecord& r) {
                            r.SetBidsLess(4);
                            r.SetBidsRange(1, 2);
                        });
                    },
                    {Mode::Less, 4}},
        MeaningCase{"FilterOffIgnoresWhatIsChosen",
                    [] { return WithBidGroup({.greaterChosen = true, .greaterValue = 5}); },
                    {}},
        MeaningCase{"FilterOnWithNothingChosen",
                    [] {
                        // The filter is on and every value is filled in, yet no mode is chosen.
                        // Values alone do not make a criterion.
                        return WithBidGroup(
                            On({.greaterValue = 5, .lessValue = 6, .from = 1, .to = 2}));
                    },
                    {}},
        MeaningCase{
            "ValuesOfModesNotChosenAreIgnored",
            [] {
                // Only the 6 belongs to the chosen mode; 5, 1 and 2 must not leak into the result.
                return WithBidGroup(On(
                    {.lessChosen = true, .greaterValue = 5, .lessValue = 6, .from = 1, .to = 2}));
            },
            {Mode::Less, 6}},
        MeaningCase{"AChosenMinusOneGivesWayToTheNextMode",
                    [] {
                        // greaterValue is left at its default of -1, so the greater mode is chosen
                        // but has no value. The search goes on to less, which gives 6.
                        return WithBidGroup(
                            On({.greaterChosen = true, .lessChosen = true, .lessValue = 6}));
                    },
                    {Mode::Less, 6}},
        MeaningCase{"ARangeWithOneEndCounts",
                    [] { return WithBidGroup(On({.rangeChosen = true, .to = 2})); },
                    {Mode::Range, -1, 2}},
        MeaningCase{"ARangeWithBothEndsMinusOneDoesNot",
                    [] { return WithBidGroup(On({.rangeChosen = true})); },
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryRecord, GroupsCountOnlyWhileTheirFilterIsOn) {
    QueryFileRecord settings;
    // The outer spaces are gone from the query's keywords, while the space between the words
    // stays.
    settings.SetKeywords("  red shoes ");
    settings.SetBidsGreater(5);
    settings.SetPriceRange(10, 20);
    settings.SetDaysLess(-1); // changes nothing: days stays any
    const HotItemQuery query = FromRecord(settings);
    EXPECT_EQ(query.criteria.keywords, "red shoes");
    // A single-value mode keeps its number in `first`; a range uses `first` and `second` for its
    // two ends.
    EXPECT_EQ(query.criteria.bids.mode, Criterion::Mode::Greater);
    EXPECT_EQ(query.criteria.bids.first, 5);
    EXPECT_EQ(query.criteria.price.mode, Criterion::Mode::Range);
    EXPECT_EQ(query.criteria.price.first, 10);
    EXPECT_EQ(query.criteria.price.second, 20);
    EXPECT_EQ(query.criteria.days.mode, Criterion::Mode::Any);
}

TEST(QueryRecord, TheFirstSortFlagInTheOrderDateTitlePriceBidsWins) {
    // Sets all four flags on a fresh record for each call, so no flag carries over from the call
    // before.
    const auto sort = [](bool date, bool title, bool price, bool bids) {
        QueryFileRecord record;
        record.SetSortByDateEnded(date);
        record.SetSortByItemTitle(title);
        record.SetSortByPrice(price);
        record.SetSortByBids(bids);
        return FromRecord(record).sort;
    };
    // Each line drops the flag that won the line before, so each one fixes one place in the order.
    // With none left there is no sort.
    EXPECT_EQ(sort(true, true, true, true), ResultsSort::DateEnded);
    EXPECT_EQ(sort(false, true, true, true), ResultsSort::ItemTitle);
    EXPECT_EQ(sort(false, false, true, true), ResultsSort::Price);
    EXPECT_EQ(sort(false, false, false, true), ResultsSort::Bids);
    EXPECT_EQ(sort(false, false, false, false), ResultsSort::None);
}

TEST(QueryRecord, SitesAndCategoriesAsTheRecordNamesThem) {
    QueryFileRecord record;
    record.SetSite(QueryFileRecord::kSiteUSA);
    record.SetCategories({"Books", "/music_W0QQ"});
    EXPECT_EQ(FromRecord(record).site, SiteId::USA);
    EXPECT_EQ(FromRecord(record).categories, (std::vector<std::string>{"Books", "/music_W0QQ"}));
    // The same record is used again, so this also shows that a new site replaces the old one.
    record.SetSite(QueryFileRecord::kSiteUK);
    EXPECT_EQ(FromRecord(record).site, SiteId::UK);
    // Any other number is the UK site, as the query dialog shows it.
    record.SetSite(7);
    EXPECT_EQ(FromRecord(record).site, SiteId::UK);
}

TEST(QueryRecord, AValueOfMinusOneCannotBeStoredSoItsModeIsNotSet) {
    HotItemQuery query;
    query.criteria.bids = {Mode::Greater, -1};
    // One end of -1 is enough to drop the whole range here. This is stricter than reading, where a
    // stored range with one end still counts.
    query.criteria.price = {Mode::Range, 5, -1};
    query.criteria.days = {Mode::Less, -1};
    const QueryFileRecord record = ToRecord(query);
    // An empty group also has its filter off, so a mode that cannot be stored leaves no filter
    // turned on with nothing chosen.
    EXPECT_EQ(record.bids(), Group{});
    EXPECT_EQ(record.price(), Group{});
    EXPECT_EQ(record.days(), Group{});
}

} // namespace
} // namespace bidmoor
