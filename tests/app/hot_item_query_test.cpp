// The hot item query end to end through the main window's entry point, against the sample
// marketplace on loopback: the driver and its categories, an engine with few transfers in flight,
// each way of stopping a query while its pages stall, a stopped driver beside a newer query, the
// driver's sort modes, and listing pages that fail in each way a fetch fails.

#include "app/headless_services.h"
#include "hotitems/hot_item_query.h"
#include "hotitems/hot_item_query_driver.h"
#include "listings/hot_item_criteria.h"
#include "net/page_fetch.h"
#include "net/transfer_engine.h"
#include "pages/listing_cuts.h"
#include "pages/listings_index.h"
#include "sample_content.h"
#include "sample_listings.h"
#include "sample_server.h"
#include "support/raw_http_server.h"
#include "support/recording_messages.h"
#include "support/sample_suite.h"
#include "support/test_support.h"
#include "text/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

using namespace std::chrono_literals;

// Reads the number after "&category=" in an item address; the 10 is that marker's length.
// std::stol stops at the first non-digit, so "&category=42&x=1" gives 42. Without the marker the
// result is -1, which the tests then find in no category's ids.
long CategoryOf(const std::string& itemUrl) {
    const auto at = itemUrl.find("&category=");
    return at == std::string::npos ? -1 : std::stol(itemUrl.substr(at + 10));
}

// The category's own id with those of its direct children. A category's search also covers its
// subcategories' pages, so a row may carry either kind of id.
std::set<long> Ids(const sample::CatalogCategory& top) {
    std::set<long> ids{top.id};
    for (const auto& child : top.children) {
        ids.insert(child.id);
    }
    return ids;
}

// Criteria, sort and order stay at the defaults of HotItemQuery; a test that needs others sets
// them on the result before starting the query.
HotItemQuery Query(SiteId site, std::vector<std::string> categories, int depth) {
    HotItemQuery query;
    query.site = site;
    query.categories = std::move(categories);
    query.pageDepth = depth;
    return query;
}

// A message counts only when text and title both match: && binds tighter than ?:, so the pair of
// comparisons picks the 1 or 0 that is added.
int CompletionMessages(const test::RecordingMessages& messages) {
    int count = 0;
    for (const Message& m : messages.shown()) {
        count += m.text == kSearchCompleteText && m.title == kSearchCompleteTitle ? 1 : 0;
    }
    return count;
}

// Tests compare rows by address alone. The order of the rows is kept, so a caller whose rows come
// from several workers has to sort first.
std::vector<std::string> ItemUrls(const std::vector<ListingRow>& rows) {
    std::vector<std::string> urls;
    for (const ListingRow& row : rows) {
        urls.push_back(row.itemUrl);
    }
    return urls;
}

// Polls `done` until it holds or a minute has passed: a bound on how long a test may hang, not a
// measure of speed.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The services of one query run, with the listings indexes of the settings' sites.
struct QueryRun {
    // Declared before the services, which are given a pointer to it: members are destroyed in
    // reverse order, so the recorder outlives them.
    test::RecordingMessages messages;
    HeadlessServices services;

    explicit QueryRun(const Settings& settings) : services(settings, "") {
        services.Queries().SetMessages(&messages);
    }
    void FetchIndexes() { services.StartListingsPages(services.Protocol().BeginLoad(0)); }
    // Fills both indexes from these overview pages, as the listings page workers would.
    void FillIndexes(const std::string& usa, const std::string& uk) {
        for (const auto& [site, page] : {std::pair{SiteId::USA, usa}, std::pair{SiteId::UK, uk}}) {
            ListingsIndex& index = services.ListingsIndexOf(site);
            index.Fill(page, BuildListingsOverview(page));
            index.Set();
        }
    }
    HotItemQueryDriver& Start(const HotItemQuery& query) {
        return services.StartHotItemQuery(query);
    }
    std::vector<ListingRow> Rows() { return services.HotItems().Listings(); }
};

// What the plain walk over a category's listing pages keeps, in page order, and how many pages
// it searched: the worker of the category must come to the same.
struct Walked {
    // Rows that passed KeepListing, in the order the walk met them.
    std::vector<ListingRow> kept;
    long pages = 0;
};

// Walks one category in the calling thread, with no driver, list or second worker involved. The
// overview supplies the links, the key selects the category's addresses, and depth limits the
// pages as in the query, so all three must match the query under test.
Walked WalkCategory(const MarketplaceSite& site, const std::string& overview,
                    const std::string& key, long depth, const HotItemCriteria& criteria) {
    Walked walked;
    Connection connection;
    ListingWalkHooks hooks;
    // Nothing stops this walk early, so its result is the full amount a completed query should
    // reach.
    hooks.queryRunning = [] { return true; };
    // All pages go over one connection. The hooks capture locals by reference, which holds because
    // they are called only during the walk below.
    hooks.fetch = [&](const std::string& address) { return PageFetch(connection, address).text; };
    hooks.cut = [&](std::string_view page) { return CutListingPage(site, page); };
    hooks.item = [&](ListingRow&& row) {
        // The criteria are checked before the move, as a moved-from row could no longer be judged.
        if (KeepListing(row, criteria)) {
            walked.kept.push_back(std::move(row));
        }
    };
    // Counted per searched page, to be compared with the protocol's SearchedPages.
    hooks.searchedPage = [&] { ++walked.pages; };
    WalkListingAddresses(ListingAddresses(overview, key, site.listingsHost(), site.domainSuffix()),
                         depth, hooks);
    return walked;
}

class HotItemQueryTest : public test::SampleSuite {
protected:
    // GoogleTest runs this once for each suite, and the two parameterised fixtures below inherit
    // it, so each of them calls StartSample for itself.
    static void SetUpTestSuite() {
        sample::SampleOptions options;
        options.listingRows = 12;
        StartSample(options);
    }

    // Fetches the page anew at each call; callers that need it for several categories keep the
    // text.
    static std::string Overview(SiteId site) {
        Connection connection;
        return PageFetch(connection, Site(site).listingsUrl()).text;
    }
    // Names and keys are parallel lists: a name found at position 2 has the key at position 2. An
    // unlisted name gives an empty string.
    static std::string KeyOf(SiteId site, const std::string& name) {
        const ListingsOverview index = BuildListingsOverview(Overview(site));
        const auto at = std::find(index.names.begin(), index.names.end(), name);
        return at == index.names.end()
                   ? std::string()
                   : index.keys[static_cast<std::size_t>(at - index.names.begin())];
    }
};

TEST_F(HotItemQueryTest, EachCategoryGivesWhatItsPagesHoldAndTheQueryCompletesOnce) {
    QueryRun run(*settings_);
    run.FetchIndexes();
    const auto& top = Catalog(SiteId::USA).top;
    HotItemQuery query = Query(SiteId::USA, {top[0].name, top[1].name}, 3);
    // The same two bounds are repeated in the criteria for the plain walk further down; change
    // both together or the comparison is between different filters.
    query.criteria.price = {Criterion::Mode::Less, 300};
    query.criteria.bids = {Criterion::Mode::Greater, 0};
    HotItemQueryDriver& driver = run.Start(query);
    EXPECT_TRUE(run.services.QueryRunning());
    driver.Wait();

    EXPECT_EQ(driver.ending(), HotItemQueryDriver::Ending::Completed);
    // One worker for each of the two categories.
    EXPECT_EQ(driver.workersStarted(), 2U);
    EXPECT_FALSE(run.services.QueryRunning());
    // 0 means that no query is current; completion has to clear the reference as well as the
    // running flag.
    EXPECT_EQ(run.services.Queries().CurrentQuery(), 0);
    EXPECT_EQ(CompletionMessages(run.messages), 1);

    // Filled by position, where bids come before price, the reverse of the order in which the
    // query's fields were set above.
    const HotItemCriteria criteria{
        "", {Criterion::Mode::Greater, 0}, {Criterion::Mode::Less, 300}, {}};
    const std::string overview = Overview(SiteId::USA);
    long pages = 0;
    const auto rows = run.Rows();
    for (const auto* category : {&top[0], &top[1]}) {
        const Walked walked = WalkCategory(Site(SiteId::USA), overview,
                                           KeyOf(SiteId::USA, category->name), 3, criteria);
        pages += walked.pages;
        std::vector<ListingRow> mine;
        // Both workers insert into one list and their rows may interleave, so the rows are first
        // split by category id and then sorted on both sides. Only the set of rows for each
        // category is fixed, not their order.
        const std::set<long> ids = Ids(*category);
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(mine),
                     [&](const ListingRow& row) { return ids.count(CategoryOf(row.itemUrl)) > 0; });
        auto got = ItemUrls(mine);
        auto expected = ItemUrls(walked.kept);
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << category->name;
        // Two empty lists would also be equal, so the filter must let some rows through for the
        // comparison to mean anything.
        EXPECT_FALSE(expected.empty()) << category->name;
    }
    // The protocol counts for the whole query, hence the sum over both walks.
    EXPECT_EQ(run.services.Protocol().SearchedPages(), pages);
}

TEST_F(HotItemQueryTest, AQueryWithoutCategoriesOrWithUnknownOnesCompletesAtOnce) {
    // An empty list starts with nothing to search, while an unknown name is passed on as its own
    // key and leads to no page. Each round has a new QueryRun, so message and page counts start
    // afresh.
    for (const std::vector<std::string>& categories :
         {std::vector<std::string>{}, std::vector<std::string>{"No Such Category"}}) {
        QueryRun run(*settings_);
        run.FetchIndexes();
        HotItemQueryDriver& driver = run.Start(Query(SiteId::UK, categories, 1));
        driver.Wait();
        EXPECT_EQ(driver.ending(), HotItemQueryDriver::Ending::Completed);
        EXPECT_EQ(CompletionMessages(run.messages), 1);
        EXPECT_TRUE(run.Rows().empty());
        EXPECT_EQ(run.services.Protocol().SearchedPages(), 0);
    }
}

// The driver's order of the finished list, from the query's sort order.
struct SortModeCase {
    const char* name;
    ResultsSort sort;
    bool ascending;
    int column; // -1: the workers' order
};

const SortModeCase kSortModes[] = {
    {"DateEndedAscending", ResultsSort::DateEnded, true, 0},
    {"DateEndedDescending", ResultsSort::DateEnded, false, 0},
    {"ItemTitleAscending", ResultsSort::ItemTitle, true, 1},
    {"PriceAscending", ResultsSort::Price, true, 2},
    {"PriceDescending", ResultsSort::Price, false, 2},
    {"BidsDescending", ResultsSort::Bids, false, 3},
    {"NoneKeepsTheWorkersOrder", ResultsSort::None, true, -1},
};

class DriverSortModes : public HotItemQueryTest,
                        public ::testing::WithParamInterface<SortModeCase> {};

TEST_P(DriverSortModes, OrderTheFinishedList) {
    const SortModeCase& c = GetParam();
    QueryRun run(*settings_);
    run.FetchIndexes();
    const auto& category = Catalog(SiteId::USA).top[2];
    HotItemQuery query = Query(SiteId::USA, {category.name}, 2);
    query.ascending = c.ascending;
    query.sort = c.sort;
    // Waiting comes first because the driver sorts the list only once the workers are done.
    run.Start(query).Wait();

    const auto rows = run.services.HotItems().Rows();
    // The loop over neighbours would pass on an empty or one-row list, so enough rows are required
    // before it.
    ASSERT_GT(rows.size(), 10U);
    EXPECT_EQ(run.services.HotItems().Sorting().column, c.column);
    // Handled before the casts below, since -1 turned into an index would lie far outside the
    // columns.
    if (c.column < 0) {
        // One worker inserts each row at its own count, that is after all its earlier ones.
        const Walked walked = WalkCategory(Site(SiteId::USA), Overview(SiteId::USA),
                                           KeyOf(SiteId::USA, category.name), 2, {});
        // Compared unsorted on purpose: here the order itself is what is tested. The walk's empty
        // criteria match the query, which sets none.
        EXPECT_EQ(ItemUrls(run.Rows()), ItemUrls(walked.kept));
        return;
    }
    // Cells are compared by the rule of their column's kind, as the list does it, and not as plain
    // strings.
    const ColumnKind kind = HotItemsSortRules().columns[static_cast<std::size_t>(c.column)];
    const auto column = static_cast<std::size_t>(c.column);
    // Each row is checked against the one before it. Equal neighbours give 0 and pass in both
    // directions; a negative result passes only when ascending, a positive one only when
    // descending.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const int order =
            CompareColumnTexts(kind, rows[i - 1]->columns[column], rows[i]->columns[column]);
        EXPECT_TRUE(c.ascending ? order <= 0 : order >= 0)
            << rows[i - 1]->columns[column] << " before " << rows[i]->columns[column];
    }
}

// The case's name becomes part of the test name, so it must be unique in the table and hold only
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(HotItemQuery, DriverSortModes, ::testing::ValuesIn(kSortModes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotItemQueryTest, AnEngineWithFewInFlightStillFindsEveryRowInOrder) {
    // The top category with the most listing addresses, so that many pages wait for the engine.
    const auto& top = Catalog(SiteId::USA).top;
    const auto& category =
        *std::max_element(top.begin(), top.end(), [](const auto& a, const auto& b) {
            return a.children.size() < b.children.size();
        });
    const Walked walked = WalkCategory(Site(SiteId::USA), Overview(SiteId::USA),
                                       KeyOf(SiteId::USA, category.name), 3, {});
    ASSERT_GT(walked.pages, 4);
    for (const long most : {1L, 2L}) {
        TransferEngine engine(TransferLimits{most, most});
        QueryRun run(*settings_);
        run.services.Queries().SetEngine(&engine);
        run.FetchIndexes();
        HotItemQueryDriver& driver = run.Start(Query(SiteId::USA, {category.name}, 3));
        driver.Wait();

        EXPECT_EQ(driver.ending(), HotItemQueryDriver::Ending::Completed) << most;
        EXPECT_EQ(CompletionMessages(run.messages), 1) << most;
        // One category inserts each row at its own count: the rows are in the walk's order.
        EXPECT_EQ(ItemUrls(run.Rows()), ItemUrls(walked.kept)) << most;
        EXPECT_EQ(run.services.Protocol().SearchedPages(), walked.pages) << most;
        EXPECT_EQ(engine.PeakInFlight(), static_cast<std::size_t>(most));
    }
}

// How a query is stopped while some of its pages stall.
enum class StopWay { StopCommand, NewerQuery, OwnerGoing };

struct StallCase {
    const char* name;
    sample::Fault::Kind kind;
    StopWay way;
};

const StallCase kStalls[] = {
    {"StopCommandWhileBodiesStall", sample::Fault::Kind::StallBody, StopWay::StopCommand},
    {"NewerQueryWhileNoAnswerComes", sample::Fault::Kind::NoAnswer, StopWay::NewerQuery},
    {"OwnerGoingWhileNoAnswerComes", sample::Fault::Kind::NoAnswer, StopWay::OwnerGoing},
};

class StalledQueries : public HotItemQueryTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledQueries, EndAtOnceWithTheirTransfersCancelled) {
    const StallCase& c = GetParam();
    Settings settings = *settings_;
    // Longer than the test may take: a stalled transfer ends only by being cancelled.
    settings.network.stallTimeoutSeconds = kMaxTimeoutSeconds;
    settings.network.totalTimeoutSeconds = kMaxTimeoutSeconds;
    const auto& top = Catalog(SiteId::UK).top;
    const auto category =
        std::find_if(top.begin(), top.end(), [](const auto& t) { return !t.children.empty(); });
    ASSERT_NE(category, top.end());
    std::vector<std::string> stalled;
    for (const auto& child : category->children) {
        stalled.push_back(child.path + "QQsosortpropertyZ1");
        server_->AddFault({"listings.uk.localhost", stalled.back(), c.kind, 200});
    }
    const std::size_t logged = server_->RequestLog().size();
    auto run = std::make_unique<QueryRun>(settings);
    run->FetchIndexes();
    HotItemQueryDriver& driver = run->Start(Query(SiteId::UK, {category->name}, 3));

    // Mid-way: the category's own pages are read while every subcategory's first page stalls.
    ASSERT_TRUE(Eventually([&] {
        const auto log = server_->RequestLog();
        const auto asked = [&](const std::string& path) {
            return std::any_of(
                log.begin() + static_cast<long>(logged), log.end(),
                [&](const std::string& entry) { return entry == "listings.uk.localhost " + path; });
        };
        return run->services.HotItems().RowCount() > 0 &&
               std::all_of(stalled.begin(), stalled.end(), asked);
    }));
    HotItemQueryDriver* newer = nullptr;
    switch (c.way) {
    case StopWay::StopCommand:
        run->services.Protocol().ClearQueryRunning();
        break;
    case StopWay::NewerQuery:
        newer = &run->Start(Query(SiteId::UK, {}, 1));
        break;
    case StopWay::OwnerGoing:
        // The services stop the driver and wait for it as they go.
        run.reset();
        return;
    }
    ASSERT_TRUE(Eventually([&] { return driver.Finished(); }));
    if (newer != nullptr) {
        newer->Wait();
    }
    EXPECT_EQ(driver.ending(), c.way == StopWay::NewerQuery ? HotItemQueryDriver::Ending::Superseded
                                                            : HotItemQueryDriver::Ending::Stopped);
    // Only the newer query, which has no category, is announced.
    EXPECT_EQ(CompletionMessages(run->messages), c.way == StopWay::NewerQuery ? 1 : 0);
    EXPECT_FALSE(run->services.QueryRunning());
}

INSTANTIATE_TEST_SUITE_P(HotItemQuery, StalledQueries, ::testing::ValuesIn(kStalls),
                         [](const auto& info) { return std::string(info.param.name); });

// These are the column numbers that kSortModes expects, with -1 for a list left unsorted.
TEST(DriverSortColumn, IsTheResultsListsColumnOfTheSort) {
    EXPECT_EQ(DriverSortColumn(ResultsSort::DateEnded), 0);
    EXPECT_EQ(DriverSortColumn(ResultsSort::ItemTitle), 1);
    EXPECT_EQ(DriverSortColumn(ResultsSort::Price), 2);
    EXPECT_EQ(DriverSortColumn(ResultsSort::Bids), 3);
    EXPECT_EQ(DriverSortColumn(ResultsSort::None), -1);
}

TEST(DriverCategoryKeys, AreTheIndexsKeysWhereItHasTheNameExactly) {
    // "Books & Comics" is not in the index; "books" differs by case from "Books".
    const std::vector<std::string> names = {"Antiques", "books", "Books", "Collectibles"};
    // Matched to the names by position: "Books" is the third name and so gives "/books/". A
    // comparison that ignored case would stop at the second and give "/lower/".
    const std::vector<std::string> keys = {"/antiques/", "/lower/", "/books/", "/collectibles/"};
    EXPECT_EQ(CategoryKeys({"Antiques", "Books", "Books & Comics"}, names, keys),
              (std::vector<std::string>{"/antiques/", "/books/", "Books & Comics"}));
    // A key given for a name is its own key.
    EXPECT_EQ(CategoryKeys({"/books/"}, names, keys), std::vector<std::string>{"/books/"});
    // An empty index passes the names.
    EXPECT_EQ(CategoryKeys({"Collectibles"}, {}, {}), std::vector<std::string>{"Collectibles"});
}

// How a category's listing pages fail.
struct FaultCase {
    const char* name;
    // For the refused port no fault is set up on the server; the kind then only selects the
    // stricter check below, that the failing category gives no rows.
    sample::Fault::Kind kind;
    bool refused; // the category's links name a port where nothing listens
};

const FaultCase kFaults[] = {
    {"ErrorStatus", sample::Fault::Kind::ErrorStatus, false},
    {"ResetInTheBody", sample::Fault::Kind::ResetMidBody, false},
    {"StalledBody", sample::Fault::Kind::StallBody, false},
    {"RefusedPort", sample::Fault::Kind::ErrorStatus, true},
};

class FailingCategoryPages : public HotItemQueryTest,
                             public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FailingCategoryPages, EndThatCategoryAndTheQueryStillCompletes) {
    const FaultCase& c = GetParam();
    Settings settings = *settings_;
    // Every stalled page costs the worker this whole timeout, so it is kept at one second.
    settings.network.stallTimeoutSeconds = 1;
    const MarketplaceSite site = Site(SiteId::UK);
    // The failing category: the one with the fewest listing addresses, for the stalls' sake.
    const auto& top = Catalog(SiteId::UK).top;
    // One address for the category and one for each child, so the fewest children means the fewest
    // failures to sit through. On a tie min_element takes the first.
    const auto failing = std::min_element(top.begin(), top.end(), [](const auto& a, const auto& b) {
        return a.children.size() < b.children.size();
    });
    // Any top category other than the failing one will do; the catalogue must hold at least two.
    const auto& healthy = failing == top.begin() ? top[1] : top[0];
    // Pointers into the sample's catalogue, the category itself first and then its children, as
    // each has listing pages of its own.
    std::vector<const sample::CatalogCategory*> failingPages{&*failing};
    for (const auto& child : failing->children) {
        failingPages.push_back(&child);
    }

    // What the healthy category gives when nothing fails.
    QueryRun reference(settings);
    // This run queries only the healthy category and finishes before this case adds its faults.
    reference.FetchIndexes();
    reference.Start(Query(SiteId::UK, {healthy.name}, 2)).Wait();
    auto expected = ItemUrls(reference.Rows());
    ASSERT_FALSE(expected.empty());

    std::string ukOverview = Overview(SiteId::UK);
    if (c.refused) {
        const std::string here = site.listingsUrl();
        const std::string nowhere =
            "http://" + site.listingsHost() + ":" + std::to_string(test::ClosedPort());
        for (const auto* page : failingPages) {
            // The quotes are part of the search so that only whole links match. Without them the
            // link of "/a/" would also match the start of "/a/b/".
            ReplaceAll(ukOverview, "\"" + here + page->path + "\"",
                       "\"" + nowhere + page->path + "\"");
        }
    } else {
        for (const auto* page : failingPages) {
            // This is the path of the first listing page; later pages add "QQpgnZ" and a number.
            // The faults thus hit each failing address at its first request.
            server_->AddFault(
                {"listings.uk.localhost", page->path + "QQsosortpropertyZ1", c.kind, 503});
        }
    }
    QueryRun run(settings);
    // The changed links exist only in this local text, so the indexes are filled from it instead
    // of being fetched from the server.
    run.FillIndexes(Overview(SiteId::USA), ukOverview);
    HotItemQueryDriver& driver = run.Start(Query(SiteId::UK, {failing->name, healthy.name}, 2));
    driver.Wait();

    EXPECT_EQ(driver.ending(), HotItemQueryDriver::Ending::Completed);
    EXPECT_EQ(CompletionMessages(run.messages), 1);
    const std::set<long> failingIds = Ids(*failing);
    const std::set<long> healthyIds = Ids(healthy);
    std::vector<std::string> got;
    std::size_t fromFailing = 0;
    for (const ListingRow& row : run.Rows()) {
        const long id = CategoryOf(row.itemUrl);
        if (healthyIds.count(id) > 0) {
            got.push_back(row.itemUrl);
        } else {
            // A row from outside the healthy category must belong to the failing one; an id in
            // neither set is an error.
            EXPECT_EQ(failingIds.count(id), 1U) << row.itemUrl;
            ++fromFailing;
        }
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    // A failed page gives at most the rows before its break, and no page behind it is read.
    const std::size_t perPage = static_cast<std::size_t>(content_->ListingRows());
    // For a category with two children and 12 rows a page the limit is 3 * 12 = 36, and the count
    // must stay below it since the pages broke off.
    EXPECT_LT(fromFailing, failingPages.size() * perPage);
    // Covers the refused port too: without a page body there is nothing to cut rows from.
    if (c.kind == sample::Fault::Kind::ErrorStatus) {
        EXPECT_EQ(fromFailing, 0U);
    }
    // The query's depth of 2 would allow a second page, so its absence from the log shows that the
    // failure ended the walk of that address.
    for (const std::string& request : server_->RequestLog()) {
        for (const auto* page : failingPages) {
            EXPECT_EQ(request.find(page->path + "QQsosortpropertyZ1QQpgnZ"), std::string::npos)
                << request;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HotItemQuery, FailingCategoryPages, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The sample marketplace's listing pages served by a scripted server that can hold chosen pages
// until the test lets them go, so that a query can be stopped or replaced at a known point.
class GatedMarketplace {
public:
    // The server is made first because the content needs its port for the links. Handle uses
    // content_, so no request may come before the constructor is done; the port is not handed out
    // until then.
    explicit GatedMarketplace(int listingRows)
        : server_(std::make_unique<test::RawHttpServer>(
              [this](const std::string& request) { return Handle(request); })) {
        content_ = std::make_unique<sample::SampleContent>(1, 1, server_->Port(), listingRows);
    }
    // Held requests keep server threads waiting in Handle. They are let go before the server is
    // destroyed, which could not finish with them still blocked.
    ~GatedMarketplace() {
        ReleaseAll();
        server_.reset();
    }

    Settings MakeSettings() const {
        Settings settings = Settings::Defaults();
        // Both sites share one port and differ only in host name, from which Handle tells them
        // apart.
        for (const sample::Site s : {sample::Site::USA, sample::Site::UK}) {
            SiteSettings& site = s == sample::Site::USA ? settings.usa : settings.uk;
            const std::string name = s == sample::Site::USA ? "usa" : "uk";
            site.listingsUrl = content_->ListingsUrl(s);
            site.domain = name + ".localhost";
            site.itemHost = content_->Url("cgi." + name + ".localhost");
        }
        // Well above the time a test holds a page, so that a held page is not taken for a stalled
        // one.
        settings.network.stallTimeoutSeconds = 30;
        return settings;
    }
    const sample::SampleContent& content() const { return *content_; }

    // Requests for this path wait until it is released.
    void Hold(const std::string& path) {
        // The count starts at 0 and Handle raises it. Hold a path before starting the query, or
        // its request may already have passed. Only the path is compared, so the same path on the
        // other site is held too.
        const std::lock_guard lock(mutex_);
        held_[path] = 0;
    }
    // Blocks until a request for the held path waits.
    void WaitUntilWaiting(const std::string& path) {
        // Waits without a time limit, so the path must be held and the query must come to ask for
        // it. The count test has to precede held_[path], because operator[] would insert a missing
        // path and thereby hold it.
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_.count(path) > 0 && held_[path] > 0; });
    }
    // Erasing the entry is the release, as waiting handlers check that the path is gone.
    // notify_all is needed because handlers for other paths and the test thread share the same
    // condition variable.
    void Release(const std::string& path) {
        const std::lock_guard lock(mutex_);
        held_.erase(path);
        changed_.notify_all();
    }
    void ReleaseAll() {
        const std::lock_guard lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // The paths asked for, in order.
    std::vector<std::string> Paths() const {
        // A copy made under the lock, since server threads go on appending.
        const std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    // Runs on the server's threads. From "GET /a/ HTTP/1.1" it takes "/a/", the text between the
    // first two spaces; from "Host: listings.usa.localhost:8080" it takes the name up to the
    // colon, or up to the line end when no port is given.
    test::RawReply Handle(const std::string& request) {
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto hostAt = request.find("Host: ") + 6;
        const std::string host =
            request.substr(hostAt, request.find_first_of(":\r", hostAt) - hostAt);
        {
            // The path is recorded before any waiting, so Paths shows held requests as well. The
            // wait gives up the mutex, and the block ends before the page is built, so other
            // requests proceed meanwhile.
            std::unique_lock lock(mutex_);
            paths_.push_back(path);
            if (held_.count(path) > 0) {
                // Raising the count and notifying is what wakes WaitUntilWaiting.
                ++held_[path];
                changed_.notify_all();
                changed_.wait(lock, [&] { return held_.count(path) == 0; });
            }
        }
        const sample::Site site =
            host.find(".usa.") != std::string::npos ? sample::Site::USA : sample::Site::UK;
        std::optional<std::string> body;
        // True only for hosts that begin with "listings."; all others leave the body empty and get
        // a 404, as does a path for which the content has no page.
        if (host.rfind("listings.", 0) == 0) {
            body = path == "/" ? std::optional(content_->OverviewPage(site))
                               : content_->CategoryPage(site, path);
        }
        if (!body) {
            return {test::HttpResponse("Not found", "404 Not Found"), test::RawReply::After::Close};
        }
        return {test::HttpResponse(*body), test::RawReply::After::Close};
    }

    std::unique_ptr<sample::SampleContent> content_;
    // Guards held_ and paths_, and is mutable for the const Paths. content_ needs no lock: it is
    // set in the constructor and only read afterwards.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> held_; // path -> requests waiting for it
    std::vector<std::string> paths_;
    // Last: its threads are gone before the members they use.
    std::unique_ptr<test::RawHttpServer> server_;
};

class HeldQueryTest : public ::testing::Test {
protected:
    // Must stay before settings_, whose initialiser calls it. Being a fixture member, it also
    // outlives the QueryRun local to a test.
    GatedMarketplace market_{10};
    Settings settings_ = market_.MakeSettings();

    const sample::CatalogCategory& Top(int i) const {
        return market_.content().Catalog(sample::Site::USA).top[static_cast<std::size_t>(i)];
    }
    // The path a worker asks for first in a category; page two is this with "QQpgnZ2" appended.
    static std::string FirstPage(const sample::CatalogCategory& c) {
        return c.path + "QQsosortpropertyZ1";
    }
};

TEST_F(HeldQueryTest, StoppingTheQueryEndsItAtOnceAndKeepsTheRowsFound) {
    const auto& category = Top(0);
    // Every listing address's second page is held: its first page is read by then.
    std::vector<std::string> secondPages{FirstPage(category) + "QQpgnZ2"};
    for (const auto& child : category.children) {
        secondPages.push_back(FirstPage(child) + "QQpgnZ2");
    }
    for (const std::string& page : secondPages) {
        market_.Hold(page);
    }
    QueryRun run(settings_);
    run.FetchIndexes();
    HotItemQueryDriver& driver = run.Start(Query(SiteId::USA, {category.name}, 3));
    for (const std::string& page : secondPages) {
        market_.WaitUntilWaiting(page);
    }

    // Only the first address's first page is in the list: the rows of the addresses after it
    // wait until it has ended, to keep the walk's order.
    const std::size_t found = run.services.HotItems().RowCount();
    EXPECT_GT(found, 0U);
    EXPECT_EQ(run.services.Protocol().SearchedPages(), 1);
    run.services.Protocol().ClearQueryRunning();
    // Its transfers are cancelled: it ends while the server still holds every page.
    driver.Wait();
    market_.ReleaseAll();

    EXPECT_EQ(driver.ending(), HotItemQueryDriver::Ending::Stopped);
    EXPECT_EQ(run.services.HotItems().RowCount(), found);
    EXPECT_EQ(run.services.Protocol().SearchedPages(), 1);
    EXPECT_EQ(CompletionMessages(run.messages), 0);
    // No third page was asked for, and each second page once.
    const auto paths = market_.Paths();
    for (const std::string& path : paths) {
        EXPECT_EQ(path.find("QQpgnZ3"), std::string::npos) << path;
    }
    for (const std::string& page : secondPages) {
        EXPECT_EQ(std::count(paths.begin(), paths.end(), page), 1) << page;
    }
}

TEST_F(HeldQueryTest, AStoppedDriverWhoseEndComesLateLeavesTheNewerQueryAlone) {
    const auto& older = Top(0);
    const auto& newer = Top(1);
    market_.Hold(FirstPage(older));
    market_.Hold(FirstPage(newer));
    QueryRun run(settings_);
    // The ends wait for the window's thread, here the test's, which runs them when it likes.
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    run.services.Queries().SetWindowThread([&](std::function<void()> call) {
        const std::lock_guard lock(postedMutex);
        posted.push_back(std::move(call));
    });
    const auto runPosted = [&] {
        std::vector<std::function<void()>> calls;
        {
            const std::lock_guard lock(postedMutex);
            calls.swap(posted);
        }
        for (const auto& call : calls) {
            call();
        }
        return calls.size();
    };
    run.FetchIndexes();
    HotItemQueryDriver& first = run.Start(Query(SiteId::USA, {older.name}, 1));
    market_.WaitUntilWaiting(FirstPage(older));
    // Stopped: its driver ends at once, while its page is still held, and its end waits for the
    // window's thread, which starts a new query first.
    run.services.Protocol().ClearQueryRunning();
    first.Wait();
    EXPECT_EQ(first.ending(), HotItemQueryDriver::Ending::Running);
    HotItemQuery query = Query(SiteId::USA, {newer.name}, 1);
    query.sort = ResultsSort::Price;
    HotItemQueryDriver& second = run.Start(query);
    market_.WaitUntilWaiting(FirstPage(newer));
    EXPECT_NE(first.query(), second.query());

    EXPECT_EQ(runPosted(), 1U);
    EXPECT_EQ(first.ending(), HotItemQueryDriver::Ending::Superseded);
    // No sort, no state change, no message, and the reference to the newer query stays.
    EXPECT_TRUE(run.services.QueryRunning());
    EXPECT_EQ(run.services.Queries().CurrentQuery(), second.query());
    EXPECT_EQ(run.services.HotItems().Sorting().column, -1);
    EXPECT_EQ(CompletionMessages(run.messages), 0);
    // The first query added nothing.
    EXPECT_EQ(run.services.HotItems().RowCount(), 0U);

    market_.Release(FirstPage(older));
    market_.Release(FirstPage(newer));
    second.Wait();
    EXPECT_EQ(runPosted(), 1U);
    EXPECT_EQ(second.ending(), HotItemQueryDriver::Ending::Completed);
    EXPECT_FALSE(run.services.QueryRunning());
    EXPECT_EQ(run.services.Queries().CurrentQuery(), 0);
    EXPECT_EQ(run.services.HotItems().Sorting().column, 2);
    EXPECT_EQ(CompletionMessages(run.messages), 1);
    const std::set<long> ids = Ids(newer);
    const auto rows = run.Rows();
    EXPECT_FALSE(rows.empty());
    for (const ListingRow& row : rows) {
        EXPECT_EQ(ids.count(CategoryOf(row.itemUrl)), 1U) << row.itemUrl;
    }
}

} // namespace
} // namespace bidmoor
