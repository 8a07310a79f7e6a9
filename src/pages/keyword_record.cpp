/*
 * Scans a line of a keyword file for its markers and separators, cuts the fields between them, and
 * stores the resulting pairs compactly. ScanLine runs first; CategoryFields and KeywordPairs then
 * work from its positions without searching the line again. A list stores texts as offsets and
 * lengths into one text, either its own buffer or a shared string, and its records look their
 * texts up through the list.
 */
#include "pages/keyword_record.h"

#include "text/search.h"

#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bidmoor {

// Views are made from offsets on each call, so records stay valid when the list's own buffer moves
// as it grows; a view taken before that does not.
std::string_view KeywordRecord::categoryAddress() const {
    const auto& span = list_->Category(category_);
    return list_->Text(span.offset, span.length);
}

std::string_view KeywordRecord::searchAddress() const {
    return list_->Text(search_, searchLength_);
}

std::string_view KeywordRecord::keyword() const {
    return list_->Text(keyword_, keywordLength_);
}

bool KeywordRecord::operator==(const KeywordRecord& other) const {
    return keyword() == other.keyword() && searchAddress() == other.searchAddress() &&
           categoryAddress() == other.categoryAddress();
}

void KeywordRecordList::Reserve(std::size_t records, std::size_t textBytes) {
    owned_.reserve(owned_.size() + records);
    // A list that shares its text copies nothing, so creating the rare part for a buffer would
    // waste memory.
    if (textBytes > 0 && !shared_) {
        std::string& text = MakeRare().text;
        text.reserve(text.size() + textBytes);
    }
}

KeywordRecordList::Rare& KeywordRecordList::MakeRare() {
    if (!rare_) {
        rare_ = std::make_unique<Rare>();
    }
    return *rare_;
}

void KeywordRecordList::ShareText(std::shared_ptr<const std::string> text) {
    // Offsets already handed out refer to the list's own buffer and would point at unrelated bytes
    // once the shared text took its place.
    if (!owned_.empty() || categoryCount_ > 0) {
        throw std::logic_error("a list shares its text from its first record");
    }
    shared_ = std::move(text);
}

bool IsViewOf(std::string_view view, const std::string& text) {
    // The built-in comparison of pointers into different strings has no specified result;
    // std::less_equal gives a total order. Both ends are inclusive, so an empty view at the very
    // end of the text counts as inside.
    const std::less_equal<const char*> notAfter;
    return notAfter(text.data(), view.data()) &&
           notAfter(view.data() + view.size(), text.data() + text.size());
}

std::uint32_t KeywordRecordList::Append(std::string_view bytes) {
    if (shared_) {
        // An empty view may point anywhere, even to null, so it is not checked; with length 0,
        // offset 0 is valid in whatever text there is.
        if (bytes.empty()) {
            return 0;
        }
        if (!IsViewOf(bytes, *shared_)) {
            throw std::invalid_argument("not a view of the shared text");
        }
        const auto offset = static_cast<std::size_t>(bytes.data() - shared_->data());
        // The end is checked, not just the start, so that offset plus length also fits in 32 bits.
        if (offset + bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("keyword list too long");
        }
        return static_cast<std::uint32_t>(offset);
    }
    std::string& text = MakeRare().text;
    // The buffer never grows past the limit because of this check, so the subtraction cannot wrap.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - text.size()) {
        throw std::length_error("keyword list too long");
    }
    const auto offset = static_cast<std::uint32_t>(text.size());
    text.append(bytes);
    return offset;
}

void KeywordRecordList::Add(std::string_view categoryAddress, std::string_view searchAddress,
                            std::string_view keyword) {
    BeginCategory(categoryAddress);
    AddInCategory(searchAddress, keyword);
}

void KeywordRecordList::BeginCategory(std::string_view categoryAddress) {
    if (categoryCount_ > 0) {
        const Span& last = Category(categoryCount_ - 1);
        // Only the latest address is compared: A, A, B, A gives three entries, A, B and A, not
        // two.
        if (Text(last.offset, last.length) == categoryAddress) {
            return;
        }
    }
    const Span span{Append(categoryAddress), static_cast<std::uint32_t>(categoryAddress.size())};
    if (categoryCount_ == 0) {
        firstCategory_ = span;
    } else {
        MakeRare().laterCategories.push_back(span);
    }
    // Counted last, so that an exception from Append or push_back leaves the number of categories
    // as it was.
    ++categoryCount_;
}

void KeywordRecordList::AddInCategory(std::string_view searchAddress, std::string_view keyword) {
    // Records need a category index, so a list without one gets an empty address as entry 0;
    // otherwise the count minus 1 below would wrap.
    if (categoryCount_ == 0) {
        BeginCategory({});
    }
    const std::uint32_t text = Append(keyword);
    const std::uint32_t search = Append(searchAddress);
    owned_.push_back(KeywordRecord(*this, text, static_cast<std::uint32_t>(keyword.size()), search,
                                   static_cast<std::uint32_t>(searchAddress.size()),
                                   categoryCount_ - 1));
}

void KeywordRecordList::AddReference(const KeywordRecord& record) {
    // Only the pointer is kept, so the record's list must be complete, with its records no longer
    // moving, and must outlive this use of it.
    MakeRare().references.push_back(&record);
}

namespace {

constexpr auto kSeparatorLength = static_cast<Pos>(kFieldSeparator.size());

// Just after a separator found at `at`, or -1 when none was found, so that a missing separator
// never restarts a search from the front of the line.
Pos After(Pos at) {
    return at < 0 ? -1 : at + kSeparatorLength;
}

// `at` must not lie beyond the end of the line, or the unsigned subtraction wraps.
bool StartsAt(std::string_view line, std::size_t at, std::string_view what) {
    return line.size() - at >= what.size() && line.compare(at, what.size(), what) == 0;
}

// The separators of a line at or after a position, for searches that only move forward.
class SeparatorCursor {
public:
    explicit SeparatorCursor(const std::vector<Pos>& separators) : separators_(separators) {}

    // The first separator at or after `from`, or -1; -1 for a negative `from`.
    Pos Next(Pos from) {
        if (from < 0) {
            return -1;
        }
        while (next_ < separators_.size() && separators_[next_] < from) {
            ++next_;
        }
        return next_ < separators_.size() ? separators_[next_] : -1;
    }

private:
    const std::vector<Pos>& separators_;
    std::size_t next_ = 0;
};

} // namespace

void ScanLine(std::string_view line, LineLayout& layout) {
    layout.cat = layout.subcat = layout.subOfSubcat = layout.keyword = -1;
    layout.separators.clear();
    const std::size_t size = line.size();
    // Every marker and the separator begin with "~" followed by a distinct letter.
    const auto tildeAt = [&](std::size_t pos) {
        if (pos + 1 >= size) {
            return;
        }
        const Pos here = static_cast<Pos>(pos);
        switch (line[pos + 1]) {
        case '|':
            if (pos + 2 < size && line[pos + 2] == '~') {
                layout.separators.push_back(here);
            }
            break;
        // The third byte first: a field that merely begins with the letter costs no compare.
        case 'C':
            // Later markers of the same kind are ignored, as the first position is the one kept.
            if (layout.cat < 0 && pos + 2 < size && line[pos + 2] == 'A' &&
                StartsAt(line, pos, kCatMarker)) {
                layout.cat = here;
            }
            break;
        case 'S':
            if (pos + 2 >= size || line[pos + 2] != 'U') {
                break;
            }
            // Both markers begin with "~SU", so the full text decides. The "SUBCAT~" inside the
            // longer marker has no "~" before it and is not taken for the shorter one.
            if (layout.subcat < 0 && StartsAt(line, pos, kSubcatMarker)) {
                layout.subcat = here;
            } else if (layout.subOfSubcat < 0 && StartsAt(line, pos, kSubOfSubcatMarker)) {
                layout.subOfSubcat = here;
            }
            break;
        case 'K':
            if (layout.keyword < 0 && pos + 2 < size && line[pos + 2] == 'E' &&
                StartsAt(line, pos, kKeywordMarker)) {
                layout.keyword = here;
            }
            break;
        default:
            break;
        }
    };
    const char* const begin = line.data();
    std::size_t pos = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a keyword line has a "~" every few bytes, too often for memchr.
    const __m128i tilde = _mm_set1_epi8('~');
    for (; pos + 16 <= size; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + pos));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, tilde)));
        // Each set bit is a "~" in the block, taken lowest first so that separators are stored in
        // ascending order: mask 10 gives bytes 1 and 3. A marker may run on past the block, since
        // tildeAt checks against the whole line.
        while (mask != 0) {
            tildeAt(pos + static_cast<std::size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    // Handles the last bytes, fewer than sixteen, after the block loop, or the whole line without
    // SSE2.
    while (pos < size) {
        const auto* found = static_cast<const char*>(std::memchr(begin + pos, '~', size - pos));
        if (found == nullptr) {
            break;
        }
        pos = static_cast<std::size_t>(found - begin);
        tildeAt(pos);
        ++pos;
    }
}

CategoryLineFields CategoryFields(std::string_view line, const LineLayout& layout, Pos marker,
                                  std::size_t markerLength) {
    SeparatorCursor separators(layout.separators);
    // In "~CAT~Art~|~x~|~" the separators are at 8 and 12, so the name is the text from 5 up to 8
    // and the address from 11 up to 12.
    const Pos nameEnd = separators.Next(marker);
    const Pos addressStart = After(nameEnd);
    const Pos addressEnd = separators.Next(addressStart);
    return {Substring(line, marker + static_cast<Pos>(markerLength), nameEnd),
            SubstringView(line, addressStart, addressEnd)};
}

std::unique_ptr<KeywordRecordList>
KeywordPairs(std::string_view line, const LineLayout& layout, Pos fieldStart, Pos firstSearch,
             std::string_view categoryAddress,
             const std::shared_ptr<const std::string>& sharedText) {
    // Once to measure the pairs, once to keep them, so that the list takes exactly their room.
    auto scan = [&](auto pair) {
        SeparatorCursor separators(layout.separators);
        Pos start = fieldStart;
        Pos searchFrom = firstSearch;
        while (true) {
            // For "~KEYWORD~pen~|~u~|~" with both starts at 9, the separators at 12 and 16 give
            // the pair "pen" and "u"; the next search, from 19, finds none and ends the scan.
            const Pos keywordEnd = separators.Next(searchFrom);
            if (keywordEnd < 0) {
                break;
            }
            const Pos addressStart = After(keywordEnd);
            const Pos addressEnd = separators.Next(addressStart);
            pair(SubstringView(line, start, keywordEnd),
                 SubstringView(line, addressStart, addressEnd));
            if (addressEnd < 0) {
                break;
            }
            start = After(addressEnd);
            searchFrom = start;
        }
    };
    std::size_t pairs = 0;
    std::size_t bytes = categoryAddress.size();
    scan([&](std::string_view keyword, std::string_view address) {
        ++pairs;
        bytes += keyword.size() + address.size();
    });
    auto list = std::make_unique<KeywordRecordList>();
    // A list has a single text for all its offsets, so sharing needs both the line and the address
    // inside it; if either lies elsewhere, everything is copied.
    if (sharedText && IsViewOf(line, *sharedText) &&
        (categoryAddress.empty() || IsViewOf(categoryAddress, *sharedText))) {
        list->ShareText(sharedText);
        bytes = 0;
    }
    list->Reserve(pairs, bytes);
    // A line without pairs yields an empty list that stores no address. It is still a list and not
    // null, which matters to BuildTopKeywords: it skips an empty list but stops at a missing one.
    if (pairs > 0) {
        list->BeginCategory(categoryAddress);
    }
    scan([&](std::string_view keyword, std::string_view address) {
        // The scan gives the keyword first, while AddInCategory takes the search address first.
        list->AddInCategory(address, keyword);
    });
    return list;
}

} // namespace bidmoor
