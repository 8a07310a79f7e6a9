// The listings overview page and its index: any page gives one name, key and link start per
// category, names and keys that take no more than twice the page, and link starts in page order.

#include "fuzz_input.h"

#include "pages/listings_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    const std::string_view page = bidmoor::fuzz::Bytes(data, size);
    bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
    Check(overview.names.size() == overview.keys.size() &&
              overview.keys.size() == overview.linkStarts.size(),
          "a name, a key and a link start per category");
    Check(bidmoor::CategoryLinkStarts(page) == overview.linkStarts, "the same link starts");
    std::size_t bytes = 0;
    bidmoor::Pos previous = -1;
    for (std::size_t i = 0; i < overview.keys.size(); ++i) {
        bytes += overview.names[i].size() + overview.keys[i].size();
        Check(overview.linkStarts[i] > previous, "link starts in page order");
        previous = overview.linkStarts[i];
        Check(page.substr(static_cast<std::size_t>(previous)).starts_with("<"),
              "a link begins with \"<\"");
        const bidmoor::Pos end = bidmoor::CategorySectionEnd(overview.linkStarts, previous, size);
        Check(end > previous && end <= static_cast<bidmoor::Pos>(size),
              "a section ends after it begins");
    }
    // Names lie between a bold tag and its marker, keys between a link tag and its bold tag.
    Check(bytes <= 2 * size, "names and keys are pieces of the page");
    bidmoor::ListingsIndex index;
    index.Fill(std::string(page), std::move(overview));
    index.Set();
    Check(index.pageText() == page && index.IsSet(), "the index keeps the page");
    return 0;
}
