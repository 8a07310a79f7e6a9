#include "pages/listings_index.h"

#include "text/clean_text.h"
#include "text/search.h"

#include <algorithm>
#include <utility>

namespace bidmoor {

namespace {

constexpr std::string_view kCategoryEnd = "</b></a> (";
constexpr std::string_view kBold = "<b>";
constexpr std::string_view kLinkTag = "<a href=\"";
constexpr Pos kLinkTagLength = 9; // `<a href="`

// Calls found(a, b, c, p) for every top-level category of the page: p the marker after its name,
// a the "<" of the bold tag before it, b the "<" of the link tag before that, c the end of the
// key. Each backward search ends at the previous "<", and the bold tag is looked for only up to
// the marker (past it, every marker of a page without "<b>" would read the rest of the page).
template <typename Found> void ForEachCategoryLink(std::string_view page, Found found) {
    for (Pos p = Find(page, kCategoryEnd); p != -1; p = Find(page, kCategoryEnd, p + 1)) {
        // The backward searches look at the whole page when nothing lies before them; such a
        // marker has no tags of its own in front and is passed over.
        const Pos a = FindLastBefore(page, kBold, p);
        if (a < 0 || a >= p) {
            continue;
        }
        const Pos b = FindLastBefore(page, kLinkTag, a);
        if (b < 0 || b >= a) {
            continue;
        }
        const Pos c = Find(page.substr(0, static_cast<std::size_t>(p)), kBold, b) - 3;
        found(a, b, c, p);
    }
}

} // namespace

ListingsOverview BuildListingsOverview(std::string_view page) {
    ListingsOverview overview;
    ForEachCategoryLink(page, [&](Pos a, Pos b, Pos c, Pos p) {
        overview.names.push_back(CleanedText(SubstringView(page, a + 3, p)));
        overview.keys.push_back(Substring(page, b + kLinkTagLength, c));
        overview.linkStarts.push_back(b);
    });
    return overview;
}

std::vector<Pos> CategoryLinkStarts(std::string_view page) {
    std::vector<Pos> starts;
    ForEachCategoryLink(page, [&](Pos, Pos b, Pos, Pos) { starts.push_back(b); });
    return starts;
}

Pos CategorySectionEnd(const std::vector<Pos>& linkStarts, Pos begin, std::size_t pageSize) {
    const auto next = std::upper_bound(linkStarts.begin(), linkStarts.end(), begin);
    return next != linkStarts.end() ? *next : static_cast<Pos>(pageSize);
}

void ListingsIndex::Fill(std::string pageText, ListingsOverview overview) {
    if (ready_.IsSet()) {
        return;
    }
    pageText_ = std::move(pageText);
    overview_ = std::move(overview);
}

} // namespace bidmoor
