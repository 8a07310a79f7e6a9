// The popular search terms: the scan of the suggestion page, the list's rows and their sort, and
// the loader against the sample marketplace and its fault modes.

#include "pages/search_terms_scan.h"
#include "research/search_terms_load.h"
#include "research/search_terms_rows.h"

#include "sample_server.h"
#include "sample_suggestions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

using Rows = std::vector<SearchTermRow>;

// One row of a suggestion page as the service writes it.
std::string TermRow(const std::string& count, const std::string& term) {
    return "<tr><td>&nbsp;" + count +
           "</td><td>&nbsp;<a href=\"http://suggest.test/d/searchinventory/suggestion/?term=" +
           term + "&mkt=us&lang=en_US\">x</a></td></tr>";
}

const std::string kTop = "<html><body><table><tr><th>Count</th><th>Search Term</th></tr>";

struct ScanCase {
    const char* name;
    std::string page;
    Rows rows;
};

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, ReadsTheTermsOfThePage) {
    EXPECT_EQ(ScanSearchTerms(GetParam().page), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ScanTest,
    testing::Values(
        ScanCase{"ThreeTermsRankedInPageOrder",
                 kTop + TermRow("900", "ipod") + TermRow("120", "ipod%20nano") +
                     TermRow("7", "red%20ipod") + "</table>",
                 {{"1", "900", "ipod"}, {"2", "120", "ipod nano"}, {"3", "7", "red ipod"}}},
        ScanCase{"EncodedBlankAndDotAreCleaned",
                 kTop + TermRow("5", "ipod%20nano%202%2E0") + TermRow("4", "tom%20&amp;%20jerry"),
                 {{"1", "5", "ipod nano 2.0"}, {"2", "4", "tom & jerry"}}},
        ScanCase{"TermWithoutItsMktRunsToTheNextMkt",
                 kTop + TermRow("9", "lamp") +
                     "<tr><td>&nbsp;8</td><td>&nbsp;<a href=\"suggestion/?term=shade\">shade</a>" +
                     TermRow("7", "after"),
                 // "&mkt" of the row after the broken link ends the broken term.
                 {{"1", "9", "lamp"},
                  {"2", "7",
                   "shade\">shade</a><tr><td>&nbsp;7</td><td>&nbsp;<a "
                   "href=\"http://suggest.test/d/searchinventory/suggestion/?term=after"}}},
        ScanCase{"NoMktEndsTheScanKeepingEarlierTerms",
                 kTop + TermRow("9", "lamp") + "<a href=\"suggestion/?term=shade\">",
                 {{"1", "9", "lamp"}}},
        ScanCase{"PageWithoutTermLinksGivesNothing",
                 kTop + "<tr><td>No suggestions &mkt</td></tr></table>",
                 {}},
        ScanCase{"EmptyPage", "", {}},
        ScanCase{"LinkAtTheVeryStartHasNoCount",
                 "suggestion/?term=a&mkt&nbsp;12</td>",
                 {{"1", "", "a"}}},
        ScanCase{
            "TagTooNearTheStartHasNoCount", "&nbsp;1<a suggestion/?term=b&mkt", {{"1", "", "b"}}},
        ScanCase{"NoAmpersandBeforeTheCountHasNoCount",
                 "<td>1234567890123456</td><td>xxxxx<a suggestion/?term=c&mkt",
                 {{"1", "", "c"}}},
        ScanCase{"CountCutBetweenTheEntityAndTheGap",
                 // The count is what stands between "&nbsp;" and the 15 characters before "<".
                 "<p>&nbsp;42abcdefghijklmno<a href=suggestion/?term=d&mkt",
                 {{"1", "42", "d"}}},
        ScanCase{"LaterTermCountsBackFromTheLastTagBeforeIt",
                 // The second link has no "<" of its own: the last one before it is the first
                 // row's "</tr>", 15 characters after the "_" of "en_US", and the last "&"
                 // before that is the one of "&lang=".
                 kTop + TermRow("3", "one") + " suggestion/?term=two&mkt",
                 {{"1", "3", "one"}, {"2", "en", "two"}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

Rows Numbered(int count) {
    Rows rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back({std::to_string(i), std::to_string(1000 - i), "term " + std::to_string(i)});
    }
    return rows;
}

std::vector<std::string> Ranks(const SearchTermsRows& rows) {
    std::vector<std::string> ranks;
    for (const SearchTermRow& row : rows.rows()) {
        ranks.push_back(row.rank);
    }
    return ranks;
}

TEST(SearchTermsRowsTest, ALoadEndsInPageOrderSortedByRankAscending) {
    SearchTermsRows rows;
    const Rows found = Numbered(12);
    rows.ShowLoad(found);
    EXPECT_EQ(rows.rows(), found);
    EXPECT_EQ(rows.sorting().column, 0);
    EXPECT_TRUE(rows.sorting().ascending);
}

TEST(SearchTermsRowsTest, RankClickedAfterALoadSortsDescendingThenAscending) {
    SearchTermsRows rows;
    rows.ShowLoad(Numbered(12));
    rows.Click(0);
    // Ranks compare as numbers: 12 before 9.
    EXPECT_EQ(Ranks(rows), (std::vector<std::string>{"12", "11", "10", "9", "8", "7", "6", "5", "4",
                                                     "3", "2", "1"}));
    rows.Click(0);
    EXPECT_EQ(rows.rows(), Numbered(12));
}

TEST(SearchTermsRowsTest, ANewColumnSortsAscendingAsText) {
    SearchTermsRows rows;
    rows.ShowLoad({{"1", "5", "Zebra"}, {"2", "9", "apple"}, {"3", "", "Mango"}});
    rows.Click(2);
    EXPECT_EQ(Ranks(rows), (std::vector<std::string>{"2", "3", "1"}));
    rows.Click(1);
    // An empty text compares as text: before every other.
    EXPECT_EQ(Ranks(rows), (std::vector<std::string>{"3", "1", "2"}));
    rows.Sort(7, true);
    EXPECT_EQ(rows.sorting().column, 1);
}

// What a loader tells its owner.
class RecordingOwner final : public SearchTermsOwner {
public:
    void SearchTermsFetchFailed(long load, const std::string& error) override {
        std::lock_guard lock(mutex_);
        loads.push_back(load);
        errors.push_back(error);
    }
    void SearchTermsStatus(long load, const std::string& text) override {
        std::lock_guard lock(mutex_);
        loads.push_back(load);
        statuses.push_back(text);
    }
    void SearchTermsLoaded(long load, const Rows& found) override {
        std::lock_guard lock(mutex_);
        loads.push_back(load);
        rows = found;
        ++ends;
    }
    std::vector<long> loads;
    std::vector<std::string> errors;
    std::vector<std::string> statuses;
    Rows rows;
    int ends = 0;

private:
    std::mutex mutex_;
};

// The rows the sample marketplace's page for a word must give.
Rows SampleRows(const std::string& word, unsigned seed = 1) {
    Rows rows;
    int rank = 1;
    for (const sample::Suggestion& s : sample::Suggestions(word, seed)) {
        rows.push_back({std::to_string(rank++), std::to_string(s.count), s.term});
    }
    return rows;
}

class SearchTermsLoaderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    std::string ServiceUrl() const {
        return "http://suggest.localhost:" + std::to_string(server_.Port());
    }
    std::shared_ptr<RecordingOwner> Load(const std::string& word, const std::string& url) {
        auto owner = std::make_shared<RecordingOwner>();
        NetworkSettings network;
        network.connectTimeoutSeconds = 5;
        network.stallTimeoutSeconds = 1;
        SearchTermsLoad loader;
        loader.SetWord(word);
        loader.SetService(url, network);
        loader.SetOwner(owner, 7);
        loader.Start();
        loader.Wait();
        return owner;
    }

    sample::SampleServer server_{sample::SampleOptions{}};
};

TEST_F(SearchTermsLoaderTest, ReadsTheSamplePageInPageOrder) {
    const auto owner = Load("ipod nano", ServiceUrl());
    const Rows expected = SampleRows("ipod nano");
    ASSERT_GE(expected.size(), 6u);
    EXPECT_EQ(owner->rows, expected);
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_EQ(owner->statuses, std::vector<std::string>{kExtractingStatus});
    EXPECT_EQ(owner->ends, 1);
    EXPECT_EQ(owner->loads, (std::vector<long>{7, 7}));
    // A blank of the word goes out as "%20" and the term links carry it so.
    EXPECT_EQ(server_.RequestLog().back(),
              "suggest.localhost /d/searchinventory/suggestion/?term=ipod%20nano");
}

TEST_F(SearchTermsLoaderTest, AnErrorStatusIsAPageWithoutTerms) {
    server_.AddFault({"suggest.localhost", "", sample::Fault::Kind::ErrorStatus, 503});
    const auto owner = Load("lamp", ServiceUrl());
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_TRUE(owner->rows.empty());
    EXPECT_EQ(owner->ends, 1);
}

struct FaultCase {
    const char* name;
    sample::Fault::Kind kind;
    std::vector<std::string> errorHolds; // any one of these
};

class SearchTermsFaultTest : public SearchTermsLoaderTest,
                             public testing::WithParamInterface<FaultCase> {};

TEST_P(SearchTermsFaultTest, FailureReportedWithTheRowsReadBeforeIt) {
    server_.AddFault({"suggest.localhost", "", GetParam().kind, 500});
    const auto owner = Load("lamp", ServiceUrl());
    ASSERT_EQ(owner->errors.size(), 1u);
    const std::string& error = owner->errors.front();
    bool named = false;
    for (const std::string& part : GetParam().errorHolds) {
        named = named || error.find(part) != std::string::npos;
    }
    EXPECT_TRUE(named) << error;
    EXPECT_LE(error.size(), 260u);
    // Half the page arrived: the terms whose "&mkt" came with it, in their order.
    const Rows full = SampleRows("lamp");
    ASSERT_FALSE(owner->rows.empty());
    ASSERT_LT(owner->rows.size(), full.size());
    EXPECT_EQ(owner->rows, Rows(full.begin(), full.begin() + owner->rows.size()));
    EXPECT_EQ(owner->ends, 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, SearchTermsFaultTest,
                         testing::Values(FaultCase{"Reset",
                                                   sample::Fault::Kind::ResetMidBody,
                                                   {"reset", "Recv failure", "transfer closed"}},
                                         FaultCase{"Stall",
                                                   sample::Fault::Kind::StallBody,
                                                   {"No data received for 1 s"}}),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// The page stalls for longer than any test runs: only the stop can end the load.
TEST_F(SearchTermsLoaderTest, AStoppedLoadEndsWithoutWaitingForItsPage) {
    server_.AddFault({"suggest.localhost", "", sample::Fault::Kind::StallBody, 0});
    auto owner = std::make_shared<RecordingOwner>();
    NetworkSettings network;
    network.stallTimeoutSeconds = 3600;
    SearchTermsLoad loader;
    loader.SetWord("lamp");
    loader.SetService(ServiceUrl(), network);
    loader.SetOwner(owner, 3);
    loader.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server_.RequestLog().empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(server_.RequestLog().empty());
    loader.Stop();
    while (!loader.Finished() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loader.Finished());
    // Told that the load is over, with nothing read and no failure to show.
    EXPECT_EQ(owner->ends, 1);
    EXPECT_TRUE(owner->rows.empty());
    EXPECT_TRUE(owner->errors.empty());
    EXPECT_TRUE(owner->statuses.empty());
    EXPECT_EQ(owner->loads, std::vector<long>{3});
}

TEST_F(SearchTermsLoaderTest, RefusedPortReportsTheConnectErrorWithoutThePassword) {
    const std::string url =
        "http://seller:hunter2secret@127.0.0.1:" + std::to_string(test::ClosedPort());
    const auto owner = Load("lamp", url);
    ASSERT_EQ(owner->errors.size(), 1u);
    const std::string& error = owner->errors.front();
    EXPECT_NE(error.find("connect"), std::string::npos) << error;
    EXPECT_EQ(error.find("hunter2secret"), std::string::npos) << error;
    EXPECT_TRUE(owner->rows.empty());
    EXPECT_EQ(owner->ends, 1);
}

// libcurl names the host it could not reach; a password spelled like the host must not show in
// that text.
TEST_F(SearchTermsLoaderTest, APasswordQuotedByTheErrorIsMasked) {
    const std::string url =
        "http://seller:127.0.0.1@127.0.0.1:" + std::to_string(test::ClosedPort());
    const auto owner = Load("lamp", url);
    ASSERT_EQ(owner->errors.size(), 1u);
    const std::string& error = owner->errors.front();
    EXPECT_NE(error.find("***"), std::string::npos) << error;
    EXPECT_EQ(error.find("127.0.0.1"), std::string::npos) << error;
}

} // namespace
} // namespace bidmoor
