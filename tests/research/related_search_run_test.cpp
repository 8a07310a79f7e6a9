// Related keywords searches against the sample marketplace on loopback: the probe page, every
// result page once, the end messages, stopping, the engine's bound on what is in flight, broken
// pages, and the command line.

#include "net/transfer_engine.h"
#include "research/related_keywords_search.h"
#include "sample_listings.h"
#include "sample_search.h"
#include "sample_server.h"

#include "support/recording_messages.h"
#include "support/test_support.h"
#include "text/numbers.h"
#include "text/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

using namespace std::chrono_literals;

// Waits (generously) for a condition that the search is sure to reach.
template <typename Condition> bool Eventually(Condition condition) {
    // The steady clock keeps the limit independent of changes to the system time. The condition is
    // tested before the limit, so one that comes true during the last sleep still counts. It runs
    // on the test's thread while the search works on others, so it should read only what may be
    // read during a search.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class RelatedRunTest : public ::testing::Test {
protected:
    void SetUp() override { StartServer({}); }

    // Replaces the server and reloads settings_, so changes to the settings, such as maxParallel,
    // must come after this call. An ASSERT leaves only this function: in SetUp a failure keeps the
    // test body from running, but a test that calls it directly goes on.
    void StartServer(sample::SampleOptions options) {
        server_ = std::make_unique<sample::SampleServer>(options);
        ASSERT_TRUE(server_->Start());
        // A new name for each server: the settings reader keeps what it read of a file.
        ini_ = dir_.File("sample" + std::to_string(++servers_) + ".ini");
        ASSERT_TRUE(server_->WriteSettings(ini_));
        settings_ = Settings::Load(ini_);
        // Lets a stalled page fail after a second, so the tests with broken pages stay short.
        settings_.network.stallTimeoutSeconds = 1;
    }

    MarketplaceSite Site(SiteId id) const {
        return MarketplaceSite(id, id == SiteId::USA ? settings_.usa : settings_.uk);
    }

    std::unique_ptr<RelatedKeywordsSearch> Search() {
        auto search = std::make_unique<RelatedKeywordsSearch>(settings_.network, &messages_);
        search->SetProbeCopyFile(dir_.File("table.txt"));
        search->SetEngine(engine_.get());
        return search;
    }

    // Checks each title on the way, so callers compare the texts alone, in the order they were
    // shown.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const Message& message : messages_.shown()) {
            EXPECT_EQ(message.title, "Bidmoor");
            texts.push_back(message.text);
        }
        return texts;
    }

    // How often each search page was asked for, by its target.
    std::map<std::string, int> SearchRequests(SiteId id) const {
        // A log line is the host, a blank and the target. The blank belongs to the prefix, so a
        // longer host name can't match and the rest of the line is exactly the target:
        // "search.usa.localhost /lamp3" gives "/lamp3".
        const std::string host =
            id == SiteId::USA ? "search.usa.localhost " : "search.uk.localhost ";
        std::map<std::string, int> asked;
        for (const std::string& line : server_->RequestLog()) {
            if (line.rfind(host, 0) == 0) {
                ++asked[line.substr(host.size())];
            }
        }
        return asked;
    }

    // Set: the searches' engine, with its own bounds; else the program's.
    std::unique_ptr<TransferEngine> engine_;
    test::TempDir dir_;
    int servers_ = 0;
    std::string ini_;
    std::unique_ptr<sample::SampleServer> server_;
    Settings settings_;
    test::RecordingMessages messages_;
};

// The rows of a sample page that the acceptance rule keeps, reasoned from what the page shows:
// a time left, bids above 0, and a price that reads without a blank once the currency marks are
// gone (the USA cut reads a price from its "$", and a currency word and its amount written in
// two pieces as one).
long AcceptedSampleRows(SiteId id, const std::string& keyword, long long pages,
                        int rows = sample::kSearchRowsPerPage) {
    const auto site = id == SiteId::USA ? sample::Site::USA : sample::Site::UK;
    long accepted = 0;
    for (long long page = 0; page < pages; ++page) {
        sample::CatalogCategory category;
        category.name = keyword;
        const std::string rendered = sample::RenderSearchPage(site, {keyword, page}, 1, "http://x");
        const auto at = rendered.find("category=");
        category.id = std::stol(rendered.substr(at + 9));
        for (const sample::SampleListing& row :
             sample::MakeListings(site, category, static_cast<int>(page) + 1, 1, rows)) {
            // The USA cut reads a price from its "$" ("C $12.00" gives "$12.00").
            std::string price = row.price;
            if (id == SiteId::USA) {
                const auto dollar = price.find('$');
                price = dollar != std::string::npos ? price.substr(dollar) : price;
                if (dollar == std::string::npos) {
                    ReplaceAll(price, " ", "");
                }
            }
            if (!row.timeLeft.empty() && LeadingInteger(row.bids) > 0 &&
                RelatedPriceValue(price) != -1) {
                ++accepted;
            }
        }
    }
    return accepted;
}

// The number at the end of the keyword tells the sample server how many pages to offer, so pages
// must agree with it.
struct SiteCase {
    SiteId site;
    const char* keyword;
    long long pages;
};

class RelatedSiteRunTest : public RelatedRunTest, public ::testing::WithParamInterface<SiteCase> {};

// Runs one search to its natural end, then checks what was asked of the server, which rows were
// kept, the report and the copy of the probe page against values worked out apart from the search.
TEST_P(RelatedSiteRunTest, ReadsEveryPageOnceAndReports) {
    const SiteCase c = GetParam();
    auto search = Search();
    ASSERT_EQ(search->Start(c.keyword, Site(c.site)), RelatedKeywordsSearch::StartResult::Started);
    // The rows, the request log and the counters are final only after this wait.
    search->WaitUntilDone();

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has successfully finished !"});
    EXPECT_FALSE(search->IsRunning());
    EXPECT_EQ(search->PagesFinished(), c.pages);
    ASSERT_NE(search->LastDriver(), nullptr);
    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::Finished);
    // The statistics began before the search returned to idle.
    EXPECT_EQ(search->StatusText(), "No Search Detected");

    // The probe page once; page 0 never again; every other page once.
    std::map<std::string, int> expected{{"/" + std::string(c.keyword), 1}};
    for (long long page = 1; page < c.pages; ++page) {
        // The address holds the page number times 50: page 2 asks for
        // "_W0QQfrtsZ100QQfsooZ1QQfsopZ1", and the last of 37 pages, number 36, for 1800.
        expected["/" + std::string(c.keyword) + "_W0QQfrtsZ" + std::to_string(page * 50) +
                 "QQfsooZ1QQfsopZ1"] = 1;
    }
    // Comparing whole maps catches a missing page, a page asked for twice and a page past the end.
    EXPECT_EQ(SearchRequests(c.site), expected);

    EXPECT_EQ(static_cast<long>(search->Titles().RowCount()),
              AcceptedSampleRows(c.site, c.keyword, c.pages));
    for (const SharedHotItemRow& row : search->Titles().Rows()) {
        EXPECT_GT(BidCount(row->listing.bids), 0);
    }

    // The report is the statistics of the titles found.
    const RelatedReport report = search->TakeReport();
    // The report carries the number of its search, which ties it to the titles now held.
    EXPECT_EQ(report.search, search->CurrentSearch());
    EXPECT_EQ(report.entries.size(),
              ComputeWordStatistics(search->Titles().Listings()).entries().size());
    EXPECT_EQ(search->TotalWords(), static_cast<long>(report.entries.size()));

    // The probe page's text, its lines joined.
    std::string probe = sample::RenderSearchPage(
        c.site == SiteId::USA ? sample::Site::USA : sample::Site::UK, {c.keyword, 0}, 1,
        c.site == SiteId::USA ? settings_.usa.itemHost : settings_.uk.itemHost);
    ReplaceAll(probe, "\n", "");
    EXPECT_EQ(test::ReadFile(dir_.File("table.txt")), probe);
}

// The keyword names the case, so it must be unique and made of letters and digits, as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(Sites, RelatedSiteRunTest,
                         ::testing::Values(SiteCase{SiteId::USA, "lamp37", 37},
                                           SiteCase{SiteId::UK, "vase5", 5},
                                           SiteCase{SiteId::USA, "clock1", 1}),
                         [](const auto& info) { return std::string(info.param.keyword); });

struct NoResultCase {
    const char* name;
    const char* keyword;
    bool deadHost;
};

class RelatedNoResultTest : public RelatedRunTest,
                            public ::testing::WithParamInterface<NoResultCase> {};

TEST_P(RelatedNoResultTest, ReturnsToIdleWithoutPages) {
    const NoResultCase c = GetParam();
    SiteSettings usa = settings_.usa;
    // Changes a local copy of the site's settings, so settings_ still points at the sample server.
    // The refused connection gives the search an empty probe page.
    if (c.deadHost) {
        usa.searchUrl = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/";
    }
    auto search = Search();
    ASSERT_EQ(search->Start(c.keyword, MarketplaceSite(SiteId::USA, usa)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No results found for this query !"});
    EXPECT_FALSE(search->IsRunning());
    EXPECT_EQ(search->StatusText(), "No Search Detected");
    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::NoResults);
    // The probe isn't counted as a started page, so a search that ends on it leaves this at 0.
    EXPECT_EQ(search->LastDriver()->pagesStarted(), 0);
    // A live host sees the probe and nothing after it. With the dead host the sample server isn't
    // asked at all.
    EXPECT_EQ(SearchRequests(SiteId::USA).size(), c.deadHost ? 0u : 1u);
    EXPECT_EQ(search->Titles().RowCount(), 0u);
}

// The three ways to have no usable page count: a count of 0, a count beyond a signed 64-bit
// integer, and no page to read it from. The 5 in "lamp5" is a valid count, so in that case only
// the dead host can end the search.
INSTANTIATE_TEST_SUITE_P(Cases, RelatedNoResultTest,
                         ::testing::Values(NoResultCase{"NoPageCount", "lamp0", false},
                                           NoResultCase{"CountTooLarge", "lamp99999999999999999999",
                                                        false},
                                           NoResultCase{"EmptyProbePage", "lamp5", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RelatedRunTest, EmptyKeywordIsRefusedButBlanksAreSearched) {
    auto search = Search();
    EXPECT_EQ(search->Start("", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::EmptyKeyword);
    // A refusal leaves this status behind instead of the idle text, and the same object can still
    // start a search afterwards.
    EXPECT_EQ(search->StatusText(), "Preparing New Search");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Please input a keyword to search for !"});
    // Only a keyword of length zero is refused. Three blanks pass that test and are dropped later,
    // when the address is built.
    EXPECT_EQ(search->Start("   ", Site(SiteId::USA)), RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    // The bare search address: the empty keyword, 1 to 12 pages.
    EXPECT_EQ(SearchRequests(SiteId::USA).count("/"), 1u);
    EXPECT_GT(search->PagesFinished(), 0);
}

TEST_F(RelatedRunTest, StopWhilePagesLoadStillReports) {
    sample::SampleOptions options;
    options.latencyMs = 5;
    StartServer(options);
    engine_ = std::make_unique<TransferEngine>(TransferLimits{4, 4});
    auto search = Search();
    ASSERT_EQ(search->Start("lamp400", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return search->PagesFinished() >= 8; }));
    search->Stop();
    EXPECT_FALSE(search->IsRunning());
    EXPECT_EQ(search->StatusText(), "No Search Detected");
    search->WaitUntilDone();

    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has manually been stopped !"});
    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::Stopped);
    EXPECT_LT(search->PagesFinished(), 400);
    ASSERT_GT(search->Titles().RowCount(), 0u);
    // The report of the rows found before the stop.
    const RelatedReport report = search->TakeReport();
    EXPECT_EQ(report.search, search->CurrentSearch());
    const auto expected = ComputeWordStatistics(search->Titles().Listings()).entries();
    ASSERT_EQ(report.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(report.entries[i].word, expected[i].word);
        EXPECT_EQ(report.entries[i].bidSum, expected[i].bidSum);
    }
    EXPECT_EQ(search->StatusText(), "Calculating Related Keywords - Please Wait");
}

// Every page is asked for at once: the engine alone bounds what is in flight.
TEST_F(RelatedRunTest, AThousandPagesNeverMoreThanTheEngineBoundAtOnce) {
    sample::SampleOptions options;
    options.latencyMs = 2;
    StartServer(options);
    engine_ = std::make_unique<TransferEngine>(TransferLimits{8, 8});
    auto search = Search();
    ASSERT_EQ(search->Start("lamp1000", Site(SiteId::UK)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    EXPECT_EQ(search->PagesFinished(), 1000);
    EXPECT_EQ(search->LastDriver()->pagesStarted(), 1000);
    EXPECT_EQ(SearchRequests(SiteId::UK).size(), 1000u);
    EXPECT_LE(server_->MaxInFlight(), 8);
    EXPECT_GT(server_->MaxInFlight(), 1);
    EXPECT_EQ(engine_->PeakInFlight(), 8u);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has successfully finished !"});
}

TEST_F(RelatedRunTest, AMillionPageProbeRequestsABoundedNumberAtOnce) {
    engine_ = std::make_unique<TransferEngine>(TransferLimits{4, 4});
    auto search = Search();
    search->SetMaxPages(kMaxResearchPages);
    ASSERT_EQ(search->Start("lamp1000000", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return search->PagesFinished() >= 20; }));
    search->Stop();
    search->WaitUntilDone();
    EXPECT_EQ(search->LastDriver()->claimedPageCount(), 1'000'000);
    EXPECT_EQ(search->LastDriver()->pageCount(), kMaxResearchPages);
    EXPECT_LE(server_->MaxInFlight(), 4);
    // A further page is asked for only as one ends, and none once stopped.
    EXPECT_LE(search->LastDriver()->pagesStarted(),
              RelatedSearchDriver::kMostPagesAtOnce + search->PagesFinished());
    // The thousands of pages the stop took away were never asked for (a few of them may have
    // started while the stop went through the others).
    EXPECT_LT(static_cast<long long>(SearchRequests(SiteId::USA).size()),
              search->PagesFinished() + 64);
}

// Every status line the search showed, in order.
class StatusRecorder final : public RelatedSearchObserver {
public:
    explicit StatusRecorder(const RelatedKeywordsSearch& search) : search_(search) {}
    void RelatedStateChanged() override {
        const std::lock_guard lock(mutex_);
        shown_.push_back(search_.StatusText());
    }
    void RelatedReportChanged() override {}
    std::vector<std::string> shown() const {
        const std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    const RelatedKeywordsSearch& search_;
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
};

// A probe page may claim any count: the search reads the first [research] max_pages pages and
// says so, and ends as a finished search.
TEST_F(RelatedRunTest, ReadsOnlyTheFirstMaxPages) {
    struct Case {
        const char* keyword;
        long long maxPages; // 0: the default
        long long read;
        long long claimed; // 0: within the bound
    };
    const Case cases[] = {
        {"lamp1000000000000", 0, 1000, 1'000'000'000'000},
        {"lamp200", 7, 7, 200},
        {"lamp7", 7, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        StartServer({});
        const std::size_t told = MessageTexts().size();
        engine_ = std::make_unique<TransferEngine>(TransferLimits{16, 16});
        auto search = Search();
        if (c.maxPages != 0) {
            search->SetMaxPages(c.maxPages);
        }
        StatusRecorder statuses(*search);
        search->SetObserver(&statuses);
        ASSERT_EQ(search->Start(c.keyword, Site(SiteId::USA)),
                  RelatedKeywordsSearch::StartResult::Started);
        search->WaitUntilDone();
        search->SetObserver(nullptr);

        EXPECT_EQ(search->PagesFinished(), c.read);
        EXPECT_EQ(search->LastDriver()->pagesStarted(), c.read);
        EXPECT_EQ(search->PagesClaimed(), c.claimed);
        // The probe page and the result pages after page 0, each once, and nothing further.
        std::map<std::string, int> expected{{"/" + std::string(c.keyword), 1}};
        for (long long page = 1; page < c.read; ++page) {
            expected["/" + std::string(c.keyword) + "_W0QQfrtsZ" + std::to_string(page * 50) +
                     "QQfsooZ1QQfsopZ1"] = 1;
        }
        EXPECT_EQ(SearchRequests(SiteId::USA), expected);
        const std::vector<std::string> texts = MessageTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(told), texts.end()),
                  std::vector<std::string>{"The query has successfully finished !"});

        const std::string last =
            c.claimed == 0
                ? "Searching " + std::to_string(c.read) + " of " + std::to_string(c.read) + " Pages"
                : "Searching " + std::to_string(c.read) + " of the first " +
                      std::to_string(c.read) + " of " + std::to_string(c.claimed) + " Pages";
        const std::vector<std::string> shown = statuses.shown();
        EXPECT_NE(std::find(shown.begin(), shown.end(), last), shown.end()) << last;
    }
}

// Broken result pages count as finished pages with no rows.
TEST_F(RelatedRunTest, BrokenPagesAreFinishedWithoutRows) {
    const auto page = [](int i) {
        return "/lamp6_W0QQfrtsZ" + std::to_string(i * 50) + "QQfsooZ1QQfsopZ1";
    };
    // Each of pages 1 to 4 fails in its own way. Page 0 stays whole because it is the probe:
    // without its page count the search would end with no results.
    server_->AddFault({"search.usa.localhost", page(1), sample::Fault::Kind::ResetMidBody, 0});
    server_->AddFault({"search.usa.localhost", page(2), sample::Fault::Kind::StallBody, 0});
    server_->AddFault({"search.usa.localhost", page(3), sample::Fault::Kind::ErrorStatus, 500});
    server_->AddFault({"search.usa.localhost", page(4), sample::Fault::Kind::NoAnswer, 0});
    auto search = Search();
    ASSERT_EQ(search->Start("lamp6", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    // A failed page must still be counted, or the search would never see all its pages finished
    // and would not end.
    EXPECT_EQ(search->PagesFinished(), 6);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has successfully finished !"});
    // Pages 0 and 5 alone give rows.
    const long whole = AcceptedSampleRows(SiteId::USA, "lamp6", 6);
    long broken = 0;
    for (int i = 1; i <= 4; ++i) {
        // AcceptedSampleRows counts the first n pages together, so the difference of two calls is
        // one page: for i = 1, pages 0 and 1 less page 0 leaves page 1.
        broken += AcceptedSampleRows(SiteId::USA, "lamp6", i + 1) -
                  AcceptedSampleRows(SiteId::USA, "lamp6", i);
    }
    EXPECT_EQ(static_cast<long>(search->Titles().RowCount()), whole - broken);
}

// The probe page's copy replaces table.txt only once the page has come whole.
TEST_F(RelatedRunTest, FailedProbeKeepsTheLastTableAndASymlinkIsNotFollowed) {
    const std::string table = dir_.File("table.txt");
    test::WriteFile(table, "the last probe");
    for (const auto kind : {sample::Fault::Kind::ResetMidBody, sample::Fault::Kind::StallBody,
                            sample::Fault::Kind::ErrorStatus}) {
        server_->ClearFaults();
        server_->AddFault({"search.usa.localhost", "/lamp6", kind, 500});
        auto search = Search();
        ASSERT_EQ(search->Start("lamp6", Site(SiteId::USA)),
                  RelatedKeywordsSearch::StartResult::Started);
        search->WaitUntilDone();
        EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::NoResults);
        EXPECT_EQ(test::ReadFile(table), "the last probe") << static_cast<int>(kind);
    }

    server_->ClearFaults();
    const std::string other = dir_.File("other.txt");
    test::WriteFile(other, "a file of the seller's");
    std::filesystem::remove(table);
    std::filesystem::create_symlink(other, table);
    auto search = Search();
    ASSERT_EQ(search->Start("lamp6", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::Finished);
    EXPECT_EQ(test::ReadFile(other), "a file of the seller's");
    EXPECT_FALSE(std::filesystem::is_symlink(table));
    EXPECT_NE(test::ReadFile(table).find("lamp6"), std::string::npos);
}

// Only the stop can end these pages: they stall for longer than any test runs.
TEST_F(RelatedRunTest, AStopAgainstAStallingServerEndsTheSearchAtOnce) {
    for (int page = 1; page < 200; ++page) {
        server_->AddFault({"search.usa.localhost",
                           "/lamp200_W0QQfrtsZ" + std::to_string(page * 50) + "QQfsooZ1QQfsopZ1",
                           sample::Fault::Kind::StallBody, 0});
    }
    settings_.network.stallTimeoutSeconds = 3600;
    engine_ = std::make_unique<TransferEngine>(TransferLimits{4, 4});
    auto search = Search();
    ASSERT_EQ(search->Start("lamp200", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    // The probe page and four stalled pages in flight, the others queued in the engine.
    ASSERT_TRUE(Eventually([&] { return SearchRequests(SiteId::USA).size() >= 5; }));
    search->Stop();
    ASSERT_TRUE(Eventually([&] { return !search->Busy(); }));
    search->WaitUntilDone();

    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::Stopped);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has manually been stopped !"});
    // Page 0 came with the probe page; the stalled ones the stop took away are not counted.
    EXPECT_EQ(search->PagesFinished(), 1);
    EXPECT_EQ(static_cast<long>(search->Titles().RowCount()),
              AcceptedSampleRows(SiteId::USA, "lamp200", 1));
    // The queued pages went without being asked for (a few may have started while the stop went
    // through the others).
    EXPECT_LT(SearchRequests(SiteId::USA).size(), 32u);
}

struct LastPageCase {
    const char* name;
    sample::Fault::Kind kind;
};

class RelatedLastPageTest : public RelatedRunTest,
                            public ::testing::WithParamInterface<LastPageCase> {};

// The last page to end decides when the search is over: broken, it still counts.
TEST_P(RelatedLastPageTest, BrokenLastPageStillEndsAndCounts) {
    server_->AddFault(
        {"search.usa.localhost", "/lamp6_W0QQfrtsZ250QQfsooZ1QQfsopZ1", GetParam().kind, 500});
    auto search = Search();
    ASSERT_EQ(search->Start("lamp6", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    ASSERT_TRUE(Eventually([&] { return !search->Busy(); }));
    search->WaitUntilDone();
    EXPECT_EQ(search->LastDriver()->ending(), RelatedSearchDriver::Ending::Finished);
    EXPECT_EQ(search->PagesFinished(), 6);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has successfully finished !"});
    EXPECT_EQ(static_cast<long>(search->Titles().RowCount()),
              AcceptedSampleRows(SiteId::USA, "lamp6", 5));
    EXPECT_EQ(search->StatusText(), "No Search Detected");
    EXPECT_EQ(search->TakeReport().search, search->CurrentSearch());
}

INSTANTIATE_TEST_SUITE_P(Faults, RelatedLastPageTest,
                         ::testing::Values(LastPageCase{"Reset", sample::Fault::Kind::ResetMidBody},
                                           LastPageCase{"Stall", sample::Fault::Kind::StallBody},
                                           LastPageCase{"NoAnswer", sample::Fault::Kind::NoAnswer}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page whose finish throws still ends: the search is over once every page has ended.
TEST_F(RelatedRunTest, PagesThatThrowStillEndTheSearch) {
    struct Owner final : RelatedSearchOwner {
        bool IsRunning() const override { return running.load(); }
        long TitlesRowCount() const override { return 0; }
        void CountFinishedPage(long long) override {
            ++counts;
            throw std::runtime_error("the count went wrong");
        }
        void StartStatistics() override {}
        void ReturnToIdle() override { running.store(false); }
        void ReportRows(const std::vector<WordStatistic>&) override {}
        std::atomic<bool> running{true};
        std::atomic<int> counts{0};
    } owner;
    HotItemsListData titles;
    std::mutex lock;
    RelatedSearchDriver driver;
    driver.SetKeyword("lamp5");
    driver.SetSite(Site(SiteId::USA));
    driver.SetTitles(&titles, &lock);
    driver.SetOwner(&owner);
    driver.SetMessages(&messages_);
    driver.SetNetwork(settings_.network);
    driver.SetProbeCopyFile(dir_.File("table.txt"));
    driver.Start();
    ASSERT_TRUE(Eventually([&] { return driver.Finished(); }));
    EXPECT_EQ(driver.ending(), RelatedSearchDriver::Ending::Finished);
    EXPECT_FALSE(driver.Failed());
    EXPECT_EQ(owner.counts.load(), 5);
    EXPECT_FALSE(owner.running.load());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The query has successfully finished !"});
}

TEST_F(RelatedRunTest, RefusedPageIsFinishedWithoutRows) {
    // A page worker on its own, against a port where nothing listens.
    struct Owner final : RelatedSearchOwner {
        bool IsRunning() const override { return true; }
        long TitlesRowCount() const override { return 0; }
        void CountFinishedPage(long long count) override { counted.push_back(count); }
        void StartStatistics() override {}
        void ReturnToIdle() override {}
        void ReportRows(const std::vector<WordStatistic>&) override {}
        std::vector<long long> counted;
    } owner;
    const MarketplaceSite site = Site(SiteId::USA);
    HotItemsListData titles;
    std::mutex lock;
    RelatedPageLoad worker;
    worker.SetPageUrl("http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/lamp");
    worker.SetPageCount(7);
    worker.SetSite(&site);
    worker.SetTitles(&titles, &lock);
    worker.SetOwner(&owner);
    worker.SetNetwork(settings_.network);
    worker.RunHere();
    EXPECT_TRUE(worker.done());
    EXPECT_TRUE(worker.counted());
    EXPECT_EQ(owner.counted, std::vector<long long>{7});
    EXPECT_EQ(titles.RowCount(), 0u);
}

TEST_F(RelatedRunTest, ANewSearchShowsOnlyItsOwnRows) {
    auto search = Search();
    ASSERT_EQ(search->Start("lamp3", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    const std::uint64_t first = search->CurrentSearch();
    ASSERT_GT(search->Titles().RowCount(), 0u);
    // The item addresses of the first search, kept to recognise any row that stays in the list
    // after the second.
    std::set<std::string> earlier;
    for (const SharedHotItemRow& row : search->Titles().Rows()) {
        earlier.insert(row->listing.itemUrl);
    }
    // Uses the same search object again, so the rows of the first run must be cleared. Another
    // keyword gives other items, which makes leftovers visible.
    ASSERT_EQ(search->Start("vase2", Site(SiteId::USA)),
              RelatedKeywordsSearch::StartResult::Started);
    search->WaitUntilDone();
    EXPECT_EQ(search->CurrentSearch(), first + 1);
    EXPECT_EQ(static_cast<long>(search->Titles().RowCount()),
              AcceptedSampleRows(SiteId::USA, "vase2", 2));
    for (const SharedHotItemRow& row : search->Titles().Rows()) {
        EXPECT_EQ(earlier.count(row->listing.itemUrl), 0u) << row->listing.itemUrl;
    }
    // The first report was never taken, and it must not be handed out in place of the second.
    EXPECT_EQ(search->TakeReport().search, first + 1);
}

// Two hundred result pages of about 300 KB each within 4 GB of address space: what the search
// holds does not grow with the pages in flight.
TEST_F(RelatedRunTest, LargePagesWithinAFourGigabyteAddressSpace) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
    constexpr int kRows = 800;
    sample::SampleOptions options;
    options.searchRows = kRows;
    StartServer(options);
    const std::string page = sample::RenderSearchPage(sample::Site::USA, {"lamp200", 1}, 1,
                                                      settings_.usa.itemHost, kRows);
    ASSERT_GT(page.size(), 290'000u);
    // A search that never ends fails here rather than holding the test.
    const auto run =
        test::RunProcess({"/usr/bin/timeout", "120", "/usr/bin/prlimit", "--as=4294967296",
                          BIDMOOR_CLI, "--settings", ini_, "related", "lamp200"},
                         {}, dir_.path());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("The query has successfully finished !"), std::string::npos) << run.err;
    // The text layout: a title, the headings, then a line per row.
    const long lines = static_cast<long>(std::count(run.out.begin(), run.out.end(), '\n'));
    EXPECT_EQ(lines - 4, AcceptedSampleRows(SiteId::USA, "lamp200", 200, kRows));
}

TEST_F(RelatedRunTest, CommandLine) {
    const std::string ini = ini_;
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {BIDMOOR_CLI, "--settings", ini, "related"});
        return test::RunProcess(args, {}, dir_.path());
    };
    const auto found = run({"lamp3", "--report", dir_.File("report.txt")});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out.find("\tHot Items History List"), 0u) << found.out;
    EXPECT_NE(found.err.find("The query has successfully finished !"), std::string::npos);
    EXPECT_EQ(found.err.find("Searching"), std::string::npos); // not a terminal
    EXPECT_TRUE(test::FileExists(dir_.File("table.txt")));

    // The report, most bids first.
    const std::string report = test::ReadFile(dir_.File("report.txt"));
    std::vector<long long> bids;
    std::size_t at = report.find("Bids/Occurrences");
    ASSERT_NE(at, std::string::npos);
    for (at = report.find('\n', at); at != std::string::npos && at + 1 < report.size();
         at = report.find('\n', at + 1)) {
        const std::string line = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
        const auto tab = line.find('\t');
        if (line.empty() || tab == std::string::npos) {
            continue;
        }
        bids.push_back(LeadingInteger(TrimmedView(line.substr(tab))));
    }
    ASSERT_GT(bids.size(), 3u);
    EXPECT_TRUE(std::is_sorted(bids.rbegin(), bids.rend()));

    // On a terminal: the page count rewritten in place up to the last page.
    const auto terminal = test::RunProcess({BIDMOOR_PYTHON, BIDMOOR_TEST_SCRIPTS "/pty_stderr.py",
                                            BIDMOOR_CLI, "--settings", ini, "related", "lamp3"},
                                           {}, dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out;
    EXPECT_NE(terminal.out.find("\rSearching 1 of 3 Pages"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("\rSearching 3 of 3 Pages"), std::string::npos) << terminal.out;
    EXPECT_NE(terminal.out.find("The query has successfully finished !"), std::string::npos);

    // A search with more result pages than [research] max_pages reads the first ones and says so
    // in one line.
    const std::string limited = dir_.File("limited.ini");
    test::WriteFile(limited, test::ReadFile(ini) + "\n[research]\nmax_pages=4\n");
    const auto before = SearchRequests(SiteId::USA).size();
    const auto cut = test::RunProcess({BIDMOOR_CLI, "--settings", limited, "related", "lamp90"}, {},
                                      dir_.path());
    EXPECT_EQ(cut.exitCode, 0) << cut.err;
    EXPECT_EQ(cut.err, "bidmoor-cli: the search has 90 result pages; reading the first 4 "
                       "([research] max_pages)\nThe query has successfully finished !\n");
    EXPECT_EQ(SearchRequests(SiteId::USA).size() - before, 4u);

    const auto none = run({"lamp0", "--site", "uk"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.err.find("No results found for this query !"), std::string::npos);
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({"lamp", "--site", "fr"}).exitCode, 2);
}

} // namespace
} // namespace bidmoor
