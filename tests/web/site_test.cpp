/*
 * Checks the addresses built from a site's settings, and how those settings are loaded from an ini
 * file. The site tests fill in SiteSettings by hand and compare whole strings, so a changed
 * separator or escape shows up at once. The settings test loads a small file and compares it with
 * the defaults, since whatever the file leaves out or gets wrong falls back to them.
 */
#include "support/test_support.h"
#include "web/marketplace_site.h"
#include "web/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace bidmoor {
namespace {

// The fields are filled by position. Each has its own host name, so two swapped fields would show
// in the expected addresses.
SiteSettings Usa() {
    return {"http://listings.usa.test", "usa.test", "http://search.usa.test/",
            "http://cgi.usa.test", "http://signin.usa.test"};
}
SiteSettings Uk() {
    return {"http://listings.uk.test", "uk.test", "http://search.uk.test/", "http://cgi.uk.test",
            "http://signin.uk.test"};
}

TEST(MarketplaceSite, FieldsComeFromTheSitesOwnSettings) {
    const CMarketplaceSite usa(SiteId::USA, Usa());
    const CMarketplaceSite uk(SiteId::UK, Uk());
    EXPECT_EQ(usa.listingsUrl(), "http://listings.usa.test");
    // The host is the listings address without its scheme, and the domain suffix below is the
    // configured domain with a dot put in front.
    EXPECT_EQ(usa.listingsHost(), "listings.usa.test");
    EXPECT_EQ(usa.domainSuffix(), ".usa.test");
    EXPECT_EQ(usa.searchUrl(), "http://search.usa.test/");
    EXPECT_EQ(usa.itemPageUrl(), "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&item=");
    // Written with "&amp;" as links appear in HTML source, whereas the item page address above is
    // meant for a request and has a plain "&".
    EXPECT_EQ(usa.itemLinkMarker(), "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&amp;category");
    EXPECT_EQ(usa.loginUrl(), "http://signin.usa.test/aw-cgi/eBayISAPI.dll?MyEbayLogin");
    // The currency word follows from the SiteId; none of the five settings carries it.
    EXPECT_EQ(usa.currencyWord(), "Dollars");
    EXPECT_EQ(uk.listingsHost(), "listings.uk.test");
    EXPECT_EQ(uk.domainSuffix(), ".uk.test");
    EXPECT_EQ(uk.loginUrl(), "http://signin.uk.test/aw-cgi/eBayISAPI.dll?MyEbayLogin");
    EXPECT_EQ(uk.currencyWord(), "Pounds");
}

TEST(MarketplaceSite, EveryAddressForm) {
    const CMarketplaceSite usa(SiteId::USA, Usa());
    // Contains "list/" once, which is the part the category views replace, and already has the
    // "_W0" part that a plain search address lacks.
    const std::string cat = "http://listings.usa.test/list/Antiques_W0QQsocmdZListingItemList";
    struct Case {
        std::string got;
        std::string expected;
    };
    // The views replace every "list/", so an address with two gets two replacements and one with
    // none comes back unchanged. Sorting a search adds "_W0" before the first "QQ", while the hot
    // item page adds only the "QQ" part because its address has "_W0" already. Search words go in
    // as they are, with spaces and "&" unescaped. An item link loses even a doubled escape:
    // "&amp;amp;d" becomes "&d".
    const Case cases[] = {
        {usa.ListingsOverviewUrl(), "http://listings.usa.test"},
        {CategoryViewAddress(cat, CategoryView::Current), cat},
        {CategoryViewAddress(cat, CategoryView::NewToday),
         "http://listings.usa.test/newtoday/all/Antiques_W0QQsocmdZListingItemList"},
        {CategoryViewAddress(cat, CategoryView::EndingToday),
         "http://listings.usa.test/endtoday/all/Antiques_W0QQsocmdZListingItemList"},
        {CategoryViewAddress(cat, CategoryView::GoingGoingGone),
         "http://listings.usa.test/going/all/Antiques_W0QQsocmdZListingItemList"},
        {CategoryViewAddress("http://x.test/a", CategoryView::GoingGoingGone), "http://x.test/a"},
        {CategoryViewAddress("http://x.test/list/list/", CategoryView::NewToday),
         "http://x.test/newtoday/all/newtoday/all/"},
        {HotItemListingPage(cat), cat + "QQsosortpropertyZ1"},
        {usa.SearchAddress("lava lamp & shade"), "http://search.usa.test/lava lamp & shade"},
        {SortedSearch(usa.SearchAddress("tv"), SearchSort::EndingFirst),
         "http://search.usa.test/tv_W0QQsosortpropertyZ1"},
        {SortedSearch("http://s.test/tv", SearchSort::NewlyListed),
         "http://s.test/tv_W0QQsosortorderZ2QQsosortpropertyZ2"},
        {SortedSearch("http://s.test/tv", SearchSort::LowestPriced),
         "http://s.test/tv_W0QQsosortpropertyZ3"},
        {SortedSearch("http://s.test/tv", SearchSort::HighestPrice),
         "http://s.test/tv_W0QQsosortorderZ2QQsosortpropertyZ3"},
        {usa.FurtherResultPage("tv", 150),
         "http://search.usa.test/tv_W0QQfrtsZ150QQfsooZ1QQfsopZ1"},
        {usa.ItemPage("1234567"), "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&item=1234567"},
        {ItemPageLink("http://x.test/a?b=1&amp;c=2&amp;amp;d"), "http://x.test/a?b=1&c=2&d"},
        {usa.loginUrl(), "http://signin.usa.test/aw-cgi/eBayISAPI.dll?MyEbayLogin"},
        {SearchTermsAddress("http://suggest.test", "red shoes"),
         "http://suggest.test/d/searchinventory/suggestion/?term=red shoes"},
        {VendorFile("http://v.test", kCategoryListUSA), "http://v.test/CategoryListUSA2.txt"},
        {VendorFile("http://v.test", kCategoryListUK), "http://v.test/CategoryListUK2.txt"},
        {VendorFile("http://v.test", kBannerList), "http://v.test/BidmoorBanners.txt"},
        {VendorFile("http://v.test", kWholesaleItems), "http://v.test/WholesaleItems.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Settings, DefaultsAndOverrides) {
    const Settings d = Settings::Defaults();
    EXPECT_EQ(d.network.connectTimeoutSeconds, 30);
    EXPECT_EQ(d.network.stallTimeoutSeconds, 60);
    EXPECT_EQ(d.browserCommand, "xdg-open");
    // The .example domain is reserved for documentation, so the defaults name no real host.
    EXPECT_NE(d.vendor.webSite.find(".example"), std::string::npos);
    EXPECT_NE(d.vendor.fallback.find(".example"), std::string::npos);
    EXPECT_NE(d.usa.listingsUrl, d.uk.listingsUrl);

    test::TempDir dir;
    const std::string path = dir.File("b.ini");
    // The quoted value holds a comma and a semicolon, which must survive while the quotes
    // themselves are dropped. The stall timeout is deliberately not a number.
    test::WriteFile(path, "[vendor]\nweb_site=http://v.test\nftp_password=\"a,b;c\"\n"
                          "[uk]\nsearch_url=http://s.uk.test/\n"
                          "[network]\nconnect_timeout=5\nstall_timeout=bogus\n");
    const Settings s = Settings::Load(path);
    EXPECT_EQ(s.vendor.webSite, "http://v.test");
    EXPECT_EQ(s.vendor.ftpPassword, "a,b;c");
    // A key left out keeps its default even when its section is in the file; the same holds for a
    // site whose section is missing altogether.
    EXPECT_EQ(s.vendor.fallback, d.vendor.fallback);
    EXPECT_EQ(s.uk.searchUrl, "http://s.uk.test/");
    EXPECT_EQ(s.usa.searchUrl, d.usa.searchUrl);
    EXPECT_EQ(s.network.connectTimeoutSeconds, 5);
    // The bad value falls back to 60 on its own, and the good connect timeout beside it is still
    // taken.
    EXPECT_EQ(s.network.stallTimeoutSeconds, 60);
    // A missing file gives the defaults instead of an error.
    EXPECT_EQ(Settings::Load(dir.File("missing.ini")).vendor.webSite, d.vendor.webSite);
}

} // namespace
} // namespace bidmoor
