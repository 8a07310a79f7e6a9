// The URL encoding of every address the program fetches, and the addresses made from remote and
// stored texts (category addresses, search addresses, item links, the site settings). The input's
// lines are the site's settings, then a word; the whole input is also one address.

#include "fuzz_input.h"

#include "marketplace/marketplace_site.h"
#include "net/page_fetch.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    const std::string_view input = bidmoor::fuzz::Bytes(data, size);

    const std::string encoded = bidmoor::EncodeUnsafeUrlBytes(input);
    // Counts control characters, the space, 0x7F and all bytes above it. The cast matters where
    // char is signed: 0xE9 would otherwise compare as a negative number.
    const auto unsafe =
        static_cast<std::size_t>(std::count_if(input.begin(), input.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte <= 0x20 || byte >= 0x7F;
        }));
    // An unsafe byte grows from one byte to three, so "a b" must come out 3 + 2 = 5 bytes long.
    // "%" is not counted, so "a%20b" has to keep its length of 5 and an escape already there is
    // not escaped again.
    Check(encoded.size() == input.size() + 2 * unsafe, "three bytes for every unsafe byte");
    Check(std::none_of(encoded.begin(), encoded.end(),
                       [](char c) {
                           const auto byte = static_cast<unsigned char>(c);
                           return byte <= 0x20 || byte >= 0x7F;
                       }),
          "no unsafe byte left");

    // Five lines go to the settings and the word is whatever remains, so it can itself hold line
    // breaks.
    std::string_view rest = input;
    bidmoor::SiteSettings settings;
    settings.listingsUrl = bidmoor::fuzz::TakeLine(rest);
    settings.domain = bidmoor::fuzz::TakeLine(rest);
    settings.searchUrl = bidmoor::fuzz::TakeLine(rest);
    settings.itemHost = bidmoor::fuzz::TakeLine(rest);
    settings.loginHost = bidmoor::fuzz::TakeLine(rest);
    const std::string_view word = rest;
    const bidmoor::MarketplaceSite site(bidmoor::SiteId::UK, settings);
    // An empty host passes too, as every text ends with the empty one.
    Check(settings.listingsUrl.ends_with(site.listingsHost()), "the host is the end of the URL");
    Check(site.SearchAddress(word).ends_with(word), "a search address ends with its word");
    (void)site.FurtherResultPage(word, static_cast<long>(size));
    (void)site.ItemPage(word);
    // No property is checked for these addresses; the calls only have to return for any word.
    for (const auto view :
         {bidmoor::CategoryView::Current, bidmoor::CategoryView::NewToday,
          bidmoor::CategoryView::EndingToday, bidmoor::CategoryView::GoingGoingGone}) {
        (void)bidmoor::CategoryViewAddress(word, view);
    }
    // The word must stay whole at the front, so a sort order can only be added behind it.
    for (const auto sort : {bidmoor::SearchSort::EndingFirst, bidmoor::SearchSort::NewlyListed,
                            bidmoor::SearchSort::LowestPriced, bidmoor::SearchSort::HighestPrice}) {
        Check(bidmoor::SortedSearch(word, sort).starts_with(word),
              "a sorted search keeps its address");
    }
    // Only the length is compared: a link with "&amp;" may come back four characters shorter for
    // each one, but never longer than the word.
    Check(bidmoor::ItemPageLink(word).size() <= word.size(), "an item link only loses \"amp;\"");
    (void)bidmoor::HotItemListingPage(word);
    (void)bidmoor::SearchTermsAddress(settings.searchUrl, word);
    (void)bidmoor::VendorFile(settings.listingsUrl, word);
    return 0;
}
