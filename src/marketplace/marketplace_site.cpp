/*
 * Builds addresses by joining text. The MarketplaceSite constructor derives a site's fixed parts
 * once from its settings, and the member functions append a word, an offset or an item number to
 * them. The free functions work on an address passed in, replacing a piece of it or adding a
 * suffix. Words and item numbers are joined in exactly as given, so callers pass them in the form
 * the address needs.
 */
#include "marketplace/marketplace_site.h"

#include "text/search.h"

namespace bidmoor {

namespace {

std::string WithoutScheme(std::string_view url) {
    const auto at = url.find("://");
    return std::string(at == std::string_view::npos ? url : url.substr(at + 3));
}

// Only `text` is folded to lower case, so the prefix must be lower case already. The folding
// covers A to Z and does not depend on the locale.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lowerPrefix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool IsBrowsableAddress(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// The item link marker holds "&amp;" because it is written as HTML source spells a link, while the
// item page address has the plain "&" of a real request. Any id other than USA gets "Pounds".
MarketplaceSite::MarketplaceSite(SiteId id, const SiteSettings& settings)
    : id_(id), listingsUrl_(settings.listingsUrl),
      listingsHost_(WithoutScheme(settings.listingsUrl)), domainSuffix_("." + settings.domain),
      searchUrl_(settings.searchUrl),
      itemPageUrl_(settings.itemHost + "/ws/eBayISAPI.dll?ViewItem&item="),
      itemLinkMarker_(settings.itemHost + "/ws/eBayISAPI.dll?ViewItem&amp;category"),
      loginUrl_(settings.loginHost + "/aw-cgi/eBayISAPI.dll?MyEbayLogin"),
      currencyWord_(id == SiteId::USA ? "Dollars" : "Pounds") {}

std::string MarketplaceSite::SearchAddress(std::string_view word) const {
    return searchUrl_ + std::string(word);
}

// For the word "lamp" and offset 50 the search address is followed by
// "lamp_W0QQfrtsZ50QQfsooZ1QQfsopZ1".
std::string MarketplaceSite::FurtherResultPage(std::string_view word, long offset) const {
    return SearchAddress(word) + "_W0QQfrtsZ" + std::to_string(offset) + "QQfsooZ1QQfsopZ1";
}

std::string MarketplaceSite::ItemPage(std::string_view itemNumber) const {
    return itemPageUrl_ + std::string(itemNumber);
}

std::string CategoryViewAddress(std::string_view categoryAddress, CategoryView view) {
    std::string address(categoryAddress);
    switch (view) {
    case CategoryView::Current:
        break;
    // An address ending in "list/abc" then ends in "newtoday/all/abc"; the next two cases work
    // alike.
    case CategoryView::NewToday:
        ReplaceAll(address, "list/", "newtoday/all/");
        break;
    case CategoryView::EndingToday:
        ReplaceAll(address, "list/", "endtoday/all/");
        break;
    case CategoryView::GoingGoingGone:
        ReplaceAll(address, "list/", "going/all/");
        break;
    }
    return address;
}

// Adds the same sort pair as SortSuffix does for EndingFirst, but without the leading "_W0".
std::string HotItemListingPage(std::string_view categoryLink) {
    return std::string(categoryLink) + "QQsosortpropertyZ1";
}

std::string_view SortSuffix(SearchSort sort) {
    switch (sort) {
    case SearchSort::EndingFirst:
        return "_W0QQsosortpropertyZ1";
    case SearchSort::NewlyListed:
        return "_W0QQsosortorderZ2QQsosortpropertyZ2";
    case SearchSort::LowestPriced:
        return "_W0QQsosortpropertyZ3";
    case SearchSort::HighestPrice:
        return "_W0QQsosortorderZ2QQsosortpropertyZ3";
    }
    // Reached only by a value outside the enumerators; SortedSearch then returns the address
    // unsorted.
    return {};
}

std::string SortedSearch(std::string_view searchAddress, SearchSort sort) {
    return std::string(searchAddress) + std::string(SortSuffix(sort));
}

std::string ItemPageLink(std::string_view link) {
    std::string out(link);
    ReplaceAll(out, "amp;", "");
    return out;
}

std::string SearchTermsAddress(std::string_view suggestionUrl, std::string_view word) {
    return std::string(suggestionUrl) + "/d/searchinventory/suggestion/?term=" + std::string(word);
}

std::string VendorFile(std::string_view vendorBaseUrl, std::string_view path) {
    return std::string(vendorBaseUrl) + std::string(path);
}

} // namespace bidmoor
