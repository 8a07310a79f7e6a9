// The UK listing page cut on any page text: no crash, no read outside the page, linear time.

#include "pages/listing_cuts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const bidmoor::ListingPage cut = bidmoor::CutUkListingPage(
        page, "http://cgi.uk.localhost/ws/eBayISAPI.dll?ViewItem&amp;category",
        "http://listings.uk.localhost");
    // Every item starts at a marker of its own, so there are never more items than bytes.
    if (cut.items.size() > size) {
        __builtin_trap();
    }
    return 0;
}
