// The cuts against the sample marketplace's own pages, served on loopback: every row the
// sample made comes back with the fields the cut rules give for it.

#include "listings/hot_item_criteria.h"
#include "pages/listing_cuts.h"
#include "sample_content.h"
#include "sample_listings.h"
#include "sample_server.h"

#include "marketplace/settings.h"
#include "net/page_fetch.h"
#include "pages/listings_index.h"
#include "support/sample_suite.h"
#include "support/test_support.h"
#include "text/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using sample::SampleListing;

// The fields a cut reads from a sample row, worked out from how the row is shown.
struct Cut {
    std::string title;
    std::string itemUrl;
    std::string bids;
    std::string price;
    std::string timeLeft;
    // Compares field by field, so a field added to Cut is checked without further change here.
    bool operator==(const Cut&) const = default;
};

// Lets a failed comparison print both rows in full, which shows which field differs.
std::ostream& operator<<(std::ostream& os, const Cut& c) {
    return os << c.title << " | " << c.itemUrl << " | " << c.bids << " | " << c.price << " | "
              << c.timeLeft;
}

// Works from the generated row alone and never looks at the page, so a mistake in the cut cannot
// hide in what is expected of it. The category number is passed in because the row's address
// carries it.
Cut Expected(SiteId site, const SampleListing& row, const std::string& itemHost, long categoryId) {
    Cut cut;
    cut.title = row.title;
    // The address is expected with plain "&" separators, ready to be fetched.
    cut.itemUrl = itemHost + "/ws/eBayISAPI.dll?ViewItem&category=" + std::to_string(categoryId) +
                  "&item=" + std::to_string(row.itemNumber);
    cut.bids = row.bids;
    cut.price = row.price;
    if (site == SiteId::USA) {
        // The USA cut reads a price from its "$"; without one, the two pieces of the cell.
        const auto dollar = row.price.find('$');
        if (dollar != std::string::npos) {
            // Drops what stands before the sign: "C $5.00" becomes "$5.00".
            cut.price = row.price.substr(dollar);
        } else {
            // With no "$" the space between the pieces goes: "GBP 5.00" becomes "GBP5.00". On the
            // UK site the price stays as the row has it.
            ReplaceAll(cut.price, " ", "");
        }
    }
    cut.timeLeft = row.timeLeft;
    // Applies to both sites: "<1m" is expected as "1m", and an empty time stays empty.
    ReplaceAll(cut.timeLeft, "<", "");
    return cut;
}

// Reduces a cut row to the fields that Expected can work out, so the two can be compared as one
// value.
Cut Got(const ListingRow& row) {
    return {row.title, row.itemUrl, row.bids, row.price, row.timeLeft};
}

class SampleListingsTest : public test::SampleSuite {
protected:
    static void SetUpTestSuite() {
        sample::SampleOptions options;
        // Must agree with the 40 that later tests pass to MakeListings directly; otherwise their
        // rows would not be those on the served pages.
        options.listingRows = 40;
        StartSample(options);
    }

    // Opens a new connection for each page. A failed fetch is recorded with its address and the
    // text is still returned, since ASSERT cannot be used in a function that returns a value.
    static std::string Fetch(const std::string& url) {
        Connection connection;
        const FetchResult page = PageFetch(connection, url);
        EXPECT_FALSE(page.failed) << url;
        return page.text;
    }
};

TEST_F(SampleListingsTest, OverviewLinksTheListingPagesOfEachCategory) {
    for (const SiteId id : {SiteId::USA, SiteId::UK}) {
        const MarketplaceSite site = Site(id);
        const std::string overview = Fetch(site.listingsUrl());
        const ListingsOverview index = BuildListingsOverview(overview);
        const auto& catalog = Catalog(id);
        // Must stop the test on a mismatch, because the loop below uses positions in the catalog
        // to index the keys.
        ASSERT_EQ(index.keys.size(), catalog.top.size());
        for (std::size_t i = 0; i < catalog.top.size(); ++i) {
            const auto& top = catalog.top[i];
            // The category's own page comes first, then its children in catalog order. The
            // comparison below is of whole lists, so a missing, extra or misplaced address fails.
            std::vector<std::string> expected{site.listingsUrl() + top.path + "QQsosortpropertyZ1"};
            for (const auto& sub : top.children) {
                expected.push_back(site.listingsUrl() + sub.path + "QQsosortpropertyZ1");
            }
            EXPECT_EQ(
                ListingAddresses(overview, index.keys[i], site.listingsHost(), site.domainSuffix()),
                expected)
                << top.name;
        }
    }
}

TEST_F(SampleListingsTest, CutsEveryRowOfEveryPage) {
    for (const SiteId id : {SiteId::USA, SiteId::UK}) {
        const MarketplaceSite site = Site(id);
        const std::string itemHost =
            id == SiteId::USA ? settings_->usa.itemHost : settings_->uk.itemHost;
        const auto& catalog = Catalog(id);
        // Counts rows by the number of their picture form, which is used directly as an index and
        // so must stay within 0 to 2.
        int forms[3] = {0, 0, 0};
        // Takes one category from each end of the catalog: a top-level one and the last child of
        // the last one. That last top-level category must have children.
        for (const auto* category : {&catalog.top.front(), &catalog.top.back().children.back()}) {
            // Only the first address is built here. Later ones come from the page just cut, so the
            // next-page links are tested by being followed.
            std::string address = site.listingsUrl() + category->path + "QQsosortpropertyZ1";
            const int pages = sample::ListingPageCount(*category);
            for (int page = 1; page <= pages; ++page) {
                const ListingPage cut = CutListingPage(site, Fetch(address));
                // Makes the same rows again from the server's own seed and row count, in the order
                // the page shows them.
                const auto rows = sample::MakeListings(SampleSite(id), *category, page,
                                                       content_->Seed(), content_->ListingRows());
                // Guards the indexing below, and stops the walk before it follows a link from a
                // page that was cut wrongly.
                ASSERT_EQ(cut.items.size(), rows.size()) << address;
                for (std::size_t r = 0; r < rows.size(); ++r) {
                    EXPECT_EQ(Got(cut.items[r]), Expected(id, rows[r], itemHost, category->id))
                        << address << " row " << r;
                    ++forms[static_cast<int>(rows[r].picture)];
                }
                if (page < pages) {
                    // On page 1 of 3, for example, the link must end in "QQpgnZ2".
                    EXPECT_EQ(cut.nextPage, site.listingsUrl() + category->path +
                                                "QQsosortpropertyZ1QQpgnZ" +
                                                std::to_string(page + 1));
                } else {
                    EXPECT_EQ(cut.nextPage, "");
                }
                // Empty after the last page, but the page count has ended the loop by then, so it
                // is not fetched.
                address = cut.nextPage;
            }
        }
        // Rows with and without pictures, and on the UK site the title attribute form.
        EXPECT_GT(forms[0], 0);
        EXPECT_GT(forms[1], 0);
        // Checks both directions: the UK site must show this form and the USA site must not show
        // it at all.
        EXPECT_EQ(forms[2] > 0, id == SiteId::UK);
    }
}

// Checks the sample rows themselves without fetching a page. If one of these kinds vanished from
// the sample, the cut tests would still pass but would no longer try the rule for it.
TEST_F(SampleListingsTest, SamplePagesHoldEveryKindOfRow) {
    std::vector<std::string> prices;
    std::vector<std::string> times;
    std::vector<std::string> bids;
    const auto& catalog = content_->Catalog(sample::Site::USA);
    for (const auto& top : catalog.top) {
        for (int page = 1; page <= sample::ListingPageCount(top); ++page) {
            for (const SampleListing& row :
                 sample::MakeListings(sample::Site::USA, top, page, 1, 40)) {
                prices.push_back(row.price);
                times.push_back(row.timeLeft);
                bids.push_back(row.bids);
            }
        }
    }
    const auto has = [](const std::vector<std::string>& texts, auto test) {
        return std::any_of(texts.begin(), texts.end(), test);
    };
    EXPECT_TRUE(has(prices, [](const std::string& p) { return p.find(',') != std::string::npos; }));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the price begins with the text.
    EXPECT_TRUE(has(prices, [](const std::string& p) { return p.rfind("C $", 0) == 0; }));
    EXPECT_TRUE(has(prices, [](const std::string& p) { return p.rfind("GBP ", 0) == 0; }));
    // This is the form whose "<" is removed from the expected time.
    EXPECT_TRUE(has(times, [](const std::string& t) { return t == "<1m"; }));
    // A row with no time is one the listing criteria turn away, which the walk test counts on.
    EXPECT_TRUE(has(times, [](const std::string& t) { return t.empty(); }));
    EXPECT_TRUE(has(times, [](const std::string& t) { return t.find("d ") != std::string::npos; }));
    EXPECT_TRUE(has(bids, [](const std::string& b) { return b == "-"; }));
}

TEST_F(SampleListingsTest, WalkReadsEveryPageOfACategoryOnce) {
    const MarketplaceSite site = Site(SiteId::UK);
    const std::string overview = Fetch(site.listingsUrl());
    const ListingsOverview index = BuildListingsOverview(overview);
    const auto addresses =
        ListingAddresses(overview, index.keys.front(), site.listingsHost(), site.domainSuffix());
    const auto& top = content_->Catalog(sample::Site::UK).top.front();

    // The fetch hook below uses this one connection for the whole walk through a reference, so it
    // must outlive the walk.
    Connection connection;
    std::vector<std::string> fetched;
    int searched = 0;
    long kept = 0;
    long cut = 0;
    // Only the price is limited, to less than 20; empty keywords and the other empty criteria let
    // every value through.
    const HotItemCriteria criteria{"", {}, {Criterion::Mode::Less, 20}, {}};
    ListingWalkHooks hooks;
    // Never asks the walk to stop, so it has to end by itself, which is why Done is the only
    // result accepted.
    hooks.queryRunning = [] { return true; };
    hooks.fetch = [&](const std::string& address) {
        fetched.push_back(address);
        return PageFetch(connection, address).text;
    };
    hooks.cut = [&](std::string_view page) { return CutListingPage(site, page); };
    hooks.item = [&](ListingRow&& row) {
        // Counted before the criteria are applied, so `cut` is every row handed over and `kept`
        // only those that pass.
        ++cut;
        kept += KeepListing(row, criteria) ? 1 : 0;
    };
    hooks.searchedPage = [&] { ++searched; };
    // The 3 limits the pages read for each address, not for the walk as a whole.
    ASSERT_EQ(WalkListingAddresses(addresses, 3, hooks), WalkEnd::Done);

    long pages = 0;
    long expectedKept = 0;
    std::vector<const sample::CatalogCategory*> categories{&top};
    for (const auto& sub : top.children) {
        categories.push_back(&sub);
    }
    for (const auto* category : categories) {
        // A category with fewer than three pages gives only what it has.
        const int read = std::min(3, sample::ListingPageCount(*category));
        pages += read;
        for (int page = 1; page <= read; ++page) {
            for (const SampleListing& row :
                 sample::MakeListings(sample::Site::UK, *category, page, 1, 40)) {
                // Kept: a time shown, and a price under 20 whole pounds.
                std::string pounds = row.price.substr(1, row.price.find('.') - 1);
                // The text before this skips one byte of currency sign and stops at the point, so
                // a price of 1,234.50 gives "1,234". The comma must go, or std::stol would stop at
                // it and read 1.
                ReplaceAll(pounds, ",", "");
                // Pence do not count: 19.99 reads as 19 and is kept, while 20.00 is not.
                expectedKept += !row.timeLeft.empty() && std::stol(pounds) < 20 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(searched, pages);
    // As many fetches as pages means that none was read twice or fetched without being searched.
    EXPECT_EQ(static_cast<long>(fetched.size()), pages);
    EXPECT_EQ(cut, pages * 40);
    EXPECT_EQ(kept, expectedKept);
    // Without this, a walk that kept nothing could agree with an expected count of 0.
    EXPECT_GT(kept, 0);
}

TEST_F(SampleListingsTest, CutShortPageGivesTheRowsBeforeTheCut) {
    const MarketplaceSite site = Site(SiteId::USA);
    const auto& category = content_->Catalog(sample::Site::USA).top.front();
    const std::string address = site.listingsUrl() + category.path + "QQsosortpropertyZ1";
    const ListingPage whole = CutListingPage(site, Fetch(address));
    // The whole page has to be fetched before this, since the fault then applies to what the
    // listings host serves.
    server_->AddFault({"listings.usa.localhost", "", sample::Fault::Kind::CutShort, 0});
    const std::string half = Fetch(address);
    // The server is shared by the whole suite, so a fault left in place would cut pages short in
    // other tests.
    server_->ClearFaults();
    const ListingPage cut = CutListingPage(site, half);
    // Makes sure that there are rows to compare below, and that the cut really took some away.
    ASSERT_GT(cut.items.size(), 5U);
    ASSERT_LT(cut.items.size(), whole.items.size());
    // Every row but the last one cut is whole; the cut page has no next-page link.
    for (std::size_t r = 0; r + 1 < cut.items.size(); ++r) {
        EXPECT_EQ(Got(cut.items[r]), Got(whole.items[r])) << r;
    }
    EXPECT_EQ(cut.nextPage, "");
}

TEST_F(SampleListingsTest, ItemPagesCarryTheirLinks) {
    const MarketplaceSite site = Site(SiteId::USA);
    const auto& category = content_->Catalog(sample::Site::USA).top.front();
    const ListingPage cut =
        CutListingPage(site, Fetch(site.listingsUrl() + category.path + "QQsosortpropertyZ1"));
    // The first row is used next, and there must be one.
    ASSERT_FALSE(cut.items.empty());
    const std::string page = Fetch(cut.items.front().itemUrl);
    // The cut gives the title as plain text while the page holds it written as HTML, so it is put
    // into that form before the search.
    EXPECT_NE(page.find(sample::HtmlText(cut.items.front().title)), std::string::npos);

    // The three links of the results list's commands: after "History", and before the seller's
    // other items and the feedback comments.
    const Pos history = Find(page, "<a href=", Find(page, "History"));
    // Searches backwards from the heading, which gives the nearest link before it.
    const Pos others =
        FindLastBefore(page, "<a href=", Find(page, "<b>View seller's other items</b>"));
    const Pos feedback = FindLastBefore(page, "<a href=", Find(page, "Read feedback comments"));
    const struct {
        Pos tag;
        const char* heading;
    } links[] = {
        {history, "Bid History"}, {others, "Items for sale by"}, {feedback, "Feedback for"}};
    for (const auto& link : links) {
        // A link that was not found has a negative position, which must not be used to take text
        // from the page.
        ASSERT_GE(link.tag, 0);
        // "<a href=" is 8 characters, so 9 starts after the opening quote. The end is one short of
        // ">", where the closing quote stands.
        const std::string address =
            ItemPageLink(Substring(page, link.tag + 9, Find(page, ">", link.tag) - 1));
        EXPECT_EQ(address.find("amp;"), std::string::npos);
        // Each link is followed and its page known by its own heading, so a link taken from the
        // wrong place fails even if it leads to a real page.
        EXPECT_NE(Fetch(address).find(link.heading), std::string::npos) << address;
    }
}

} // namespace
} // namespace bidmoor
