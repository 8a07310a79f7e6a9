#include "app/headless_services.h"
#include "app/load_controller.h"
#include "keywords/auctions_list_data.h"
#include "marketplace/marketplace_site.h"
#include "sample_server.h"
#include "support/test_support.h"
#include "support/tree_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

class LoadControllerTest : public testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body, so no test runs against a server
    // that did not start or without its ini.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(server_.WriteSettings(ini_));
    }
    // The port comes from the running server, so this may be called only after SetUp has started
    // it.
    std::string VendorBase() const {
        return "http://www.vendor.localhost:" + std::to_string(server_.Port());
    }

    sample::SampleServer server_{sample::SampleOptions{}};
    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string ini_ = dir_.File("bidmoor.ini");
};

// What a full load left in the views, as text.
struct Filled {
    std::string usa, uk, wholesale;
    std::size_t usaAuctions = 0, ukAuctions = 0;
};

// Takes the snapshot by value, so it survives a refresh that empties the views. The braces fill
// Filled in field order, so reordering its fields would swap results silently. Call it only once
// the load has completed.
Filled Contents(HeadlessLoadViews& views, HeadlessServices& services) {
    return {test::DumpListSizes(views.KeywordTree(SiteId::USA)),
            test::DumpListSizes(views.KeywordTree(SiteId::UK)),
            test::DumpRecords(views.WholesaleTree()), services.AuctionsList(SiteId::USA).RowCount(),
            services.AuctionsList(SiteId::UK).RowCount()};
}

TEST_F(LoadControllerTest, StartUpFillsEveryViewAndARefreshFillsThemAgainOnce) {
    HeadlessServices services(Settings::Load(ini_), VendorBase());
    HeadlessLoadViews views;
    LoadController loads(services, views);
    // Kept so that the refresh's ticket can be shown to be a later, larger one.
    const LoadTicket first = loads.StartInitialLoad();
    services.WaitForLoadComplete();
    EXPECT_EQ(services.Protocol().LoadCounter(), LoadProtocol::kTasksPerLoad);
    EXPECT_FALSE(services.Protocol().Busy());

    const Filled loaded = Contents(views, services);
    for (const std::string* tree : {&loaded.usa, &loaded.uk}) {
        EXPECT_TRUE(tree->starts_with("Top 200 Keywords\t")) << *tree;
        // More than two line ends means that at least two lines follow the heading line.
        EXPECT_GT(std::count(tree->begin(), tree->end(), '\n'), 2);
    }
    // Equal trees would mean that both sites were filled from the same data.
    EXPECT_NE(loaded.usa, loaded.uk);
    EXPECT_NE(loaded.wholesale.find("\n- "), std::string::npos) << loaded.wholesale;
    EXPECT_GT(loaded.usaAuctions, 0u);
    EXPECT_GT(loaded.ukAuctions, 0u);

    // A refresh empties the views first, then fills them from the same files and pages.
    ASSERT_TRUE(loads.Refresh([&] {
        // The callback runs after the emptying and before the refill, the one point where all five
        // views can be seen empty.
        EXPECT_TRUE(views.KeywordTree(SiteId::USA).empty());
        EXPECT_TRUE(views.KeywordTree(SiteId::UK).empty());
        EXPECT_TRUE(views.WholesaleTree().empty());
        EXPECT_EQ(services.AuctionsList(SiteId::USA).RowCount(), 0u);
        EXPECT_EQ(services.AuctionsList(SiteId::UK).RowCount(), 0u);
    }));
    services.WaitForLoadComplete();
    EXPECT_GT(services.Protocol().CurrentLoad(), first);
    // Equality with the first load also shows that the refill replaces and does not append: 40
    // rows left in place would come back as 80.
    const Filled again = Contents(views, services);
    EXPECT_EQ(again.usa, loaded.usa);
    EXPECT_EQ(again.uk, loaded.uk);
    EXPECT_EQ(again.wholesale, loaded.wholesale);
    EXPECT_EQ(again.usaAuctions, loaded.usaAuctions);
    EXPECT_EQ(again.ukAuctions, loaded.ukAuctions);
}

TEST_F(LoadControllerTest, ARefreshWhileALoadRunsChangesNothing) {
    HeadlessServices services(Settings::Load(ini_), VendorBase());
    HeadlessLoadViews views;
    LoadController loads(services, views);
    // Nothing has completed the start-up load's busy flag yet.
    const LoadTicket load = services.Protocol().BeginLoad(0);
    // A marker item: had the refused refresh emptied the tree, the count below would be 0 and not
    // 1.
    views.KeywordTree(SiteId::USA).InsertItem("kept");
    bool ran = false;
    EXPECT_FALSE(loads.Refresh([&] { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_EQ(views.KeywordTree(SiteId::USA).ItemCount(), 1u);
    EXPECT_EQ(services.Protocol().CurrentLoad(), load);
}

// Views whose every sink throws, as a view out of memory would.
class ThrowingViews final : public LoadViews, public TreeFillSink, public KeywordListSink {
public:
    CategoryTreeData& KeywordTree(SiteId site) override { return site == SiteId::USA ? usa_ : uk_; }
    // The same object is the sink for both keyword trees and the wholesale tree, so one full load
    // adds three to calls.
    TreeFillSink* KeywordTreeSink(SiteId) override { return this; }
    // With no list sink handed out, the failures in this test come from TreeFilled.
    KeywordListSink* KeywordList(SiteId) override { return nullptr; }
    CategoryTreeData& WholesaleTree() override { return wholesale_; }
    TreeFillSink* WholesaleTreeSink() override { return this; }
    void EmptyKeywordTree(SiteId site) override { KeywordTree(site).DeleteAllKeywordItems(); }
    void EmptyAuctionsList(SiteId) override {}
    void EmptyWholesaleTree() override { wholesale_.DeleteAllKeywordItems(); }

    void TreeFilled(const CategoryTreeData&) override {
        // Counted before the throw, so a failed call is still seen.
        ++calls;
        throw std::bad_alloc();
    }
    void ShowKeywords(const KeywordRecordList*) override { throw std::bad_alloc(); }

    // Atomic because several loaders can report here at the same time during one load.
    std::atomic<int> calls{0};

private:
    CategoryTreeData usa_, uk_, wholesale_;
};

TEST_F(LoadControllerTest, LoadersThatThrowStillCompleteTheLoadAndARefreshIsAccepted) {
    HeadlessServices services(Settings::Load(ini_), VendorBase());
    ThrowingViews views;
    LoadController loads(services, views);
    // Capturing starts before the load and ends after the wait, so that every loader's line falls
    // inside it.
    testing::internal::CaptureStderr();
    loads.StartInitialLoad();
    services.WaitForLoadComplete();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(views.calls.load(), 3);
    // The loaders finish in no fixed order, so each line is looked for on its own. The count of
    // line ends below then rules out repeats and other output.
    for (const char* line : {"bidmoor: UK keyword loader stopped: out of memory\n",
                             "bidmoor: USA keyword loader stopped: out of memory\n",
                             "bidmoor: wholesale loader stopped: out of memory\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
    EXPECT_EQ(services.Protocol().LoadCounter(), LoadProtocol::kTasksPerLoad);
    EXPECT_FALSE(services.Protocol().Busy());

    // The window is not left blocked: the next refresh runs and completes too.
    testing::internal::CaptureStderr();
    // Three more calls, one for each tree, bring the total from 3 to 6. The capture around this
    // refresh only keeps the expected error lines out of the test's output.
    EXPECT_TRUE(loads.Refresh());
    services.WaitForLoadComplete();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(views.calls.load(), 6);
    EXPECT_FALSE(services.Protocol().Busy());

    // The command line hears of the failure rather than printing a half-made list.
    testing::internal::CaptureStderr();
    // These run one after the other on this thread, so the order of the lines is fixed and the
    // whole text can be compared.
    EXPECT_FALSE(loads.RunKeywordLoader(SiteId::USA));
    EXPECT_FALSE(loads.RunWholesaleLoader());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: USA keyword loader stopped: out of memory\n"
              "bidmoor: wholesale loader stopped: out of memory\n");
}

// Every page of a load failing one way, or never finishing: the load still completes, each task
// counted once; a stalled one completes once its tasks are stopped.
TEST(LoadFailures, ALoadWhosePagesFailOrStallStillCompletes) {
    const struct {
        const char* name;
        sample::Fault::Kind kind;
    } cases[] = {
        {"error status", sample::Fault::Kind::ErrorStatus},
        {"reset in the body", sample::Fault::Kind::ResetMidBody},
        {"cut short", sample::Fault::Kind::CutShort},
        {"stalled, then stopped", sample::Fault::Kind::StallBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sample::SampleOptions options;
        for (const std::string_view path : {kCategoryListUSA, kCategoryListUK, kWholesaleItems}) {
            options.faults.push_back({"www.vendor.localhost", std::string(path), c.kind});
        }
        for (const char* host : {"listings.usa.localhost", "listings.uk.localhost"}) {
            options.faults.push_back({host, "", c.kind});
        }
        sample::SampleServer server(options);
        ASSERT_TRUE(server.Start());
        test::TempDir dir;
        ASSERT_TRUE(server.WriteSettings(dir.File("bidmoor.ini")));
        HeadlessLoadViews views;
        HeadlessServices services(Settings::Load(dir.File("bidmoor.ini")),
                                  "http://www.vendor.localhost:" + std::to_string(server.Port()));
        LoadController loads(services, views);
        const LoadTicket load = loads.StartInitialLoad();
        if (c.kind == sample::Fault::Kind::StallBody) {
            EXPECT_FALSE(services.WaitForLoadComplete(std::chrono::milliseconds(200)));
            services.StopAndWaitWorkers();
        }
        services.WaitForLoadComplete();
        EXPECT_TRUE(services.Protocol().LoadComplete(load));
        EXPECT_EQ(services.Protocol().LoadCounter(), LoadProtocol::kTasksPerLoad);
        EXPECT_FALSE(services.Protocol().Busy());
        EXPECT_TRUE(services.ListingsIndexOf(SiteId::USA).IsSet());
        EXPECT_TRUE(services.ListingsIndexOf(SiteId::UK).IsSet());
        server.Stop();
    }
}

TEST_F(LoadControllerTest, OneTaskOnTheCallingThreadForTheCommandLine) {
    HeadlessServices services(Settings::Load(ini_), VendorBase());
    HeadlessLoadViews views;
    LoadController loads(services, views);
    ASSERT_TRUE(loads.RunKeywordLoader(SiteId::UK));
    EXPECT_TRUE(test::DumpListSizes(views.KeywordTree(SiteId::UK)).starts_with("Top 200"));
    // Only the requested site's tree is filled, since no other task has run.
    EXPECT_TRUE(views.KeywordTree(SiteId::USA).empty());
    ASSERT_TRUE(loads.RunWholesaleLoader());
    EXPECT_FALSE(views.WholesaleTree().empty());
    ASSERT_TRUE(loads.RunAuctionsCounter(SiteId::USA));
    EXPECT_GT(services.AuctionsList(SiteId::USA).RowCount(), 0u);
    EXPECT_EQ(services.AuctionsList(SiteId::UK).RowCount(), 0u);
    // The counter also sets the site's total, which would read "0" for a count of zero.
    EXPECT_NE(services.Protocol().TotalText(SiteId::USA), "0");
}

} // namespace
} // namespace bidmoor
