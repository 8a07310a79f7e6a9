/*
 * Checks the addresses built for a marketplace site and the reading of the settings they come
 * from. The first tests compare MarketplaceSite and the free address functions with complete
 * expected strings. The others write small ini files, load them with Settings::Load and compare
 * both the values and the exact warning text. Numbers out of range are clamped, and texts that are
 * not numbers, like files that cannot be read, give the defaults with a warning.
 */
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bidmoor {
namespace {

// The values follow the field order of SiteSettings. The search address ends in a slash because
// the search terms are appended to it directly; the others have none, and the paths added to them
// begin with one.
SiteSettings Usa() {
    return {"http://listings.usa.test", "usa.test", "http://search.usa.test/",
            "http://cgi.usa.test", "http://signin.usa.test"};
}
// Differs from Usa() in every field, so a value taken from the wrong site would show.
SiteSettings Uk() {
    return {"http://listings.uk.test", "uk.test", "http://search.uk.test/", "http://cgi.uk.test",
            "http://signin.uk.test"};
}

TEST(MarketplaceSite, FieldsComeFromTheSitesOwnSettings) {
    const MarketplaceSite usa(SiteId::USA, Usa());
    const MarketplaceSite uk(SiteId::UK, Uk());
    EXPECT_EQ(usa.listingsUrl(), "http://listings.usa.test");
    EXPECT_EQ(usa.listingsHost(), "listings.usa.test");
    EXPECT_EQ(usa.domainSuffix(), ".usa.test");
    EXPECT_EQ(usa.searchUrl(), "http://search.usa.test/");
    EXPECT_EQ(usa.itemPageUrl(), "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&item=");
    EXPECT_EQ(usa.itemLinkMarker(), "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&amp;category");
    EXPECT_EQ(usa.loginUrl(), "http://signin.usa.test/aw-cgi/eBayISAPI.dll?MyEbayLogin");
    EXPECT_EQ(usa.currencyWord(), "Dollars");
    EXPECT_EQ(uk.listingsHost(), "listings.uk.test");
    EXPECT_EQ(uk.domainSuffix(), ".uk.test");
    EXPECT_EQ(uk.loginUrl(), "http://signin.uk.test/aw-cgi/eBayISAPI.dll?MyEbayLogin");
    EXPECT_EQ(uk.currencyWord(), "Pounds");
}

TEST(MarketplaceSite, EveryAddressForm) {
    const MarketplaceSite usa(SiteId::USA, Usa());
    // Already contains "_W0", which is why HotItemListingPage adds just its "QQ" part, while
    // SortedSearch puts "_W0" in front of the first one.
    const std::string cat = "http://listings.usa.test/list/Antiques_W0QQsocmdZListingItemList";
    struct Case {
        std::string got;
        std::string expected;
    };
    // A category view replaces each "list/" in the address, so "/list/list/" becomes
    // "/newtoday/all/newtoday/all/", and an address without it comes back unchanged. Search terms
    // are joined as they are, with spaces and "&" unescaped. The newly listed and highest price
    // sorts add a sort order of 2 to the property. ItemPageLink undoes repeated escaping: both
    // "&amp;" and "&amp;amp;" end as a single "&".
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

// Checks the built-in values first, then loads a file that sets a few keys and expects the
// defaults for the rest.
TEST(Settings, DefaultsAndOverrides) {
    const Settings d = Settings::Defaults();
    EXPECT_EQ(d.network.connectTimeoutSeconds, 30);
    EXPECT_EQ(d.network.stallTimeoutSeconds, 60);
    EXPECT_EQ(d.network.totalTimeoutSeconds, 300);
    EXPECT_EQ(d.network.maxPageMb, 64);
    EXPECT_EQ(d.browserCommand, "xdg-open");
    EXPECT_EQ(d.sourceFile, "");
    EXPECT_NE(d.vendor.webSite.find(".example"), std::string::npos);
    EXPECT_NE(d.vendor.fallback.find(".example"), std::string::npos);
    // The two sites must not share a default address.
    EXPECT_NE(d.usa.listingsUrl, d.uk.listingsUrl);

    test::TempDir dir;
    const std::string path = dir.File("b.ini");
    // The quotes keep the comma and the semicolon inside the password, while the unquoted "5 ;
    // seconds" ends at the semicolon and reads as 5.
    test::WriteFile(path, "[vendor]\nweb_site=http://v.test\nftp_password=\"a,b;c\"\n"
                          "[uk]\nsearch_url=http://s.uk.test/\n"
                          "[network]\nconnect_timeout=5 ; seconds\ntotal_timeout=7\n"
                          "max_page_mb=2\n");
    std::ostringstream warnings;
    const Settings s = Settings::Load(path, warnings);
    // A file with missing keys is normal and gives no warning.
    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(s.sourceFile, path);
    EXPECT_EQ(s.vendor.webSite, "http://v.test");
    EXPECT_EQ(s.vendor.ftpPassword, "a,b;c");
    EXPECT_EQ(s.vendor.fallback, d.vendor.fallback);
    EXPECT_EQ(s.uk.searchUrl, "http://s.uk.test/");
    // Setting search_url under [uk] leaves the same key of the other site at its default.
    EXPECT_EQ(s.usa.searchUrl, d.usa.searchUrl);
    EXPECT_EQ(s.network.connectTimeoutSeconds, 5);
    EXPECT_EQ(s.network.stallTimeoutSeconds, 60);
    EXPECT_EQ(s.network.totalTimeoutSeconds, 7);
    EXPECT_EQ(s.network.maxPageMb, 2);
}

// One line of the [network] section, the field it should end up in and the warning it should
// cause.
struct NumberCase {
    const char* name;
    const char* line; // under [network]
    // A pointer to member lets one test body check whichever field the case names.
    long NetworkSettings::*field;
    long expected;
    const char* warning; // after "bidmoor: settings file FILE: "; empty for none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.line;
}

class SettingsNumber : public ::testing::TestWithParam<NumberCase> {};

// Writes the line into a file of its own, loads it and checks the field and then the whole warning
// output, so an extra warning fails as well as a missing one.
TEST_P(SettingsNumber, IsCheckedClampedAndWarnedAbout) {
    const NumberCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.File("bidmoor.ini");
    test::WriteFile(path, std::string("[network]\n") + c.line + "\n");
    std::ostringstream warnings;
    const Settings s = Settings::Load(path, warnings);
    EXPECT_EQ(s.network.*c.field, c.expected);
    // An empty warning in the case means no output at all, not the bare prefix.
    const std::string expected = *c.warning == '\0'
                                     ? std::string()
                                     : "bidmoor: settings file " + path + ": " + c.warning + "\n";
    EXPECT_EQ(warnings.str(), expected);
}

// A whole number outside the range goes to the nearer end: 0 and -5 become 1, and 100000 megabytes
// become 4096. Text that is not a whole number, the empty one included, gives the field's default
// instead. 2147484 seconds are 2147484000 milliseconds, just over the 2147483647 a 32-bit integer
// holds. max_parallel=12 alone also sets maxPerHost to 12.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNumber,
    ::testing::Values(
        NumberCase{"InRange", "stall_timeout=2", &NetworkSettings::stallTimeoutSeconds, 2, ""},
        NumberCase{"OneDayIsTheLongest", "total_timeout=86400",
                   &NetworkSettings::totalTimeoutSeconds, 86400, ""},
        // Past the range libcurl keeps in milliseconds, and past a 64-bit long.
        NumberCase{"LargestLong", "stall_timeout=9223372036854775807",
                   &NetworkSettings::stallTimeoutSeconds, 86400,
                   "[network] stall_timeout=9223372036854775807 is outside 1 to 86400; using "
                   "86400"},
        NumberCase{"PastALong", "connect_timeout=123456789012345678901234567890",
                   &NetworkSettings::connectTimeoutSeconds, 86400,
                   "[network] connect_timeout=123456789012345678901234567890 is outside 1 to "
                   "86400; using 86400"},
        NumberCase{"JustPastTheMillisecondRange", "stall_timeout=2147484",
                   &NetworkSettings::stallTimeoutSeconds, 86400,
                   "[network] stall_timeout=2147484 is outside 1 to 86400; using 86400"},
        NumberCase{"Zero", "total_timeout=0", &NetworkSettings::totalTimeoutSeconds, 1,
                   "[network] total_timeout=0 is outside 1 to 86400; using 1"},
        NumberCase{"Negative", "connect_timeout=-5", &NetworkSettings::connectTimeoutSeconds, 1,
                   "[network] connect_timeout=-5 is outside 1 to 86400; using 1"},
        NumberCase{"Letters", "connect_timeout=abc", &NetworkSettings::connectTimeoutSeconds, 30,
                   "[network] connect_timeout=abc is not a number; using 30"},
        NumberCase{"Fraction", "stall_timeout=1.5", &NetworkSettings::stallTimeoutSeconds, 60,
                   "[network] stall_timeout=1.5 is not a number; using 60"},
        NumberCase{"Empty", "max_page_mb=", &NetworkSettings::maxPageMb, 64,
                   "[network] max_page_mb= is not a number; using 64"},
        NumberCase{"PageTooLarge", "max_page_mb=100000", &NetworkSettings::maxPageMb, 4096,
                   "[network] max_page_mb=100000 is outside 1 to 4096; using 4096"},
        // Unset, the per-host bound is the overall one.
        NumberCase{"PerHostFollowsParallel", "max_parallel=12", &NetworkSettings::maxPerHost, 12,
                   ""},
        NumberCase{"PerHostOwnValue", "max_per_host=3", &NetworkSettings::maxPerHost, 3, ""},
        NumberCase{"PerHostZero", "max_per_host=0", &NetworkSettings::maxPerHost, 1,
                   "[network] max_per_host=0 is outside 1 to 1024; using 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows the rules of the network numbers with its own range of 1 to 100000 and a default of
// 1000.
TEST(Settings, ResearchMaxPagesIsCheckedClampedAndWarnedAbout) {
    struct Case {
        const char* file;
        long expected;
        const char* warning;
    };
    // An empty file gives the default silently, and both ends of the rule are tried: 100000 passes
    // as it is, while 0 rises to 1 and 1000000000000 falls to 100000. The quoted value in a
    // warning is the text from the file, not the number used.
    const Case cases[] = {
        {"", 1000, ""},
        {"[research]\nmax_pages=7\n", 7, ""},
        {"[research]\nmax_pages=100000\n", 100000, ""},
        {"[research]\nmax_pages=0\n", 1, "[research] max_pages=0 is outside 1 to 100000; using 1"},
        {"[research]\nmax_pages=1000000000000\n", 100000,
         "[research] max_pages=1000000000000 is outside 1 to 100000; using 100000"},
        {"[research]\nmax_pages=many\n", 1000,
         "[research] max_pages=many is not a number; using 1000"},
        // The key of another section is not this one.
        {"[network]\nmax_pages=3\n", 1000, ""},
    };
    test::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        // A new name for each file: the settings reader keeps what it read of a file.
        const std::string path = dir.File("research" + std::to_string(++n) + ".ini");
        test::WriteFile(path, c.file);
        std::ostringstream warnings;
        EXPECT_EQ(Settings::Load(path, warnings).research.maxPages, c.expected) << c.file;
        const std::string expected =
            *c.warning == '\0' ? std::string()
                               : "bidmoor: settings file " + path + ": " + c.warning + "\n";
        EXPECT_EQ(warnings.str(), expected) << c.file;
    }
    // The value used for a missing key is the same one Defaults() gives.
    EXPECT_EQ(Settings::Defaults().research.maxPages, 1000);
}

// Tests the number reader by itself, without a file, so the status it returns can be seen
// directly.
TEST(Settings, ReadSettingNumber) {
    using Status = SettingNumber::Status;
    struct Case {
        const char* text;
        long value;
        Status status;
    };
    // With a default of 9 and a range of 1 to 100, the value shows which way was taken: 9 comes
    // from text that is no number, 1 or 100 from clamping. Blanks around a number are ignored, but
    // "4 2" and "- 5" have one inside and are refused, as are hexadecimal and exponent forms.
    // Twenty nines overflow a 64-bit long and still clamp by their sign, to 100 or to 1.
    const Case cases[] = {
        {"42", 42, Status::Ok},         {" 42\t", 42, Status::Ok},
        {"+7", 7, Status::Ok},          {"0", 1, Status::Clamped},
        {"-0", 1, Status::Clamped},     {"101", 100, Status::Clamped},
        {"", 9, Status::NotANumber},    {"+", 9, Status::NotANumber},
        {"4 2", 9, Status::NotANumber}, {"0x10", 9, Status::NotANumber},
        {"1e3", 9, Status::NotANumber}, {"-99999999999999999999", 1, Status::Clamped},
        {"- 5", 9, Status::NotANumber}, {"99999999999999999999", 100, Status::Clamped},
    };
    for (const Case& c : cases) {
        const SettingNumber n = ReadSettingNumber(c.text, 9, 1, 100);
        EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(n.status, c.status) << '"' << c.text << '"';
    }
}

TEST(Settings, FileThatCannotBeReadGivesTheDefaultsAndOneWarning) {
    test::TempDir dir;
    // The directory carries the name of an ini file, so its name alone does not tell it from a
    // settings file.
    ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0755), 0);
    struct Case {
        std::string path;
        std::string why;
    };
    // A vector and not an array, because the unreadable file is added below only when permissions
    // apply.
    std::vector<Case> cases = {
        {dir.File("missing.ini"), "does not exist"},
        {dir.File("folder.ini"), "is a directory"},
    };
    if (::geteuid() != 0) { // permissions do not bind the superuser
        // The file holds a value other than the default, so the web_site check below would notice
        // if it had been read after all.
        test::WriteFile(dir.File("locked.ini"), "[vendor]\nweb_site=http://v.test\n");
        ::chmod(dir.File("locked.ini").c_str(), 0);
        cases.push_back({dir.File("locked.ini"), "cannot be read (Permission denied)"});
    }
    const Settings d = Settings::Defaults();
    for (const Case& c : cases) {
        std::ostringstream warnings;
        const Settings s = Settings::Load(c.path, warnings);
        EXPECT_EQ(s.vendor.webSite, d.vendor.webSite) << c.path;
        EXPECT_EQ(s.network.stallTimeoutSeconds, d.network.stallTimeoutSeconds);
        // Compares the whole output, so exactly one warning with the right reason passes.
        EXPECT_EQ(warnings.str(), "bidmoor: settings file " + c.path + ": " + c.why +
                                      "; using the built-in defaults\n");
    }
}

} // namespace
} // namespace bidmoor
