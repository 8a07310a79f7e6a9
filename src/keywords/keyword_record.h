#pragma once
// One keyword of a category (or one supplier of the wholesale directory) and the ordered lists of
// them that tree items carry.

#include "controls/category_tree_data.h"
#include "web/text.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

class CKeywordRecord {
public:
    CKeywordRecord() = default;
    CKeywordRecord(std::string categoryAddress, std::string searchAddress, std::string keyword)
        : categoryAddress_(std::move(categoryAddress)), searchAddress_(std::move(searchAddress)),
          keyword_(std::move(keyword)) {}

    // The listing page of the most recent category line before the keyword line.
    const std::string& categoryAddress() const { return categoryAddress_; }
    // A complete search address (a supplier's web address in the wholesale directory).
    const std::string& searchAddress() const { return searchAddress_; }
    // What the user sees: the keyword, or the supplier's company name.
    const std::string& keyword() const { return keyword_; }

    bool operator==(const CKeywordRecord&) const = default;

private:
    std::string categoryAddress_;
    std::string searchAddress_;
    std::string keyword_;
};

// An ordered list of records. A record added with Add() is owned by the list and lives exactly as
// long as it; one added with AddReference() belongs to another list (the "Top 200 Keywords" list
// refers to records of the category lists). Record addresses are stable for the list's lifetime,
// so views may keep `const CKeywordRecord*` as row data until the tree is emptied. A tree item
// carries one as its attachment.
class CKeywordArray final : public TreeAttachment {
public:
    CKeywordArray() = default;
    CKeywordArray(const CKeywordArray&) = delete;
    CKeywordArray& operator=(const CKeywordArray&) = delete;

    const CKeywordRecord& Add(CKeywordRecord record);
    void AddReference(const CKeywordRecord& record);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const CKeywordRecord& operator[](std::size_t index) const { return *records_[index]; }
    const CKeywordRecord& front() const { return *records_.front(); }
    // How many of the records this list owns.
    std::size_t OwnedCount() const { return owned_.size(); }

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<const CKeywordRecord*> records_;
    std::vector<std::unique_ptr<CKeywordRecord>> owned_;
};

inline constexpr std::string_view kFieldSeparator = "~|~";

// The name and address of a category line whose marker (of `markerLength` bytes) stands at
// `marker`: the name runs from after the marker to the first separator found from the marker on,
// the address from after that separator to the next one. A missing separator gives an empty
// field; text after the address's separator is ignored.
struct CategoryLineFields {
    std::string name;
    std::string address;
};
CategoryLineFields CategoryFields(std::string_view line, Pos marker, std::size_t markerLength);

// The pairs of a keyword line, in line order, each as (categoryAddress, second item, first item).
// The first item starts at `fieldStart` (just after the marker) and ends at the first separator
// found from `firstSearch` on. The scan ends when no separator follows a first item; a last second
// item without its closing separator is kept as empty and ends the line.
std::unique_ptr<CKeywordArray> KeywordPairs(std::string_view line, Pos fieldStart, Pos firstSearch,
                                            std::string_view categoryAddress);

} // namespace bidmoor
