// The listing address scan on any overview page. The input's first line is the category key,
// the rest the page.

#include "pages/listing_cuts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    const std::string_view key = input.substr(0, line);
    const std::string_view page = line == std::string_view::npos ? "" : input.substr(line + 1);
    const auto addresses =
        bidmoor::ListingAddresses(page, key, "listings.usa.localhost", ".usa.localhost");
    // Each address is a link of its own further down the page.
    if (addresses.size() > page.size()) {
        __builtin_trap();
    }
    return 0;
}
