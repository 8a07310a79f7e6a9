/*
 * Tests the state behind the query form by calling it as a window would: clicks and typed texts go
 * in, and selected radios, enabled edits and a query come out. ReadFields checks the numeric texts
 * in order and stores them as fields, while the criteria of a query are taken from the typed texts
 * themselves. Query gives the form's state, ToRecord and FromRecord convert it to and from the
 * saved form, and Load puts a query back into the controls. Page depth is typed before ReadFields
 * and looked at after it.
 */
#include "hotitems/query_file_record.h"
#include "hotitems/query_form.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using G = CriterionGroup;
using R = CriterionRadio;

// Two entries begin with Books, so that the tests can show which one a loaded name selects.
const std::vector<std::string> kUsa = {"Antiques", "Books", "Collectibles", "Books & Comics"};
const std::vector<std::string> kUk = {"Antiques & Art", "Baby", "Motors"};

// A fresh form in its opening state, with USA as the site. Tests also use it as the reference for
// what has not changed.
QueryForm Opened() {
    return QueryForm(kUsa, kUk);
}

// ---- Reading a numeric edit -------------------------------------------------------------

struct NumberCase {
    const char* name;
    const char* text;
    // Both bounds belong to the range: 10000 is read when the maximum is 10000.
    std::int32_t minimum;
    std::int32_t maximum;
    NumberReading reading;
    std::int32_t value; // what the field holds afterwards; it held 77 before
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeNumber : public ::testing::TestWithParam<NumberCase> {};

// The field starts at 77, a number no case has as its text, so 77 afterwards means that nothing
// was written to it.
TEST_P(WholeNumber, IsReadOrRefused) {
    const NumberCase& c = GetParam();
    std::int32_t value = 77;
    EXPECT_EQ(ReadWholeNumber(c.text, c.minimum, c.maximum, value), c.reading);
    EXPECT_EQ(value, c.value);
}

// There are three outcomes. A number within the bounds is read, one outside them is reported but
// still stored, and text that is not wholly a number leaves the field alone. 2147483648 counts as
// no number even with the widest bounds, because it does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeNumber,
    ::testing::Values(
        NumberCase{"Digits", "12", 0, 500, NumberReading::Read, 12},
        NumberCase{"BlanksAround", " \t7  ", 0, 500, NumberReading::Read, 7},
        NumberCase{"PlusSign", "+3", 0, 500, NumberReading::Read, 3},
        NumberCase{"LowestOfTheRange", "0", 0, 12, NumberReading::Read, 0},
        NumberCase{"HighestOfTheRange", "10000", 1, 10000, NumberReading::Read, 10000},
        // Outside the range the field still takes the number.
        NumberCase{"AboveTheRange", "501", 0, 500, NumberReading::OutOfRange, 501},
        NumberCase{"MinusOneBelowTheRange", "-1", 0, 500, NumberReading::OutOfRange, -1},
        NumberCase{"PageDepthZero", "0", 1, 10000, NumberReading::OutOfRange, 0},
        NumberCase{"LowestOf32Bits", "-2147483648", INT_MIN, INT_MAX, NumberReading::Read, INT_MIN},
        NumberCase{"HighestOf32Bits", "2147483647", 0, INT_MAX, NumberReading::Read, INT_MAX},
        // No number: the field keeps what it held.
        NumberCase{"Empty", "", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"OnlyBlanks", "   ", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"OnlyASign", "-", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"Letters", "ten", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"TrailingLetters", "5x", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"Fraction", "2.5", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"BlankInside", "1 2", 0, 500, NumberReading::NotANumber, 77},
        NumberCase{"Past32Bits", "2147483648", INT_MIN, INT_MAX, NumberReading::NotANumber, 77},
        NumberCase{"FarPast32Bits", "-99999999999999999999999", INT_MIN, INT_MAX,
                   NumberReading::NotANumber, 77}),
    [](const auto& info) { return std::string(info.param.name); });

// The message is put together from the group's name, the edit's label and the bounds. The bounds
// differ within a group: the greater edit for price goes down to the lowest 32-bit number, while
// the less edit starts at 0.
TEST(NumberMessage, NamesTheFieldAndItsRange) {
    EXPECT_EQ(NumberMessage(NumericField::PageDepth),
              "Page Depth: enter a whole number from 1 to 10000.");
    EXPECT_EQ(NumberMessage(NumericField::BidsTo),
              "Bid Count, to: enter a whole number from 0 to 500.");
    EXPECT_EQ(NumberMessage(NumericField::DaysMore),
              "Date Range, More than: enter a whole number from 0 to 12.");
    EXPECT_EQ(NumberMessage(NumericField::PriceGreater),
              "Price Range, Greater than: enter a whole number from -2147483648 to 2147483647.");
    EXPECT_EQ(NumberMessage(NumericField::PriceLess),
              "Price Range, Less than: enter a whole number from 0 to 2147483647.");
}

TEST(NumericFields, AreTheTemplatesEditsInTheirGroups) {
    const std::vector<int> ids = {1018, 1019, 1020, 1021, 1027, 1029, 1030,
                                  1031, 1049, 1050, 1051, 1052, 1060};
    // The enum values are used as indexes from 0, so the order of the enum has to follow the order
    // of this list. A new field needs its id here, or ids[i] would run past the end.
    for (int i = 0; i < kNumericFieldCount; ++i) {
        EXPECT_EQ(NumericFieldOf(static_cast<NumericField>(i)).controlId, ids[i]) << i;
    }
    // The second argument is the edit's place in its group: 0 greater, 1 less, 2 from and 3 to.
    // The same places index the texts and enabled arrays.
    EXPECT_EQ(CriterionField(G::Days, 1), NumericField::DaysLess);
    EXPECT_EQ(CriterionField(G::Price, 3), NumericField::PriceTo);
}

// One edit text and the number that a query takes from it, whether or not the strict reading would
// accept the text.
struct EditValueCase {
    const char* name;
    const char* text;
    std::int32_t value;
};

void PrintTo(const EditValueCase& c, std::ostream* os) {
    *os << c.name;
}

class HandedValue : public ::testing::TestWithParam<EditValueCase> {};

// This reading has no way to refuse: each text gives some number, so it can be used even after
// ReadFields has reported a field.
TEST_P(HandedValue, IsTheLeadingWholeNumber) {
    EXPECT_EQ(EditValue(GetParam().text), GetParam().value);
}

// Blanks and a sign may lead, and reading stops at the first character that is not a digit. So
// "12abc" gives 12 here, where ReadWholeNumber refuses "5x". Without digits the result is 0, and a
// number too large or too small becomes the nearest 32-bit limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandedValue,
    ::testing::Values(EditValueCase{"Digits", "42", 42}, EditValueCase{"LeadingBlanks", "  9", 9},
                      EditValueCase{"MinusOne", "-1", -1}, EditValueCase{"Plus", "+8", 8},
                      EditValueCase{"TrailingLetters", "12abc", 12},
                      EditValueCase{"NoDigits", "abc", 0}, EditValueCase{"Empty", "", 0},
                      EditValueCase{"TooLarge", "99999999999", INT_MAX},
                      EditValueCase{"TooSmall", "-99999999999", INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Opening and reading --------------------------------------------------------------

TEST(QueryFormOpening, ShowsTheFirstRadiosAndTheUsaCategories) {
    const QueryForm form = Opened();
    EXPECT_EQ(form.site(), SiteId::USA);
    EXPECT_EQ(form.categories(), kUsa);
    EXPECT_EQ(form.categorySelected(), std::vector<bool>(kUsa.size(), false));
    for (G g : {G::Bids, G::Days, G::Price}) {
        const QueryForm::Group& group = form.group(g);
        // A group has three radios but four edits, because the range radio owns both the from and
        // the to edit. That is why the two arrays differ in length.
        EXPECT_EQ(group.selected, (std::array<bool, 3>{true, false, false}));
        EXPECT_EQ(group.enabled, (std::array<bool, 4>{true, false, false, false}));
        EXPECT_EQ(group.texts, (std::array<std::string, 4>{"0", "0", "0", "0"}));
        EXPECT_FALSE(group.any);
        EXPECT_FALSE(group.remembered);
    }
    // The places are date ended, item title, price and bids, in that order.
    EXPECT_EQ(form.sortSelected(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(form.ascending());
    EXPECT_FALSE(form.typoHunter());
    EXPECT_EQ(form.keywords(), "");
    EXPECT_EQ(form.pageDepthText(), "1");
    EXPECT_EQ(form.FieldValue(NumericField::PageDepth), 1);
}

// The fields are read as bids, days, price and page depth. The bad days text ends the reading, so
// bids is already 4 while price and page depth keep their opening values of 0 and 1.
TEST(QueryFormReading, StopsAtTheFirstBadFieldAndLaterFieldsKeepTheirValues) {
    QueryForm form = Opened();
    form.SetCriterionText(G::Bids, 0, "4");
    form.SetCriterionText(G::Days, 0, "x");
    form.SetCriterionText(G::Price, 0, "30");
    form.SetPageDepthText("7");
    EXPECT_EQ(form.ReadFields(), NumericField::DaysMore);
    EXPECT_EQ(form.FieldValue(NumericField::BidsGreater), 4);
    EXPECT_EQ(form.FieldValue(NumericField::DaysMore), 0);
    EXPECT_EQ(form.FieldValue(NumericField::PriceGreater), 0);
    EXPECT_EQ(form.FieldValue(NumericField::PageDepth), 1);

    // With the bad text replaced, a second call starts from the beginning and reaches the end,
    // which it reports by returning no field.
    form.SetCriterionText(G::Days, 0, "2");
    EXPECT_EQ(form.ReadFields(), std::nullopt);
    EXPECT_EQ(form.FieldValue(NumericField::PriceGreater), 30);
    EXPECT_EQ(form.FieldValue(NumericField::PageDepth), 7);
}

// The return value is the sole sign that something is wrong: the 0 is stored before the field is
// reported, and the query carries it.
TEST(QueryFormReading, AnOutOfRangePageDepthIsStillTaken) {
    QueryForm form = Opened();
    form.SetPageDepthText("0");
    EXPECT_EQ(form.ReadFields(), NumericField::PageDepth);
    form.SetCategorySelected(0, true);
    EXPECT_EQ(form.Query().pageDepth, 0);
}

// ---- Radios and Any boxes ---------------------------------------------------------------

// A click: a criterion radio, or an Any box with its new state.
struct Click {
    // AnyOn and AnyOff carry the new state of the box, as ClickAny takes a state and does not
    // toggle.
    enum Kind { Radio, AnyOn, AnyOff } kind;
    // Read just for the kind Radio. The Any clicks leave it at its default, which has no effect.
    R radio = R::Greater;
};

// Clicks made in order on a fresh form, and the state of the clicked group after the last one.
struct TransitionCase {
    const char* name;
    std::vector<Click> clicks;
    std::array<bool, 3> selected;
    // Follows the radios: greater enables edit 0, less edit 1, range edits 2 and 3, and a checked
    // Any box none.
    std::array<bool, 4> enabled;
    bool any;
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}

class CriterionClicks : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(CriterionClicks, MoveTheGroupsRadiosAndEdits) {
    const TransitionCase& c = GetParam();
    // The three groups obey the same rules, so each case runs once per group, with a new form each
    // time.
    for (G g : {G::Bids, G::Days, G::Price}) {
        QueryForm form = Opened();
        for (const Click& click : c.clicks) {
            if (click.kind == Click::Radio) {
                form.ClickCriterion(g, click.radio);
            } else {
                form.ClickAny(g, click.kind == Click::AnyOn);
            }
        }
        EXPECT_EQ(form.group(g).selected, c.selected) << static_cast<int>(g);
        EXPECT_EQ(form.group(g).enabled, c.enabled) << static_cast<int>(g);
        EXPECT_EQ(form.group(g).any, c.any) << static_cast<int>(g);
        // The other groups keep their opening state.
        for (G other : {G::Bids, G::Days, G::Price}) {
            if (other != g) {
                // Compares the whole group with a fresh one, so a click that leaks into a
                // neighbour shows in its texts and remembered state too.
                EXPECT_EQ(form.group(other), Opened().group(other));
            }
        }
    }
}

const Click kGreater{Click::Radio, R::Greater};
const Click kLess{Click::Radio, R::Less};
const Click kRange{Click::Radio, R::Range};
const Click kAnyOn{Click::AnyOn};
const Click kAnyOff{Click::AnyOff};

// Checking Any remembers the selected radio and clears the group; unchecking it brings that radio
// and its edits back. In the last case Less is remembered, the click on Range is ignored while the
// box is checked, and unchecking gives Less with edit 1 enabled. Tests of a window usually meet
// this order by accident, so it is spelled out here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CriterionClicks,
    ::testing::Values(
        TransitionCase{"LessEnablesItsEditOnly", {kLess}, {0, 1, 0}, {0, 1, 0, 0}, false},
        TransitionCase{"FromEnablesBothOfItsEdits", {kRange}, {0, 0, 1}, {0, 0, 1, 1}, false},
        TransitionCase{"BackToGreater", {kRange, kGreater}, {1, 0, 0}, {1, 0, 0, 0}, false},
        TransitionCase{"AnyUnselectsAndDisablesAll", {kAnyOn}, {0, 0, 0}, {0, 0, 0, 0}, true},
        TransitionCase{"AnyOffRestoresGreater", {kAnyOn, kAnyOff}, {1, 0, 0}, {1, 0, 0, 0}, false},
        TransitionCase{"AnyOffRestoresFromWithBothEdits",
                       {kRange, kAnyOn, kAnyOff},
                       {0, 0, 1},
                       {0, 0, 1, 1},
                       false},
        TransitionCase{"ARadioWhileAnyIsCheckedStaysUnselected",
                       {kAnyOn, kLess},
                       {0, 0, 0},
                       {0, 0, 0, 0},
                       true},
        // The radio clicked while the box was checked is not remembered.
        TransitionCase{"AnyOffAfterSuchAClickRestoresTheRadioBefore",
                       {kLess, kAnyOn, kRange, kAnyOff},
                       {0, 1, 0},
                       {0, 1, 0, 0},
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// Selections are kept by place in the list, and a place means another category once the list is
// filled for another site. A click on a country therefore clears them.
TEST(QueryFormCountry, RefillsTheListAndLosesTheSelection) {
    QueryForm form = Opened();
    form.SetCategorySelected(1, true);
    form.ClickCountry(SiteId::UK);
    EXPECT_EQ(form.site(), SiteId::UK);
    EXPECT_EQ(form.categories(), kUk);
    EXPECT_FALSE(form.AnyCategorySelected());
    form.SetCategorySelected(2, true);
    // Clicking the country already shown refills the list as well, and the selection is lost
    // again.
    form.ClickCountry(SiteId::UK);
    EXPECT_FALSE(form.AnyCategorySelected());
    form.ClickCountry(SiteId::USA);
    EXPECT_EQ(form.categories(), kUsa);
}

// The second click has to clear the first, since the form keeps one flag per radio.
TEST(QueryFormSort, OneSortRadioAtATime) {
    QueryForm form = Opened();
    form.ClickSort(SortRadio::Price);
    EXPECT_EQ(form.sortSelected(), (std::array<bool, 4>{false, false, true, false}));
    form.ClickSort(SortRadio::Bids);
    EXPECT_EQ(form.sortSelected(), (std::array<bool, 4>{false, false, false, true}));
}

// ---- The query saved and started ------------------------------------------------------

// The query's criteria in the order greater, less, from, each in the order bids, price, days.
std::vector<std::string> Handed(const QueryForm& form) {
    // A copy of its own, because the pointers in the table below refer into it until the function
    // returns.
    const HotItemCriteria criteria = form.Query().criteria;
    const std::pair<const char*, const Criterion*> groups[] = {
        {"bids", &criteria.bids}, {"price", &criteria.price}, {"days", &criteria.days}};
    std::vector<std::string> calls;
    // The modes form the outer loop, so the output is sorted by mode first and by group second.
    // Days less than 1 comes before a bid range, although bids stand first in the table.
    for (const Criterion::Mode mode :
         {Criterion::Mode::Greater, Criterion::Mode::Less, Criterion::Mode::Range}) {
        for (const auto& [name, criterion] : groups) {
            // A criterion with no mode set matches none of the three, so it leaves no entry at
            // all.
            if (criterion->mode != mode) {
                continue;
            }
            const std::string first = std::to_string(criterion->first);
            if (mode == Criterion::Mode::Range) {
                calls.push_back(name + first + ".." + std::to_string(criterion->second));
            } else {
                // The sign is made a std::string first, since two plain character pointers cannot
                // be added.
                calls.push_back(name + std::string(mode == Criterion::Mode::Greater ? ">" : "<") +
                                first);
            }
        }
    }
    return calls;
}

// Goes through the three modes on one form. The texts typed for an earlier mode stay in their
// edits, but just the edits of the selected radio reach the query.
TEST(QueryFormCriteria, AreTheSelectedRadiosValues) {
    QueryForm form = Opened();
    form.SetCriterionText(G::Bids, 0, "5");
    form.SetCriterionText(G::Days, 0, "2");
    form.SetCriterionText(G::Price, 0, "10");
    // ReadFields has not been called, so these numbers can come from nowhere but the typed texts.
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"bids>5", "price>10", "days>2"}));

    for (G g : {G::Bids, G::Days, G::Price}) {
        form.ClickCriterion(g, R::Less);
    }
    form.SetCriterionText(G::Bids, 1, "6");
    form.SetCriterionText(G::Days, 1, "3");
    form.SetCriterionText(G::Price, 1, "11");
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"bids<6", "price<11", "days<3"}));

    for (G g : {G::Bids, G::Days, G::Price}) {
        form.ClickCriterion(g, R::Range);
    }
    form.SetCriterionText(G::Bids, 2, "1");
    form.SetCriterionText(G::Bids, 3, "9");
    form.SetCriterionText(G::Days, 2, "0");
    form.SetCriterionText(G::Days, 3, "4");
    form.SetCriterionText(G::Price, 2, "20");
    form.SetCriterionText(G::Price, 3, "80");
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"bids1..9", "price20..80", "days0..4"}));
}

TEST(QueryFormCriteria, MixedModesKeepTheOrderAndAnyGroupsHandNothing) {
    QueryForm form = Opened();
    form.ClickCriterion(G::Bids, R::Range);
    form.SetCriterionText(G::Bids, 2, "2");
    form.SetCriterionText(G::Bids, 3, "8");
    form.ClickCriterion(G::Days, R::Less);
    form.SetCriterionText(G::Days, 1, "1");
    form.SetCriterionText(G::Price, 0, "15");
    // Greater comes before less and less before range, which puts price first and bids last here.
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"price>15", "days<1", "bids2..8"}));
    // Checking Any takes price out of the result, although the text 15 was typed for it.
    form.ClickAny(G::Price, true);
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"days<1", "bids2..8"}));
}

// ReadFields stops at bids and does not get to price, yet the query has the price 7: the criteria
// use the lenient reading of the texts.
TEST(QueryFormCriteria, TheTypedTextIsHandedNotTheFieldRead) {
    QueryForm form = Opened();
    form.SetCriterionText(G::Bids, 0, "-1");
    form.SetCriterionText(G::Price, 0, "7 dollars");
    EXPECT_EQ(form.ReadFields(), NumericField::BidsGreater);
    // -1 is no value: the bid criterion stays any.
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"price>7", "days>0"}));
}

// The range needs both ends. With -1 as the upper one, days drops out altogether and does not fall
// back to a lower bound of 2. The other groups still give their opening 0, which is a value.
TEST(QueryFormCriteria, AMinusOneRangeEndLeavesTheModeUnset) {
    QueryForm form = Opened();
    form.ClickCriterion(G::Days, R::Range);
    form.SetCriterionText(G::Days, 2, "2");
    form.SetCriterionText(G::Days, 3, "-1");
    EXPECT_EQ(Handed(form), (std::vector<std::string>{"bids>0", "price>0"}));
}

TEST(QueryFormSave, AMinusOneBidLeavesTheModeUnset) {
    QueryForm form = Opened();
    form.SetCriterionText(G::Bids, 0, "-1");
    // The result is not checked, since -1 lies below the range for bids and is reported. The query
    // can be made all the same.
    form.ReadFields();
    const QueryFileRecord saved = ToRecord(form.Query());
    // An unset criterion leaves the record's group at its default, the same as if the Any box had
    // been checked.
    EXPECT_EQ(saved.bids(), QueryFileRecord::Group{});
    EXPECT_TRUE(saved.days().greaterChosen);
    // The untouched days edit still says 0, and 0 is saved as a chosen value.
    EXPECT_EQ(saved.days().greaterValue, 0);
}

TEST(QueryFormSave, TakesEveryControl) {
    QueryForm form = Opened();
    // The country comes first, because a click on it would clear categories selected before.
    form.ClickCountry(SiteId::UK);
    form.SetCategorySelected(2, true);
    form.SetCategorySelected(0, true);
    form.SetKeywords("  brass lamp ");
    form.SetPageDepthText("25");
    form.ClickAny(G::Bids, true);
    form.ClickCriterion(G::Days, R::Range);
    form.SetCriterionText(G::Days, 2, "1");
    form.SetCriterionText(G::Days, 3, "5");
    form.SetCriterionText(G::Price, 0, "100");
    form.ClickSort(SortRadio::Bids);
    form.SetAscending(false);
    form.SetTypoHunter(true);
    ASSERT_EQ(form.ReadFields(), std::nullopt);

    // The expected record sets neither bids nor site. Bids are left out because Any is checked,
    // and the site is checked separately at the end.
    QueryFileRecord expected;
    expected.SetKeywords("brass lamp");
    expected.SetPageDepth(25);
    expected.SetDaysRange(1, 5);
    expected.SetPriceGreater(100);
    expected.SetAscending(false);
    expected.SetSortByBids(true);
    expected.SetTypoHunter(true);
    // The third entry was selected before the first, but the names come out in the order of the
    // list.
    expected.SetCategories({"Antiques & Art", "Motors"});
    EXPECT_EQ(ToRecord(form.Query()), expected);
    EXPECT_EQ(ToRecord(form.Query()).site(), QueryFileRecord::kSiteUK);
}

TEST(QueryFormStart, HandsTheSelectedCategoriesByName) {
    QueryForm form = Opened();
    // Selected out of order on purpose, to show that the order of the clicks does not matter.
    form.SetCategorySelected(3, true);
    form.SetCategorySelected(0, true);
    form.SetCategorySelected(1, true);
    form.SetKeywords("lamp");
    ASSERT_EQ(form.ReadFields(), std::nullopt);
    const HotItemQuery start = form.Query();
    // In the list's order; the driver turns them into the index's keys.
    EXPECT_EQ(start.categories, (std::vector<std::string>{"Antiques", "Books", "Books & Comics"}));
    EXPECT_EQ(start.site, SiteId::USA);
    EXPECT_EQ(start.criteria.keywords, "lamp");
    EXPECT_EQ(start.pageDepth, 1);
    EXPECT_TRUE(start.ascending);
    // No sort radio was clicked, so this is the one selected when the form opens.
    EXPECT_EQ(start.sort, ResultsSort::DateEnded);
}

// ---- Loading a record ----------------------------------------------------------------

TEST(QueryFormLoad, AnyPriceRangeLoadsCheckedAndUncheckingSelectsGreater) {
    // An Any box has no flag of its own in the query: the criterion has no mode, and loading takes
    // that to mean Any.
    QueryForm saving = Opened();
    saving.ClickAny(G::Price, true);
    saving.ReadFields();
    const HotItemQuery saved = saving.Query();

    QueryForm form = Opened();
    // Gives the target form a different price state, so that the test can see Load replace all of
    // it, the typed 40 included.
    form.ClickCriterion(G::Price, R::Range);
    form.SetCriterionText(G::Price, 2, "40");
    form.Load(saved);
    const QueryForm::Group& price = form.group(G::Price);
    EXPECT_TRUE(price.any);
    EXPECT_EQ(price.selected, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(price.enabled, (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(price.texts, (std::array<std::string, 4>{"0", "0", "0", "0"}));
    // The form had Range selected before the load. That choice is gone, and unchecking gives
    // Greater, as on a fresh form.
    form.ClickAny(G::Price, false);
    EXPECT_EQ(form.group(G::Price).selected, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(form.group(G::Price).enabled, (std::array<bool, 4>{true, false, false, false}));
}

// A query with no sort set is not the same as one sorted by date ended, the opening choice.
// Loading has to clear that radio, and saving again must not turn any of the flags on.
TEST(QueryFormLoad, NoSortFlagLeavesNoSortRadioSelected) {
    HotItemQuery query;
    query.site = SiteId::USA;
    QueryForm form = Opened();
    form.Load(query);
    EXPECT_EQ(form.sortSelected(), (std::array<bool, 4>{false, false, false, false}));
    form.ReadFields();
    const QueryFileRecord again = ToRecord(form.Query());
    EXPECT_FALSE(again.sortByDateEnded() || again.sortByItemTitle() || again.sortByPrice() ||
                 again.sortByBids());
}

// "BOOKS" selects the entry Books at place 1 and leaves Books & Comics at place 3, as the search
// ends at the first match. "coll" is enough for Collectibles, and "Toys" matches nothing and is
// passed over.
TEST(QueryFormLoad, SelectsTheFirstEntryBeginningWithEachNameIgnoringCase) {
    HotItemQuery query;
    query.site = SiteId::USA;
    query.categories = {"BOOKS", "coll", "Toys"};
    QueryForm form = Opened();
    form.Load(query);
    EXPECT_EQ(form.categorySelected(), (std::vector<bool>{false, true, true, false}));
}

// A new record has site 0, which stands for UK. The form opens on USA, so Load must refill the
// list before it looks for the names; "motors" is found just in the UK list.
TEST(QueryFormLoad, SiteZeroShowsTheUkCategories) {
    QueryFileRecord settings;
    settings.SetCategories({"motors"});
    QueryForm form = Opened();
    form.Load(FromRecord(settings));
    EXPECT_EQ(form.site(), SiteId::UK);
    EXPECT_EQ(form.categories(), kUk);
    EXPECT_EQ(form.categorySelected(), (std::vector<bool>{false, false, true}));
}

// What a round trip through a record keeps: every control the record holds.
TEST(QueryFormLoad, SaveThenLoadGivesTheSameRecordAndControls) {
    // Sets the groups three different ways, less, Any and range, so the round trip covers a single
    // edit, no edit and a pair. The category is selected after the country, which would clear it.
    QueryForm form = Opened();
    form.ClickCountry(SiteId::UK);
    form.SetCategorySelected(1, true);
    form.SetKeywords("brass");
    form.SetPageDepthText("3");
    form.ClickCriterion(G::Bids, R::Less);
    form.SetCriterionText(G::Bids, 1, "20");
    form.ClickAny(G::Days, true);
    form.ClickCriterion(G::Price, R::Range);
    form.SetCriterionText(G::Price, 2, "5");
    form.SetCriterionText(G::Price, 3, "50");
    form.ClickSort(SortRadio::ItemTitle);
    form.SetAscending(false);
    form.SetTypoHunter(true);
    ASSERT_EQ(form.ReadFields(), std::nullopt);
    const QueryFileRecord saved = ToRecord(form.Query());

    // Starts from a fresh form, so that what is found below has come through the record and not
    // from the first form.
    QueryForm loaded = Opened();
    loaded.Load(FromRecord(saved));
    EXPECT_EQ(loaded.site(), SiteId::UK);
    EXPECT_EQ(loaded.SelectedCategories(), (std::vector<std::string>{"Baby"}));
    EXPECT_EQ(loaded.keywords(), "brass");
    EXPECT_EQ(loaded.pageDepthText(), "3");
    EXPECT_EQ(loaded.group(G::Bids).selected, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(loaded.group(G::Bids).texts[1], "20");
    EXPECT_TRUE(loaded.group(G::Days).any);
    EXPECT_EQ(loaded.group(G::Price).selected, (std::array<bool, 3>{false, false, true}));
    // The record does not hold which edits are enabled, so Load works that out from the mode: a
    // range enables from and to.
    EXPECT_EQ(loaded.group(G::Price).enabled, (std::array<bool, 4>{false, false, true, true}));
    EXPECT_EQ(loaded.sortSelected(), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_FALSE(loaded.ascending());
    EXPECT_TRUE(loaded.typoHunter());
    // The loaded numbers are put back as texts, so they have to pass the strict reading before the
    // form is saved again.
    ASSERT_EQ(loaded.ReadFields(), std::nullopt);
    EXPECT_EQ(ToRecord(loaded.Query()), saved);
}

} // namespace
} // namespace bidmoor
