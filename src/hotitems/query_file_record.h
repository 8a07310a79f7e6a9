#pragma once
// One saved hot item query (`QueryFileRecord`) and the record that carries one category name in a
// query file (`QueryFileCategory`). The setters keep the criteria consistent: a value is only
// stored together with its chosen flag and its group's filter flag. The query itself is a
// HotItemQuery; FromRecord and ToRecord are the one conversion between the two.

#include "hotitems/hot_item_query.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

class QueryFileCategory {
public:
    static constexpr std::uint16_t kSchema = 4;
    static constexpr std::string_view kClassName = "CCategoryNameObject";

    QueryFileCategory() = default;
    explicit QueryFileCategory(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

class QueryFileRecord {
public:
    static constexpr std::uint16_t kSchema = 2;
    static constexpr std::string_view kClassName = "CMySettings";
    static constexpr std::int32_t kNotSet = -1;
    static constexpr std::int32_t kSiteUSA = 1;
    static constexpr std::int32_t kSiteUK = 0;

    // A criterion group's part of the record.
    struct Group {
        bool filterOn = false;
        bool greaterChosen = false; // "Greater than", or "More than" for days
        bool lessChosen = false;
        bool rangeChosen = false;
        std::int32_t greaterValue = kNotSet;
        std::int32_t lessValue = kNotSet;
        std::int32_t from = kNotSet;
        std::int32_t to = kNotSet;

        bool operator==(const Group&) const = default;
    };

    // Single values: -1 changes nothing; any other value is stored, chosen and filtered on.
    void SetBidsGreater(std::int32_t value) { SetGreater(bids_, value); }
    void SetBidsLess(std::int32_t value) { SetLess(bids_, value); }
    void SetPriceGreater(std::int32_t value) { SetGreater(price_, value); }
    void SetPriceLess(std::int32_t value) { SetLess(price_, value); }
    void SetDaysMore(std::int32_t value) { SetGreater(days_, value); }
    void SetDaysLess(std::int32_t value) { SetLess(days_, value); }
    // Ranges: stored only when neither end is -1.
    void SetBidsRange(std::int32_t from, std::int32_t to) { SetRange(bids_, from, to); }
    void SetPriceRange(std::int32_t from, std::int32_t to) { SetRange(price_, from, to); }
    void SetDaysRange(std::int32_t from, std::int32_t to) { SetRange(days_, from, to); }
    // A group back to any, so that a criterion can replace the one a file held.
    void ClearBids() { bids_ = {}; }
    void ClearPrice() { price_ = {}; }
    void ClearDays() { days_ = {}; }

    // Stored with leading and trailing blanks removed.
    void SetKeywords(std::string_view keywords);
    void SetPageDepth(std::int32_t depth) { pageDepth_ = depth; }
    void SetSite(std::int32_t site) { site_ = site; }
    void SetAscending(bool ascending) { ascending_ = ascending; }
    void SetSortByPrice(bool on) { sortByPrice_ = on; }
    void SetSortByBids(bool on) { sortByBids_ = on; }
    void SetSortByItemTitle(bool on) { sortByItemTitle_ = on; }
    void SetSortByDateEnded(bool on) { sortByDateEnded_ = on; }
    void SetTypoHunter(bool on) { typoHunter_ = on; }
    void SetCategories(std::vector<std::string> names) { categories_ = std::move(names); }
    void AddCategory(std::string name) { categories_.push_back(std::move(name)); }

    bool typoHunter() const { return typoHunter_; }
    const std::vector<std::string>& categories() const { return categories_; }
    std::int32_t site() const { return site_; }
    const std::string& keywords() const { return keywords_; }
    std::int32_t pageDepth() const { return pageDepth_; }
    const Group& bids() const { return bids_; }
    const Group& price() const { return price_; }
    const Group& days() const { return days_; }
    bool ascending() const { return ascending_; }
    bool sortByPrice() const { return sortByPrice_; }
    bool sortByBids() const { return sortByBids_; }
    bool sortByItemTitle() const { return sortByItemTitle_; }
    bool sortByDateEnded() const { return sortByDateEnded_; }

    bool operator==(const QueryFileRecord&) const = default;

private:
    friend class QueryFileReader;

    static void SetGreater(Group& group, std::int32_t value);
    static void SetLess(Group& group, std::int32_t value);
    static void SetRange(Group& group, std::int32_t from, std::int32_t to);

    bool typoHunter_ = false;
    std::vector<std::string> categories_;
    std::int32_t site_ = kSiteUK;
    std::string keywords_;
    std::int32_t pageDepth_ = 1;
    Group bids_;
    Group price_;
    Group days_;
    bool ascending_ = true;
    bool sortByPrice_ = false;
    bool sortByBids_ = false;
    bool sortByItemTitle_ = false;
    bool sortByDateEnded_ = false;
};

// The query of a record. A group counts only while its filter is on; then its first chosen mode
// with a value other than -1 wins, in the order greater, less, range (a range counts unless both
// of its ends are -1). Of the sort flags the first set wins, in the order date ended, item
// title, price, bids. The keywords are trimmed; the categories are the record's names.
HotItemQuery FromRecord(const QueryFileRecord& record);
// The record of a query, as the query dialog saves it: each criterion with its chosen flag and
// its group's filter on, one sort flag. A value of -1 cannot be stored, so its mode is not set.
QueryFileRecord ToRecord(const HotItemQuery& query);

} // namespace bidmoor
