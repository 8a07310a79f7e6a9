#pragma once
// One keyword of a category (or one supplier of the wholesale directory) and the ordered lists of
// them that tree items carry.

#include "base/category_tree_data.h"
#include "text/pos.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

class KeywordRecordList;

// One keyword: views of the text its list keeps or shares, valid as long as the list. A record
// takes 32 bytes besides its texts, because a keyword file may hold millions of them.
class KeywordRecord {
public:
    // The listing page of the most recent category line before the keyword line.
    std::string_view categoryAddress() const;
    // A complete search address (a supplier's web address in the wholesale directory).
    std::string_view searchAddress() const;
    // What the user sees: the keyword, or the supplier's company name.
    std::string_view keyword() const;

    // The three texts are equal.
    bool operator==(const KeywordRecord& other) const;

private:
    friend class KeywordRecordList;
    KeywordRecord(const KeywordRecordList& list, std::uint32_t keyword, std::uint32_t keywordLength,
                  std::uint32_t search, std::uint32_t searchLength, std::uint32_t category)
        : list_(&list), keyword_(keyword), keywordLength_(keywordLength), search_(search),
          searchLength_(searchLength), category_(category) {}

    const KeywordRecordList* list_;
    std::uint32_t keyword_; // where the keyword begins in the list's text
    std::uint32_t keywordLength_;
    std::uint32_t search_;
    std::uint32_t searchLength_;
    std::uint32_t category_; // which of the list's category addresses
};

// An ordered list of records. A list either owns its records, whose texts it keeps in one buffer
// (Add) or shares with other lists (ShareText: the body of the file they were read from), or
// refers to records of other lists (AddReference: the "Top 200 Keywords" list refers to
// records of the category lists); iteration gives the owned records, then the references. Adding
// may move the records added before; once a list is complete its records stay where they are, so
// views may keep `const KeywordRecord*` as row data until the tree is emptied. A tree item
// carries one as its attachment.
class KeywordRecordList final : public TreeAttachment {
public:
    KeywordRecordList() = default;
    KeywordRecordList(const KeywordRecordList&) = delete;
    KeywordRecordList& operator=(const KeywordRecordList&) = delete;

    // Room for `records` more records of `textBytes` more bytes of keywords and addresses.
    void Reserve(std::size_t records, std::size_t textBytes);
    // Before the first record: the texts of the records added from now on are views of `text`,
    // which the list keeps alive, rather than copies; each one must lie inside it or be empty
    // (std::invalid_argument otherwise), in its first 4 GiB.
    void ShareText(std::shared_ptr<const std::string> text);
    bool SharesText() const { return shared_ != nullptr; }
    // Copies the texts (or refers to the shared text); none of them may be a view of this list's
    // own text. A list holds at most 4 GiB of text (std::length_error beyond).
    void Add(std::string_view categoryAddress, std::string_view searchAddress,
             std::string_view keyword);
    // The same as Add for many records of one category: the address is compared once.
    void BeginCategory(std::string_view categoryAddress);
    void AddInCategory(std::string_view searchAddress, std::string_view keyword);
    void AddReference(const KeywordRecord& record);

    std::size_t size() const { return owned_.size() + (rare_ ? rare_->references.size() : 0); }
    bool empty() const { return size() == 0; }
    const KeywordRecord& operator[](std::size_t index) const {
        return index < owned_.size() ? owned_[index] : *rare_->references[index - owned_.size()];
    }
    const KeywordRecord& front() const { return (*this)[0]; }
    // How many of the records this list owns.
    std::size_t OwnedCount() const { return owned_.size(); }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const KeywordRecord*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const KeywordRecord*;

        Iterator() = default;
        Iterator(const KeywordRecordList* list, std::size_t index) : list_(list), index_(index) {}
        const KeywordRecord* operator*() const { return &(*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const KeywordRecordList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    friend class KeywordRecord;
    std::string_view Text(std::uint32_t offset, std::uint32_t length) const {
        const std::string_view text = shared_ ? std::string_view(*shared_)
                                      : rare_ ? std::string_view(rare_->text)
                                              : std::string_view();
        return text.substr(offset, length);
    }
    // Where `bytes` stand in the list's text: copied there, or found in the shared text.
    std::uint32_t Append(std::string_view bytes);

    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    // What few lists need, made when first needed: a list read from a shared body keeps none of
    // it, so that tens of thousands of lists take little more than their records.
    struct Rare {
        std::string text; // every owned record's keyword and address, then each category address
        std::vector<const KeywordRecord*> references;
        std::vector<Span> laterCategories;
    };
    Rare& MakeRare();

    std::vector<KeywordRecord> owned_;
    std::shared_ptr<const std::string> shared_; // the records' text, when shared
    std::unique_ptr<Rare> rare_;
    // In order of first use; records repeat the last one. Nearly every list has one, kept here.
    Span firstCategory_{};
    std::uint32_t categoryCount_ = 0;
    const Span& Category(std::uint32_t index) const {
        return index == 0 ? firstCategory_ : rare_->laterCategories[index - 1];
    }
};

inline constexpr std::string_view kFieldSeparator = "~|~";

inline constexpr std::string_view kCatMarker = "~CAT~";
inline constexpr std::string_view kSubcatMarker = "~SUBCAT~";
inline constexpr std::string_view kSubOfSubcatMarker = "~SUBOFSUBCAT~";
inline constexpr std::string_view kKeywordMarker = "~KEYWORD~";

// What one line of a keyword or wholesale file holds, found in one pass over it: the first
// position of each marker (-1 when absent) and every position where a separator begins, in order
// (overlapping ones included), so that the fields are cut without searching the line again.
struct LineLayout {
    Pos cat = -1;
    Pos subcat = -1;
    Pos subOfSubcat = -1;
    Pos keyword = -1;
    std::vector<Pos> separators;
};
// Fills `layout` for `line`, reusing its room.
void ScanLine(std::string_view line, LineLayout& layout);

// The name and address of a category line whose marker (of `markerLength` bytes) stands at
// `marker`: the name runs from after the marker to the first separator found from the marker on,
// the address from after that separator to the next one. A missing separator gives an empty
// field; text after the address's separator is ignored.
struct CategoryLineFields {
    std::string name;
    std::string_view address;
};
CategoryLineFields CategoryFields(std::string_view line, const LineLayout& layout, Pos marker,
                                  std::size_t markerLength);

// The pairs of a keyword line, in line order, each as (categoryAddress, second item, first item),
// in a list that takes no more room than its texts and one small record per pair; the category
// address is kept once per list. When `sharedText` holds the line and the category address (or
// the address is empty), the list refers to it instead of copying the texts.
// The first item starts at `fieldStart` (just after the marker) and ends at the first separator
// found from `firstSearch` on. The scan ends when no separator follows a first item; a last second
// item without its closing separator is kept as empty and ends the line.
std::unique_ptr<KeywordRecordList>
KeywordPairs(std::string_view line, const LineLayout& layout, Pos fieldStart, Pos firstSearch,
             std::string_view categoryAddress,
             const std::shared_ptr<const std::string>& sharedText = nullptr);

// True when `view` lies inside `text`.
bool IsViewOf(std::string_view view, const std::string& text);

// The category address a reader remembers for the keyword lines after it: a view of the shared
// text when its line is one, else a copy.
class RememberedAddress {
public:
    void Set(std::string_view line, std::string_view address,
             const std::shared_ptr<const std::string>& sharedText) {
        if (sharedText && IsViewOf(line, *sharedText)) {
            view_ = address;
        } else {
            copy_ = address;
            view_ = copy_;
        }
    }
    std::string_view view() const { return view_; }

private:
    std::string copy_;
    std::string_view view_;
};

} // namespace bidmoor
