// The UK result page parser of the related keywords search on any page text: no crash, no read
// outside the page, linear time; a stop after k listings offers exactly the first k.

#include "fuzz_input.h"
#include "pages/related_cuts.h"
#include "research/related_search.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace bidmoor;
    const std::string_view page = fuzz::Bytes(data, size);
    constexpr std::string_view kMarker =
        "http://cgi.uk.localhost/ws/eBayISAPI.dll?ViewItem&amp;category";
    std::vector<ListingRow> all;
    RelatedPageHooks hooks;
    hooks.keepGoing = [] { return true; };
    hooks.offer = [&](ListingRow&& row) {
        (void)AcceptRelatedListing(row, RelatedFilter());
        all.push_back(std::move(row));
    };
    fuzz::Check(ParseUkRelatedPage(page, kMarker, hooks) == RelatedPageEnd::Done, "not stopped");
    fuzz::Check(all.size() <= size, "at most one listing per byte");

    const std::size_t half = all.size() / 2;
    std::size_t asked = 0;
    std::size_t offered = 0;
    hooks.keepGoing = [&] { return asked++ < half; };
    hooks.offer = [&](ListingRow&& row) {
        fuzz::Check(row.itemUrl == all[offered].itemUrl, "the same listings in the same order");
        ++offered;
    };
    ParseUkRelatedPage(page, kMarker, hooks);
    fuzz::Check(offered == half, "a stop ends the page at once");
    return 0;
}
