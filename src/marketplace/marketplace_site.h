#pragma once
// The two marketplace sites and every address the program fetches or opens.

#include "marketplace/settings.h"

#include <string>
#include <string_view>

namespace bidmoor {

enum class SiteId { USA, UK };

// The four views of a category page, made from its address by replacing "list/".
enum class CategoryView { Current, NewToday, EndingToday, GoingGoingGone };

// Sort orders of a word search, appended to the search address.
enum class SearchSort { EndingFirst, NewlyListed, LowestPriced, HighestPrice };

class MarketplaceSite {
public:
    MarketplaceSite(SiteId id, const SiteSettings& settings);

    SiteId id() const { return id_; }
    const std::string& listingsUrl() const { return listingsUrl_; }
    const std::string& listingsHost() const { return listingsHost_; }
    const std::string& domainSuffix() const { return domainSuffix_; }
    const std::string& searchUrl() const { return searchUrl_; }
    const std::string& itemPageUrl() const { return itemPageUrl_; }
    const std::string& itemLinkMarker() const { return itemLinkMarker_; }
    const std::string& loginUrl() const { return loginUrl_; }
    const std::string& currencyWord() const { return currencyWord_; }

    // The listings overview page.
    const std::string& ListingsOverviewUrl() const { return listingsUrl_; }
    // searchUrl + word, the word unchanged.
    std::string SearchAddress(std::string_view word) const;
    // A further result page of a word search, from the result offset.
    std::string FurtherResultPage(std::string_view word, long offset) const;
    // itemPageUrl + item number.
    std::string ItemPage(std::string_view itemNumber) const;

private:
    SiteId id_;
    std::string listingsUrl_;
    std::string listingsHost_;
    std::string domainSuffix_;
    std::string searchUrl_;
    std::string itemPageUrl_;
    std::string itemLinkMarker_;
    std::string loginUrl_;
    std::string currencyWord_;
};

// A category page address in one of its four views.
std::string CategoryViewAddress(std::string_view categoryAddress, CategoryView view);
// A category listing page read by the hot item query.
std::string HotItemListingPage(std::string_view categoryLink);
// A search address (built or taken from a keyword file) with a sort suffix.
std::string SortedSearch(std::string_view searchAddress, SearchSort sort);
std::string_view SortSuffix(SearchSort sort);
// A link taken from an item page, opened with every "amp;" removed.
std::string ItemPageLink(std::string_view link);
// The popular search terms of a word.
std::string SearchTermsAddress(std::string_view suggestionUrl, std::string_view word);

// True for http:// and https:// addresses (scheme in any case). Addresses come from remote pages
// and files, so nothing else (file:, javascript:, ftp:, a leading "-") is ever opened in the
// browser or written as a link into an export.
bool IsBrowsableAddress(std::string_view address);

// Files on the vendor's web server.
inline constexpr std::string_view kCategoryListUSA = "/CategoryListUSA2.txt";
inline constexpr std::string_view kCategoryListUK = "/CategoryListUK2.txt";
inline constexpr std::string_view kBannerList = "/BidmoorBanners.txt";
inline constexpr std::string_view kWholesaleItems = "/WholesaleItems.txt";
std::string VendorFile(std::string_view vendorBaseUrl, std::string_view path);

} // namespace bidmoor
