/*
 * Holds the state of the query form, applies clicks and typed text to it, and converts it to and
 * from a HotItemQuery. ReadFields checks the texts and keeps their numbers in values_. Query takes
 * the page depth from those numbers but reads the criterion values from the texts again, so
 * ReadFields has to run after the page depth text changes, also after Load. The category list and
 * its selection flags are parallel and are refilled together whenever a country is clicked.
 */
#include "hotitems/query_form.h"

#include "text/numbers.h"
#include "text/search.h"

#include <algorithm>
#include <limits>

namespace bidmoor {

namespace {

constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();

// Indexed by NumericField, so the rows must keep that enum's order. Each criterion group takes
// consecutive rows in the order greater, less, from, to, which CriterionField and ReadFields rely
// on for their arithmetic; page depth follows the groups.
constexpr std::array<NumericFieldInfo, kNumericFieldCount> kNumericFields = {{
    {1018, "Bid Count, Greater than", 0, 500},
    {1019, "Bid Count, Less than", 0, 500},
    {1020, "Bid Count, From", 0, 500},
    {1021, "Bid Count, to", 0, 500},
    {1027, "Date Range, More than", 0, 12},
    {1029, "Date Range, Less than", 0, 12},
    {1030, "Date Range, From", 0, 12},
    {1031, "Date Range, to", 0, 12},
    {1049, "Price Range, Greater than", kIntMin, kIntMax},
    {1050, "Price Range, Less than", 0, kIntMax},
    {1051, "Price Range, From", 0, kIntMax},
    {1052, "Price Range, to", 0, kIntMax},
    {1060, "Page Depth", 1, 10000},
}};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

std::int32_t Clamped(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(value, kIntMin, kIntMax));
}

// The order of each sort radio, in SortRadio's order.
constexpr std::array<ResultsSort, kSortRadioCount> kRadioSorts = {
    ResultsSort::DateEnded, ResultsSort::ItemTitle, ResultsSort::Price, ResultsSort::Bids};

// An edit's -1 hands no value on.
constexpr std::int32_t kNoValue = -1;

// A value of a criterion as its edit shows it; -1 shows as "0".
std::string EditText(long long value) {
    // The "0" shown for -1 reads back as the value 0, which counts as a criterion value.
    return value == kNoValue ? "0" : std::to_string(value);
}

// The radio of a criterion's mode other than Any.
CriterionRadio RadioOf(Criterion::Mode mode) {
    // Load handles Any before it calls this, so the final return serves Range.
    switch (mode) {
    case Criterion::Mode::Greater:
        return CriterionRadio::Greater;
    case Criterion::Mode::Less:
        return CriterionRadio::Less;
    case Criterion::Mode::Any:
    case Criterion::Mode::Range:
        break;
    }
    return CriterionRadio::Range;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length test keeps a text shorter than the prefix from matching. An empty prefix matches
    // every text.
    return text.size() >= prefix.size() &&
           UpperCased(text.substr(0, prefix.size())) == UpperCased(prefix);
}

} // namespace

const NumericFieldInfo& NumericFieldOf(NumericField field) {
    return kNumericFields[static_cast<std::size_t>(field)];
}

NumericField CriterionField(CriterionGroup group, int edit) {
    // With four edits to a group, group 1 and edit 2 give 1 * 4 + 2 = 6, the row "Date Range,
    // From".
    return static_cast<NumericField>(static_cast<int>(group) * kCriterionEditCount + edit);
}

std::string NumberMessage(NumericField field) {
    // Name and limits come from the row that ReadFields checks against, so message and check
    // agree, as in "Bid Count, From: enter a whole number from 0 to 500."
    const NumericFieldInfo& info = NumericFieldOf(field);
    return std::string(info.name) + ": enter a whole number from " + std::to_string(info.minimum) +
           " to " + std::to_string(info.maximum) + ".";
}

// Strict reading: once blanks are trimmed, the number must take up the whole text, so an empty
// text or one with characters left over is NotANumber.
NumberReading ReadWholeNumber(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t& value) {
    text = WithoutLeadingBlanks(text);
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    const LeadingNumber reading = ReadLeadingNumber(text);
    const long long number = reading.value;
    // The 32-bit limits are tested on the wide number, before the cast below could change it.
    if (reading.length == 0 || reading.length != text.size() || number < kIntMin ||
        number > kIntMax) {
        return NumberReading::NotANumber;
    }
    // Written before the range test, so an OutOfRange result still changes `value`: 600 against a
    // maximum of 500 is stored and reported. NotANumber leaves `value` untouched.
    value = static_cast<std::int32_t>(number);
    return number < minimum || number > maximum ? NumberReading::OutOfRange : NumberReading::Read;
}

// Lenient counterpart of ReadWholeNumber: it reports no error, applies no field limits and
// saturates at the 32-bit ends.
std::int32_t EditValue(std::string_view text) {
    return Clamped(LeadingInteger(WithoutLeadingBlanks(text)));
}

// The edits a radio owns, as indexes into a group's texts and enabled flags. For a range the lower
// end comes first; Load depends on that when it fills front and back.
std::vector<int> EditsOf(CriterionRadio radio) {
    switch (radio) {
    case CriterionRadio::Greater:
        return {0};
    case CriterionRadio::Less:
        return {1};
    case CriterionRadio::Range:
        return {2, 3};
    }
    return {};
}

QueryForm::QueryForm(std::vector<std::string> usaCategories, std::vector<std::string> ukCategories)
    : usaCategories_(std::move(usaCategories)), ukCategories_(std::move(ukCategories)) {
    // The category list starts with the USA names without setting site_, so the initial value of
    // site_ must name the same country.
    FillCategories(SiteId::USA);
    for (Group& group : groups_) {
        group.selected[static_cast<std::size_t>(CriterionRadio::Greater)] = true;
        group.enabled[0] = true;
    }
    sortSelected_[static_cast<std::size_t>(SortRadio::DateEnded)] = true;
    // Gives Query a valid page depth before ReadFields has run.
    values_[Index(NumericField::PageDepth)] = 1;
}

void QueryForm::FillCategories(SiteId site) {
    categories_ = site == SiteId::USA ? usaCategories_ : ukCategories_;
    // Resizes the flags to the new list and clears them, so clicking the country already shown
    // also drops the selection.
    categorySelected_.assign(categories_.size(), false);
}

void QueryForm::ClickCountry(SiteId site) {
    site_ = site;
    FillCategories(site);
}

void QueryForm::ClickCriterion(CriterionGroup which, CriterionRadio radio) {
    Group& group = MutableGroup(which);
    const auto index = static_cast<std::size_t>(radio);
    group.selected = {};
    // While Any is checked the method has already returned with no radio selected, leaving the
    // enabled edits and the remembered radio alone.
    if (group.any) {
        return;
    }
    group.selected[index] = true;
    group.enabled = {};
    for (int edit : EditsOf(radio)) {
        group.enabled[static_cast<std::size_t>(edit)] = true;
    }
}

void QueryForm::ClickAny(CriterionGroup which, bool checked) {
    Group& group = MutableGroup(which);
    group.any = checked;
    if (checked) {
        // Only the radio selected right now is remembered. Checking the box twice in a row finds
        // none the second time, so unchecking then selects nothing and enables no edit.
        group.remembered.reset();
        for (int radio = 0; radio < kCriterionRadioCount; ++radio) {
            if (group.selected[static_cast<std::size_t>(radio)]) {
                group.remembered = static_cast<CriterionRadio>(radio);
                break;
            }
        }
        group.selected = {};
        group.enabled = {};
        return;
    }
    // Adds the remembered radio without clearing others, relying on the earlier check having
    // emptied both arrays.
    if (group.remembered) {
        group.selected[static_cast<std::size_t>(*group.remembered)] = true;
        for (int edit : EditsOf(*group.remembered)) {
            group.enabled[static_cast<std::size_t>(edit)] = true;
        }
    }
}

void QueryForm::ClickSort(SortRadio radio) {
    sortSelected_ = {};
    sortSelected_[static_cast<std::size_t>(radio)] = true;
}

void QueryForm::SetCriterionText(CriterionGroup group, int edit, std::string text) {
    // The checked access throws std::out_of_range for a bad index; a negative one becomes a huge
    // unsigned number and throws too.
    MutableGroup(group).texts.at(static_cast<std::size_t>(edit)) = std::move(text);
}

void QueryForm::SetCategorySelected(std::size_t row, bool selected) {
    if (row < categorySelected_.size()) {
        categorySelected_[row] = selected;
    }
}

// Returns the first field that fails, in enum order. Earlier fields have their new numbers by then
// and later ones keep their old ones. Every text is checked, including those of disabled edits and
// of groups set to Any.
std::optional<NumericField> QueryForm::ReadFields() {
    for (int i = 0; i < kNumericFieldCount; ++i) {
        const auto field = static_cast<NumericField>(i);
        // Reverses CriterionField: field 9 gives group 9 / 4 = 2 and edit 9 % 4 = 1, "Price Range,
        // Less than".
        const std::string& text =
            field == NumericField::PageDepth
                ? pageDepthText_
                : groups_[static_cast<std::size_t>(i / kCriterionEditCount)]
                      .texts[static_cast<std::size_t>(i % kCriterionEditCount)];
        const NumericFieldInfo& info = NumericFieldOf(field);
        if (ReadWholeNumber(text, info.minimum, info.maximum, values_[Index(field)]) !=
            NumberReading::Read) {
            return field;
        }
    }
    return std::nullopt;
}

std::int32_t QueryForm::Value(CriterionGroup group, int edit) const {
    return EditValue(groups_[Index(group)].texts[static_cast<std::size_t>(edit)]);
}

// A selected radio whose edit holds -1 yields no criterion. The price edit for "Greater than"
// accepts -1 as in range, so ReadFields passes it and the group still counts as any. A range needs
// both ends other than -1.
Criterion QueryForm::Chosen(CriterionGroup which) const {
    using Mode = Criterion::Mode;
    const Group& group = groups_[Index(which)];
    if (group.any) {
        return {};
    }
    const auto selected = [&group](CriterionRadio radio) {
        return group.selected[static_cast<std::size_t>(radio)];
    };
    if (selected(CriterionRadio::Greater) && Value(which, 0) != kNoValue) {
        return {Mode::Greater, Value(which, 0)};
    }
    if (selected(CriterionRadio::Less) && Value(which, 1) != kNoValue) {
        return {Mode::Less, Value(which, 1)};
    }
    if (selected(CriterionRadio::Range) && Value(which, 2) != kNoValue &&
        Value(which, 3) != kNoValue) {
        return {Mode::Range, Value(which, 2), Value(which, 3)};
    }
    return {};
}

std::vector<std::string> QueryForm::SelectedCategories() const {
    std::vector<std::string> selected;
    for (std::size_t row = 0; row < categories_.size(); ++row) {
        if (categorySelected_[row]) {
            selected.push_back(categories_[row]);
        }
    }
    return selected;
}

bool QueryForm::AnyCategorySelected() const {
    return std::find(categorySelected_.begin(), categorySelected_.end(), true) !=
           categorySelected_.end();
}

HotItemQuery QueryForm::Query() const {
    HotItemQuery query;
    query.site = site_;
    query.categories = SelectedCategories();
    query.pageDepth = values_[Index(NumericField::PageDepth)];
    query.criteria.keywords = Trimmed(keywords_);
    query.criteria.bids = Chosen(CriterionGroup::Bids);
    query.criteria.price = Chosen(CriterionGroup::Price);
    query.criteria.days = Chosen(CriterionGroup::Days);
    // With no sort radio selected, as after loading a query without a sort, query.sort keeps its
    // default.
    for (std::size_t radio = 0; radio < kSortRadioCount; ++radio) {
        if (sortSelected_[radio]) {
            query.sort = kRadioSorts[radio];
            break;
        }
    }
    query.ascending = ascending_;
    query.typoHunter = typoHunter_;
    return query;
}

void QueryForm::Load(const HotItemQuery& query) {
    // Each criterion's values in the edits of its radio, "0" elsewhere; its radio selected with
    // its edits. A group without a criterion shows its Any box checked, "Greater than"
    // remembered.
    const auto show = [this](CriterionGroup which, const Criterion& criterion) {
        // Writes the group directly instead of going through ClickCriterion and ClickAny, whose
        // results depend on the previous state of the Any box.
        Group& group = MutableGroup(which);
        group.selected = {};
        group.enabled = {};
        group.texts = {"0", "0", "0", "0"};
        group.any = criterion.mode == Criterion::Mode::Any;
        if (group.any) {
            group.remembered = CriterionRadio::Greater;
            return;
        }
        const CriterionRadio radio = RadioOf(criterion.mode);
        const std::vector<int> edits = EditsOf(radio);
        group.texts[static_cast<std::size_t>(edits.front())] = EditText(criterion.first);
        if (radio == CriterionRadio::Range) {
            group.texts[static_cast<std::size_t>(edits.back())] = EditText(criterion.second);
        }
        group.selected[static_cast<std::size_t>(radio)] = true;
        for (int edit : edits) {
            group.enabled[static_cast<std::size_t>(edit)] = true;
        }
    };
    show(CriterionGroup::Bids, query.criteria.bids);
    show(CriterionGroup::Days, query.criteria.days);
    show(CriterionGroup::Price, query.criteria.price);
    keywords_ = query.criteria.keywords;
    pageDepthText_ = std::to_string(query.pageDepth);
    // Must come before the names are matched below, because it swaps in the site's list and clears
    // the selection flags.
    ClickCountry(query.site);
    for (std::size_t radio = 0; radio < kSortRadioCount; ++radio) {
        // ResultsSort::None equals no entry, so every radio ends up off.
        sortSelected_[radio] = kRadioSorts[radio] == query.sort;
    }
    ascending_ = query.ascending;
    typoHunter_ = query.typoHunter;
    // Each saved name selects the first entry that begins with it, in any case.
    for (const std::string& name : query.categories) {
        // List order decides, not the closest match: a saved "Art" selects "Arts" if that row
        // stands before "Art". A name that matches no row is dropped, and two names can land on
        // the same row.
        for (std::size_t row = 0; row < categories_.size(); ++row) {
            if (StartsWithIgnoringCase(categories_[row], name)) {
                categorySelected_[row] = true;
                break;
            }
        }
    }
}

} // namespace bidmoor
