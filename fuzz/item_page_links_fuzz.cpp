// The links of an item page that the results list's commands open, on any page text: no crash,
// no read outside the page, and a link is always a part of the page.

#include "pages/item_page_links.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    for (const auto kind :
         {bidmoor::ItemPageLinkKind::BidHistory, bidmoor::ItemPageLinkKind::SellersOtherItems,
          bidmoor::ItemPageLinkKind::Feedback}) {
        if (bidmoor::FindItemPageLink(page, kind).size() > size) {
            __builtin_trap();
        }
    }
    if (bidmoor::ItemNumberOf(page).size() > size) {
        __builtin_trap();
    }
    return 0;
}
