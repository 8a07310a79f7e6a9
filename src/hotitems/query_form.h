#pragma once
// The query dialog without widgets: what its controls hold, how its radios and Any boxes move
// each other, how its numeric edits are read, and the query it saves, loads and starts.
// The dialog shows this state and hands clicks and typed texts to it.

#include "hotitems/hot_item_query.h"
#include "marketplace/marketplace_site.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// The three criterion groups, in the order of the dialog.
enum class CriterionGroup { Bids, Days, Price };
inline constexpr int kCriterionGroupCount = 3;

// The radios of a group: "Greater than" ("More than" for days), "Less than", "From".
enum class CriterionRadio { Greater, Less, Range };
inline constexpr int kCriterionRadioCount = 3;

// The edits of a group: the one of "Greater than", the one of "Less than", the two of "From".
inline constexpr int kCriterionEditCount = 4;

enum class SortRadio { DateEnded, ItemTitle, Price, Bids };
inline constexpr int kSortRadioCount = 4;

// The numeric edits in the order the dialog reads them.
enum class NumericField {
    BidsGreater,
    BidsLess,
    BidsFrom,
    BidsTo,
    DaysMore,
    DaysLess,
    DaysFrom,
    DaysTo,
    PriceGreater,
    PriceLess,
    PriceFrom,
    PriceTo,
    PageDepth,
};
inline constexpr int kNumericFieldCount = 13;

struct NumericFieldInfo {
    int controlId;
    const char* name; // names the field in its message
    std::int32_t minimum;
    std::int32_t maximum;
};
const NumericFieldInfo& NumericFieldOf(NumericField field);
// The field of edit `edit` (0 to 3) of a group.
NumericField CriterionField(CriterionGroup group, int edit);

// The title of the dialog's own messages.
inline constexpr const char* kQueryDialogMessageTitle = "Bidmoor";
// For instance "Page Depth: enter a whole number from 1 to 10000."
std::string NumberMessage(NumericField field);

enum class NumberReading { Read, NotANumber, OutOfRange };
// An edit text read as a whole number: an optional sign and digits with blanks around them, in
// the range of 32 bits. A number outside [minimum, maximum] is still stored in `value`, as the
// dialog's field then holds it; a text that is no number leaves `value` as it was.
NumberReading ReadWholeNumber(std::string_view text, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t& value);

// What an edit hands on to a query: leading blanks, an optional sign and the digits after it,
// 0 when there are none, kept within 32 bits. -1 is no value: the query file cannot hold it.
std::int32_t EditValue(std::string_view text);

inline constexpr const char* kNoCategoryText = "Please enter at least one category.";

class QueryForm {
public:
    struct Group {
        std::array<bool, kCriterionRadioCount> selected{};
        std::array<bool, kCriterionEditCount> enabled{};
        std::array<std::string, kCriterionEditCount> texts{"0", "0", "0", "0"};
        bool any = false;
        // Set when the Any box is checked, used when it is unchecked again.
        std::optional<CriterionRadio> remembered;

        bool operator==(const Group&) const = default;
    };

    // The dialog as it opens: the USA categories, the first radio of every group, "Date Ended",
    // "Ascending ?" checked, the numeric edits "0", the page depth "1".
    QueryForm(std::vector<std::string> usaCategories, std::vector<std::string> ukCategories);

    // Clicks. A radio click arrives after the radio has taken the selection of its group.
    void ClickCountry(SiteId site);
    void ClickCriterion(CriterionGroup group, CriterionRadio radio);
    void ClickAny(CriterionGroup group, bool checked);
    void ClickSort(SortRadio radio);
    void SetAscending(bool checked) { ascending_ = checked; }
    void SetTypoHunter(bool checked) { typoHunter_ = checked; }

    // Typed texts and the list's selection.
    void SetCriterionText(CriterionGroup group, int edit, std::string text);
    void SetPageDepthText(std::string text) { pageDepthText_ = std::move(text); }
    void SetKeywords(std::string text) { keywords_ = std::move(text); }
    void SetCategorySelected(std::size_t row, bool selected);

    // Reads the numeric edits into the dialog's fields, in order; the first that is no whole
    // number or outside its range stops the reading and is returned (the later fields keep their
    // values). The command that asked goes on.
    std::optional<NumericField> ReadFields();

    // The query "Start Query" runs and "Save Query" writes (after ReadFields): the selected
    // categories by name, the page depth as read, the keywords trimmed, and in each group whose
    // Any box is unchecked the first selected radio whose edits hold values (the typed texts,
    // not the fields read), in the order greater, less, from; the first selected sort radio.
    HotItemQuery Query() const;

    // Sets every control from a loaded query.
    void Load(const HotItemQuery& query);

    bool AnyCategorySelected() const;

    SiteId site() const { return site_; }
    const Group& group(CriterionGroup group) const { return groups_[Index(group)]; }
    const std::array<bool, kSortRadioCount>& sortSelected() const { return sortSelected_; }
    bool ascending() const { return ascending_; }
    bool typoHunter() const { return typoHunter_; }
    const std::string& keywords() const { return keywords_; }
    const std::string& pageDepthText() const { return pageDepthText_; }
    const std::vector<std::string>& categories() const { return categories_; }
    const std::vector<bool>& categorySelected() const { return categorySelected_; }
    std::vector<std::string> SelectedCategories() const;
    // The value of each numeric field as last read.
    std::int32_t FieldValue(NumericField field) const { return values_[Index(field)]; }

    bool operator==(const QueryForm&) const = default;

private:
    static constexpr std::size_t Index(CriterionGroup group) {
        return static_cast<std::size_t>(group);
    }
    static constexpr std::size_t Index(NumericField field) {
        return static_cast<std::size_t>(field);
    }
    Group& MutableGroup(CriterionGroup group) { return groups_[Index(group)]; }
    void FillCategories(SiteId site);
    // The value an edit hands on.
    std::int32_t Value(CriterionGroup group, int edit) const;
    Criterion Chosen(CriterionGroup group) const;

    std::vector<std::string> usaCategories_;
    std::vector<std::string> ukCategories_;
    SiteId site_ = SiteId::USA;
    std::array<Group, kCriterionGroupCount> groups_{};
    std::array<bool, kSortRadioCount> sortSelected_{};
    bool ascending_ = true;
    bool typoHunter_ = false;
    std::string keywords_;
    std::string pageDepthText_ = "1";
    std::vector<std::string> categories_;
    std::vector<bool> categorySelected_;
    std::array<std::int32_t, kNumericFieldCount> values_{};
};

// What the query dialog needs from the main window.
class QueryDialogHost {
public:
    virtual ~QueryDialogHost() = default;
    virtual const MarketplaceSite& Site(SiteId site) const = 0;
    // The names of the top-level categories of the site's listings index; none while it is not
    // built.
    virtual std::vector<std::string> CategoryNames(SiteId site) const = 0;
    // Empties the results list.
    virtual void EmptyResults() = 0;
    // Sets the query state to running and starts a query driver with `query`.
    virtual void StartQuery(const HotItemQuery& query) = 0;
};

// The edits of a radio: "Greater than" the first, "Less than" the second, "From" the last two.
std::vector<int> EditsOf(CriterionRadio radio);

} // namespace bidmoor
