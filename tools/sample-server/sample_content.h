#pragma once
// Every file and page of the sample marketplace, made once from the seed, the size and the port.

#include "sample_catalog.h"
#include "sample_search.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bidmoor::sample {

// Host names; each ends in ".localhost", which resolves to loopback without any name service.
namespace hosts {
inline constexpr std::string_view kVendor = "www.vendor.localhost";
inline constexpr std::string_view kVendorBackup = "backup.vendor.localhost";
inline constexpr std::string_view kSuggest = "suggest.localhost";
inline constexpr std::string_view kListingsUSA = "listings.usa.localhost";
inline constexpr std::string_view kSearchUSA = "search.usa.localhost";
inline constexpr std::string_view kCgiUSA = "cgi.usa.localhost";
inline constexpr std::string_view kWwwUSA = "www.usa.localhost";
inline constexpr std::string_view kDomainUSA = "usa.localhost";
inline constexpr std::string_view kListingsUK = "listings.uk.localhost";
inline constexpr std::string_view kSearchUK = "search.uk.localhost";
inline constexpr std::string_view kCgiUK = "cgi.uk.localhost";
inline constexpr std::string_view kWwwUK = "www.uk.localhost";
inline constexpr std::string_view kDomainUK = "uk.localhost";
} // namespace hosts

// Banner pictures named by the banner list, in list order; the last one is animated.
inline constexpr std::string_view kBannerFiles[] = {"banner1.gif", "banner2.gif", "banner3.gif"};

class SampleContent {
public:
    // `listingRows` rows on every category listing page, `searchRows` on every search result
    // page.
    SampleContent(unsigned seed, int size, int port, int listingRows = 25,
                  int searchRows = kSearchRowsPerPage);

    // "http://HOST:PORT"
    std::string Url(std::string_view host) const;
    std::string ListingsUrl(Site site) const;
    std::string SearchUrl(Site site) const; // ends with "/"

    const SiteCatalog& Catalog(Site site) const { return site == Site::USA ? usa_ : uk_; }
    const std::string& KeywordFile(Site site) const {
        return site == Site::USA ? usaKeywords_ : ukKeywords_;
    }
    const std::string& OverviewPage(Site site) const {
        return site == Site::USA ? usaOverview_ : ukOverview_;
    }
    const std::string& WholesaleFile() const { return wholesale_; }
    const std::string& BannerList() const { return banners_; }

    // A category listing page in one of its views, page 1 or a further page named by its
    // "QQpgnZ" suffix; nothing when the path names no category or page.
    std::optional<std::string> CategoryPage(Site site, std::string_view path) const;
    const CatalogCategory* CategoryById(Site site, long id) const;
    int ListingRows() const { return listingRows_; }
    unsigned Seed() const { return seed_; }
    // The home page of a supplier of the wholesale file; nothing for other hosts.
    std::optional<std::string> SupplierPage(std::string_view host) const;

    std::string VendorHome() const;
    std::optional<std::string> VendorOffer(std::string_view path) const;
    std::string SitePage(Site site, std::string_view path) const;
    std::string SearchPage(Site site, std::string_view target) const;
    std::string CgiPage(Site site, std::string_view target) const;
    std::string SuggestPage(std::string_view target) const;

private:
    std::string RenderKeywordFile(const SiteCatalog& catalog) const;
    std::string RenderOverview(const SiteCatalog& catalog) const;
    std::string RenderWholesale(unsigned seed, int size);
    std::string RenderBanners() const;
    void Index(Site site, const std::vector<CatalogCategory>& categories);

    int port_;
    unsigned seed_;
    int listingRows_;
    int searchRows_;
    SiteCatalog usa_;
    SiteCatalog uk_;
    std::unordered_map<long, const CatalogCategory*> usaById_;
    std::unordered_map<long, const CatalogCategory*> ukById_;
    std::string usaKeywords_;
    std::string ukKeywords_;
    std::string usaOverview_;
    std::string ukOverview_;
    std::string wholesale_;
    std::string banners_;
    std::map<std::string, std::string, std::less<>> suppliers_; // host -> company
};

// Text as a page writes it: "&" as "&amp;", "'" as "&#39;", "<" and ">" as entities.
std::string HtmlText(std::string_view text);

// A request's text with each "%XX" turned back into its byte.
std::string PercentDecoded(std::string_view text);

// A stable hash of a word (FNV-1a from `seed`), so that the same word always gives the same page.
std::uint64_t WordHash(std::string_view word, std::uint64_t seed = 0);

} // namespace bidmoor::sample
