// The related keywords search's plain logic: the probe page's page count, the result page
// addresses, the acceptance rule, the result page parsers and the word statistics.

#include "pages/related_cuts.h"
#include "research/related_search.h"
#include "research/related_search_tasks.h"
#include "sample_listings.h"
#include "sample_search.h"

#include "marketplace/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

struct CountCase {
    const char* name;
    std::string page;
    std::optional<long long> count;
};

class PageCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(PageCountTest, ReadsTheNumberAfterPageOne) {
    EXPECT_EQ(RelatedPageCount(GetParam().page), GetParam().count);
}

const std::string kMax = std::to_string(kMaxRelatedPageCount);
const std::string kAboveMax = std::to_string(kMaxRelatedPageCount + 1);

INSTANTIATE_TEST_SUITE_P(
    Cases, PageCountTest,
    ::testing::Values(
        CountCase{"Absent", "<html><p>0 items found</p></html>", 0},
        CountCase{"PlainNumber", "<td><b>Page 1</b> of 37</td>", 37},
        CountCase{"GroupedThousands", "x<b>Page 1</b> of 1,234</td>", 1234},
        CountCase{"LeadingBlanks", "<b>Page 1</b> of    \t 12<", 12},
        CountCase{"StopsAtTheFirstOtherCharacter", "<b>Page 1</b> of 12 pages<", 12},
        CountCase{"NoDigits", "<b>Page 1</b> of many<", 0},
        CountCase{"MinusSignIsNoCount", "<b>Page 1</b> of -12<", 0},
        CountCase{"PlusSignIsNoCount", "<b>Page 1</b> of +12<", 0},
        CountCase{"CommasBeforeTheDigits", "<b>Page 1</b> of , ,12<", 12},
        CountCase{"Zero", "<b>Page 1</b> of 0<", 0},
        CountCase{"NoTagAfterTheCount", "<b>Page 1</b> of 12", 0},
        CountCase{"NoOfAfterPageOne", "of 12 <b>Page 1</b>", 0},
        CountCase{"OnlyUnboldPageOne", "Page 1 of 40<", 0},
        CountCase{"FromTheFirstPageOne", "<b>Page 1</b> of 3< <b>Page 1</b> of 9<", 3},
        CountCase{"LargestThatFits", "<b>Page 1</b> of " + kMax + "<", kMaxRelatedPageCount},
        CountCase{"OneMoreDoesNotFit", "<b>Page 1</b> of " + kAboveMax + "<", std::nullopt},
        CountCase{"TwentyDigitsDoNotFit", "<b>Page 1</b> of 99,999,999,999,999,999,999<",
                  std::nullopt},
        CountCase{"ManyDigitsDoNotFit", "<b>Page 1</b> of " + std::string(5000, '9') + "<",
                  std::nullopt},
        CountCase{"LeadingZerosFit", "<b>Page 1</b> of " + std::string(40, '0') + "7<", 7}),
    [](const auto& info) { return std::string(info.param.name); });

MarketplaceSite UsaSite() {
    SiteSettings settings;
    settings.listingsUrl = "http://listings.usa.localhost";
    settings.domain = "usa.localhost";
    settings.searchUrl = "http://search.usa.localhost/";
    settings.itemHost = "http://cgi.usa.localhost";
    settings.loginHost = "http://cgi.usa.localhost";
    return MarketplaceSite(SiteId::USA, settings);
}

TEST(RelatedPageUrlTest, ProbeAndResultPages) {
    const MarketplaceSite site = UsaSite();
    EXPECT_EQ(RelatedProbeUrl(site, "ipod nano"), "http://search.usa.localhost/ipod nano");
    EXPECT_EQ(RelatedProbeUrl(site, ""), "http://search.usa.localhost/");
    EXPECT_EQ(RelatedPageUrl(site, "ipod", 0),
              "http://search.usa.localhost/ipod_W0QQfrtsZ0QQfsooZ1QQfsopZ1");
    EXPECT_EQ(RelatedPageUrl(site, "ipod", 3),
              "http://search.usa.localhost/ipod_W0QQfrtsZ150QQfsooZ1QQfsopZ1");
    EXPECT_EQ(RelatedPageUrl(site, "ipod", kMaxRelatedPageCount - 1),
              "http://search.usa.localhost/ipod_W0QQfrtsZ" +
                  std::to_string((kMaxRelatedPageCount - 1) * 50) + "QQfsooZ1QQfsopZ1");
}

TEST(RelatedPageUrlTest, DriverTrimsTheKeyword) {
    RelatedSearchDriver driver;
    driver.SetKeyword(" \t apple ipod \r\n");
    EXPECT_EQ(driver.keyword(), "apple ipod");
    driver.SetKeyword("   ");
    EXPECT_EQ(driver.keyword(), "");
}

struct AcceptCase {
    const char* name;
    ListingRow row;
    bool accepted;
};

ListingRow Listing(std::string bids, std::string price = "$12.00", std::string time = "2d 10h",
                   std::string title = "Apple iPod", std::string url = "http://i/1") {
    ListingRow row;
    row.title = std::move(title);
    row.itemUrl = std::move(url);
    row.bids = std::move(bids);
    row.price = std::move(price);
    row.timeLeft = std::move(time);
    return row;
}

class AcceptanceTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptanceTest, KeepsListingsWithBids) {
    EXPECT_EQ(AcceptRelatedListing(GetParam().row, RelatedFilter()), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptanceTest,
    ::testing::Values(AcceptCase{"OneBid", Listing("1"), true},
                      AcceptCase{"ManyBids", Listing("40"), true},
                      AcceptCase{"NoBid", Listing("0"), false},
                      AcceptCase{"Dash", Listing("-"), false},
                      AcceptCase{"EmptyBids", Listing(""), false},
                      AcceptCase{"WordForBids", Listing("none"), false},
                      AcceptCase{"PoundPrice",
                                 Listing("2", "\xA3"
                                              "12.50"),
                                 true},
                      AcceptCase{"TwoPieceCurrency", Listing("2", "GBP8.50"), true},
                      AcceptCase{"GroupedDollars", Listing("2", "$1,234.50"), true},
                      AcceptCase{"PriceWithBlank", Listing("2", "C $12.00"), false},
                      AcceptCase{"AustralianWithBlank", Listing("2", "AU $5.00"), false},
                      AcceptCase{"EmptyPrice", Listing("2", ""), false},
                      AcceptCase{"EmptyTime", Listing("2", "$1", ""), false},
                      AcceptCase{"EmptyTitle", Listing("2", "$1", "1d", ""), false},
                      AcceptCase{"EmptyUrl", Listing("2", "$1", "1d", "Lamp", ""), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelatedPriceValueTest, CurrencyMarksAndBlanks) {
    EXPECT_EQ(RelatedPriceValue("$12.50"), 12);
    EXPECT_EQ(RelatedPriceValue("\xA3"
                                "12.50"),
              0); // the pound sign is not removed
    EXPECT_EQ(RelatedPriceValue("EUR12"), 12);
    EXPECT_EQ(RelatedPriceValue("US $12"), -1);
    EXPECT_EQ(RelatedPriceValue("GBP 8.50"), -1);
}

// What the statistics worker hands to the report, recorded.
class ReportOwner final : public RelatedSearchOwner {
public:
    bool IsRunning() const override { return false; }
    long TitlesRowCount() const override { return 0; }
    void CountFinishedPage(long long) override {}
    void StartStatistics() override {}
    void ReturnToIdle() override {}
    void ReportRows(const std::vector<WordStatistic>& entries) override {
        reported = entries;
        ++reports;
    }
    std::vector<WordStatistic> reported;
    int reports = 0;
};

TEST(RelatedStatisticsTest, AppleIpodNano) {
    ReportOwner owner;
    RelatedStatistics statistics;
    statistics.SetRows([] {
        return std::vector{Listing("3", "$1", "1d", "Apple iPod Nano"),
                           Listing("2", "$1", "1d", "APPLE ipod case")};
    });
    statistics.SetOwner(&owner);
    statistics.RunHere();
    ASSERT_EQ(owner.reports, 1);
    std::vector<std::tuple<std::string, long long, long long>> got;
    for (const WordStatistic& entry : owner.reported) {
        got.emplace_back(entry.word, entry.occurrences, entry.bidSum);
    }
    const std::vector<std::tuple<std::string, long long, long long>> expected{
        {"Apple", 2, 5}, {"iPod", 2, 5}, {"Nano", 1, 3}, {"case", 1, 2}};
    EXPECT_EQ(got, expected);

    // Added at the top in that order, then sorted by the bids, highest first; equal bids keep
    // the order of the list (the later word above).
    const std::vector<QueryReportRow> rows{{"iPod", "5", "2", "2.50"},
                                           {"Apple", "5", "2", "2.50"},
                                           {"Nano", "3", "1", "3.00"},
                                           {"case", "2", "1", "2.00"}};
    EXPECT_EQ(RelatedReportRows(owner.reported), rows);
}

// Counted in parts side by side, the report is that of one pass over the list: words first seen
// in a later part come after, in their first spelling, with every part's counts added.
TEST(RelatedStatisticsTest, PartsAddUpToOnePass) {
    const std::vector<std::string> words{"lamp",    "LAMP", "Shade", "brass", "Brass", "table",
                                         "Vintage", "desk", "Desk",  "floor", "amber"};
    std::vector<ListingRow> rows;
    const std::size_t count = 3 * RelatedStatistics::kRowsPerPart + 17;
    for (std::size_t i = 0; i < count; ++i) {
        // Later rows bring words the earlier parts never had.
        std::string title =
            words[i % 7] + " " + words[(i / 3) % words.size()] + " " +
            (i > 2 * RelatedStatistics::kRowsPerPart ? "late" + std::to_string(i % 5)
                                                     : std::string("x"));
        rows.push_back(Listing(std::to_string(1 + i % 9), "$1", "1d", title));
    }
    ReportOwner owner;
    RelatedStatistics statistics;
    statistics.SetRows([&rows] { return rows; });
    statistics.SetOwner(&owner);
    statistics.RunHere();
    ASSERT_EQ(owner.reports, 1);
    const std::vector<WordStatistic> expected = ComputeWordStatistics(rows).entries();
    ASSERT_EQ(owner.reported.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(owner.reported[i].word, expected[i].word) << i;
        EXPECT_EQ(owner.reported[i].occurrences, expected[i].occurrences) << i;
        EXPECT_EQ(owner.reported[i].bidSum, expected[i].bidSum) << i;
    }
}

TEST(RelatedStatisticsTest, StoppedReportsNothing) {
    ReportOwner owner;
    RelatedStatistics statistics;
    statistics.SetRows([] { return std::vector{Listing("3")}; });
    statistics.SetOwner(&owner);
    statistics.Stop();
    statistics.RunHere();
    EXPECT_TRUE(statistics.stopped());
    EXPECT_EQ(owner.reports, 0);
}

TEST(RelatedStatisticsTest, BidsPerWordSortsAsNumbers) {
    const std::vector<WordStatistic> entries{{"Lamp", 9, 1}, {"Shade", 10, 2}, {"Vase", 100, 3}};
    const auto rows = RelatedReportRows(entries);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Vase");
    EXPECT_EQ(rows[1][0], "Shade");
    EXPECT_EQ(rows[2][0], "Lamp");
}

// The sample marketplace's result pages in both layouts: every row comes back with what the
// page shows, and a search that ends stops between two listings.
class RelatedParserTest : public ::testing::TestWithParam<SiteId> {};

TEST_P(RelatedParserTest, ReadsEverySampleRow) {
    const SiteId id = GetParam();
    const auto site = id == SiteId::USA ? sample::Site::USA : sample::Site::UK;
    const std::string itemHost = "http://cgi.localhost";
    sample::SearchTarget target{"lamp4", 2};
    const std::string page = sample::RenderSearchPage(site, target, 1, itemHost);
    const std::string marker = itemHost + "/ws/eBayISAPI.dll?ViewItem&amp;category";

    std::vector<ListingRow> got;
    RelatedPageHooks hooks;
    hooks.keepGoing = [] { return true; };
    hooks.offer = [&](ListingRow&& row) { got.push_back(std::move(row)); };
    const RelatedPageEnd end = id == SiteId::USA ? ParseUsaRelatedPage(page, marker, hooks)
                                                 : ParseUkRelatedPage(page, marker, hooks);
    EXPECT_EQ(end, RelatedPageEnd::Done);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(sample::kSearchRowsPerPage));
    bool dash = false;
    bool zero = false;
    bool several = false;
    for (const ListingRow& row : got) {
        EXPECT_NE(row.itemUrl.find("&item="), std::string::npos) << row.itemUrl;
        EXPECT_NE(row.title, "");
        dash = dash || row.bids == "-";
        zero = zero || row.bids == "0";
        several = several || BidCount(row.bids) > 1;
    }
    EXPECT_TRUE(dash && zero && several);

    got.clear();
    int asked = 0;
    hooks.keepGoing = [&] { return ++asked <= 2; };
    EXPECT_EQ(id == SiteId::USA ? ParseUsaRelatedPage(page, marker, hooks)
                                : ParseUkRelatedPage(page, marker, hooks),
              RelatedPageEnd::Stopped);
    EXPECT_EQ(got.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sites, RelatedParserTest, ::testing::Values(SiteId::USA, SiteId::UK),
                         [](const auto& info) {
                             return std::string(info.param == SiteId::USA ? "USA" : "UK");
                         });

TEST(SampleSearchPagesTest, PageCountFromTheKeyword) {
    EXPECT_EQ(sample::SearchPageCountText("lamp37"), "37");
    EXPECT_EQ(sample::SearchPageCountText("lamp1000"), "1,000");
    EXPECT_EQ(sample::SearchPageCountText("lamp0"), "");
    EXPECT_EQ(RelatedPageCount(sample::RenderSearchPage(sample::Site::UK, {"lamp1000000", 0}, 1,
                                                        "http://cgi.localhost")),
              1'000'000);
    EXPECT_EQ(RelatedPageCount(sample::RenderSearchPage(sample::Site::USA, {"lamp0", 0}, 1,
                                                        "http://cgi.localhost")),
              0);
    const auto plain = sample::SearchPageCountText("lamp");
    ASSERT_FALSE(plain.empty());
    EXPECT_GE(std::stoi(plain), 1);
    EXPECT_LE(std::stoi(plain), 12);
    const sample::SearchTarget target =
        sample::ParseSearchTarget("/apple%20ipod_W0QQfrtsZ150QQfsooZ1QQfsopZ1");
    EXPECT_EQ(target.keyword, "apple ipod");
    EXPECT_EQ(target.page, 3);
}

} // namespace
} // namespace bidmoor
