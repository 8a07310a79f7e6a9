#include "pages/search_terms_scan.h"

#include "text/clean_text.h"
#include "text/search.h"

namespace bidmoor {

namespace {

// Between the end of the count and the "<" of the term's link: "</td><td>&nbsp;".
constexpr Pos kCountToLink = 15;
// The "&nbsp;" before the count.
constexpr Pos kSpaceEntity = 6;

// FindLastBefore for positions that never go down, as the scan's do: each call looks back only
// over the text that the call before has not seen, so a page costs one pass however many terms
// it holds and however far apart their markers are.
class LastBefore {
public:
    explicit LastBefore(char wanted) : wanted_(wanted) {}

    // The last `wanted` before `position` (0 < position <= the page's length), or -1.
    Pos Find(std::string_view page, Pos position) {
        if (position > seen_) {
            const std::string_view fresh = page.substr(static_cast<std::size_t>(seen_),
                                                       static_cast<std::size_t>(position - seen_));
            if (const auto at = fresh.rfind(wanted_); at != std::string_view::npos) {
                found_ = seen_ + static_cast<Pos>(at);
            }
            seen_ = position;
        }
        return found_;
    }

private:
    char wanted_;
    Pos seen_ = 0;
    Pos found_ = -1;
};

} // namespace

std::vector<SearchTermRow> ScanSearchTerms(std::string_view page) {
    std::vector<SearchTermRow> rows;
    LastBefore tagOpen('<');
    LastBefore ampersand('&');
    long rank = 1;
    for (Pos p = Find(page, kSearchTermMarker); p >= 0;) {
        const Pos a = Find(page, kSearchTermEnd, p);
        if (a < 0) {
            break;
        }
        SearchTermRow row;
        row.rank = std::to_string(rank++);
        row.term =
            CleanedText(SubstringView(page, p + static_cast<Pos>(kSearchTermMarker.size()), a));
        // The count ends 15 characters before the link's "<" and starts after the "&nbsp;"
        // before it. Where the link stands so near the top of the page that the count would end
        // before the page starts, or no "&" comes before that end, the row has no count: the
        // plain primitives would then search the whole page or cut from an arbitrary position.
        const Pos l = tagOpen.Find(page, a);
        const Pos e = l - kCountToLink;
        if (l >= 0 && e > 0) {
            if (const Pos s = ampersand.Find(page, e); s >= 0) {
                row.occurrences = Substring(page, s + kSpaceEntity, e);
            }
        }
        rows.push_back(std::move(row));
        p = Find(page, kSearchTermMarker, a);
    }
    return rows;
}

} // namespace bidmoor
