#pragma once
// The marketplace's search result pages for any keyword, in the USA and the UK layout: the
// page count after "<b>Page 1</b>", fifty listings a page (or as many as asked for), and further
// pages by their offset.

#include "sample_catalog.h"

#include <optional>
#include <string>
#include <string_view>

namespace bidmoor::sample {

inline constexpr int kSearchRowsPerPage = 50;
// A further result page: the keyword, this, the offset of its first result, kSearchPageEnd.
inline constexpr std::string_view kSearchPageOffset = "_W0QQfrtsZ";
inline constexpr std::string_view kSearchPageEnd = "QQfsooZ1QQfsopZ1";

// The page count a keyword's result pages claim, as the page writes it: the digits that end the
// keyword, of any length, grouped with "," ("lamp37": "37", "lamp1000": "1,000"); a keyword
// without them has 1 to 12 pages, from its letters. Empty when the count is 0: no results.
std::string SearchPageCountText(std::string_view keyword);

struct SearchTarget {
    std::string keyword; // percent-decoded
    long long page = 0;  // from 0: the offset over 50
};
// The keyword and page of a search host's target ("/KEYWORD" or with the paging suffix).
SearchTarget ParseSearchTarget(std::string_view target);

// A result page of `rows` listings; the page without a suffix is the first one. The offsets of
// the further pages go by kSearchRowsPerPage whatever `rows` is.
std::string RenderSearchPage(Site site, const SearchTarget& target, unsigned seed,
                             std::string_view itemHost, int rows = kSearchRowsPerPage);

} // namespace bidmoor::sample
