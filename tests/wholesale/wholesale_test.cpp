/*
 * Tests the reader that turns marker lines into a tree of categories and suppliers, and the load
 * that fetches those lines over HTTP. The reader cases feed lines straight in and compare a text
 * dump of the tree. The load cases go through RunLoader against a local server or a closed port,
 * then check the tree, the finished tickets and, in one case, what the sink was told. In a dump,
 * two spaces mark each level and a supplier reads "- company|address|code", with the code of the
 * item it belongs to.
 */
#include "wholesale/wholesale_load.h"

#include "sample_server.h"
#include "support/raw_http_server.h"
#include "support/recording_services.h"
#include "support/test_support.h"
#include "support/tree_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

using test::DumpRecords;
using Lines = std::vector<std::string>;

// One reader takes all the lines, because a supplier line depends on the item read before it.
std::string Read(const Lines& lines) {
    WholesaleTreeData tree;
    WholesaleFileReader reader(tree);
    for (const auto& line : lines) {
        reader.Line(line);
    }
    return DumpRecords(tree);
}

// `name` becomes part of the test's name, so it must be unique and made of letters and digits
// only.
struct WholesaleCase {
    const char* name;
    Lines lines;
    std::string tree;
};

class WholesaleFile : public testing::TestWithParam<WholesaleCase> {};

TEST_P(WholesaleFile, BuildsTheDirectory) {
    EXPECT_EQ(Read(GetParam().lines), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WholesaleFile,
    testing::Values(
        WholesaleCase{"Empty", {}, ""},
        WholesaleCase{"TwoCategoriesWithoutSuppliers",
                      {"~CAT~Toys~|~c1~|~", "~CAT~Tools~|~c2~|~"},
                      "Toys\nTools\n"},
        WholesaleCase{"TwoCompletePairsInLineOrder",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~Acme~|~http://acme~|~Best~|~http://best~|~"},
                      "Toys\n- Acme|http://acme|c1\n- Best|http://best|c1\n"},
        WholesaleCase{"KeywordsBelongToTheLatestItem",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~A~|~a~|~", "~SUBCAT~Dolls~|~c2~|~",
                       "~KEYWORD~B~|~b~|~", "~CAT~Tools~|~c3~|~", "~KEYWORD~C~|~c~|~"},
                      "Toys\n- A|a|c1\n  Dolls\n  - B|b|c2\nTools\n- C|c|c3\n"},
        WholesaleCase{"SecondListReplacesTheFirst",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~A~|~a~|~B~|~b~|~", "~KEYWORD~C~|~c~|~"},
                      "Toys\n- C|c|c1\n"},
        WholesaleCase{"LastAddressWithoutSeparator",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~A~|~a~|~B~|~http://b"},
                      "Toys\n- A|a|c1\n- B||c1\n"},
        WholesaleCase{"CompanyWithoutSeparatorEndsTheLine",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~A~|~a~|~trailing"},
                      "Toys\n- A|a|c1\n"},
        WholesaleCase{
            "SubcategoryAndKeywordBeforeAnyCategoryAreIgnored",
            {"~SUBCAT~Early~|~e~|~", "~KEYWORD~X~|~x~|~", "~CAT~Toys~|~c1~|~", "~KEYWORD~A~|~a~|~"},
            "Toys\n- A|a|c1\n"},
        WholesaleCase{"ThirdLevelIsNotRecognised",
                      {"~CAT~Toys~|~c1~|~", "~SUBCAT~Dolls~|~c2~|~", "~SUBOFSUBCAT~Rag~|~c3~|~",
                       "~KEYWORD~A~|~a~|~"},
                      "Toys\n  Dolls\n  - A|a|c2\n"},
        WholesaleCase{"SeveralMarkersOnOneLine",
                      {"~CAT~Toys~|~c1~|~~SUBCAT~Dolls~|~c2~|~", "~KEYWORD~A~|~a~|~"},
                      "Toys\n  Dolls\n  - A|a|c2\n"},
        WholesaleCase{"MissingSeparators",
                      {"~CAT~NoSeparator", "~SUBCAT~Sub~|~noend", "~KEYWORD~A~|~a~|~"},
                      "\n  Sub\n  - A|a|\n"},
        WholesaleCase{"FirstCompanySeparatorSearchedFromTheMarker",
                      {"~CAT~Toys~|~c1~|~", "~KEYWORD~|~a~|~"},
                      "Toys\n- |a|c1\n"},
        WholesaleCase{"LinesWithoutMarker", {"", "plain ~|~ text", "~cat~x~|~y~|~"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholesaleFile, ItemLooks) {
    WholesaleTreeData tree;
    WholesaleFileReader reader(tree);
    reader.Line("~CAT~Toys~|~c1~|~");
    reader.Line("~SUBCAT~Dolls~|~c2~|~");
    const TreeItem toys = tree.TopLevelItems().at(0);
    // Both levels share blue Arial at 17 and differ in weight and slant: 700 upright for a
    // category, 0 italic for a subcategory.
    EXPECT_EQ(tree.Look(toys), (ItemLook{0, 0, 255, "Arial", 17, 700, false}));
    EXPECT_EQ(tree.Look(tree.Children(toys).at(0)), (ItemLook{0, 0, 255, "Arial", 17, 0, true}));
}

// Notes the item count at the moment of each call, so it shows both how often the sink was told
// and whether the tree was complete by then.
class CountingSink : public TreeFillSink {
public:
    void TreeFilled(const CategoryTreeData& tree) override { items.push_back(tree.ItemCount()); }
    std::vector<std::size_t> items;
};

// Everything is set before Start. Wait returns only when the load has ended, so callers can read
// the tree and sink without locking, and the borrowed pointers outlast the thread. `sink` may be
// null.
void RunLoader(test::RecordingLoaderServices& services, WholesaleTreeData& tree, TreeFillSink* sink,
               LoadTicket ticket) {
    WholesaleLoad thread;
    thread.SetServices(&services);
    thread.SetLoadTicket(ticket);
    thread.SetTree(&tree);
    thread.SetTreeSink(sink);
    thread.Start();
    thread.Wait();
}

TEST(WholesaleThread, LoadsTheFileAndRefreshesWithoutDuplicates) {
    // Mixes both kinds of line ending and leaves the last line without one; all four lines must
    // still be read.
    const std::string file = "~CAT~Toys~|~c1~|~\r\n~KEYWORD~Acme~|~http://acme~|~\r\n"
                             "~SUBCAT~Dolls~|~c2~|~\n~KEYWORD~Best~|~http://best~|~";
    test::RawHttpServer server([&](const std::string& request) {
        // The space after the path makes the match exact. Any other request gets a 404 and so no
        // items.
        if (request.starts_with("GET /WholesaleItems.txt ")) {
            return test::RawReply{test::HttpResponse(file), test::RawReply::After::Close};
        }
        return test::RawReply{test::HttpResponse("", "404 Not Found"),
                              test::RawReply::After::Close};
    });
    test::RecordingLoaderServices services(server.Url(""));
    CountingSink sink;
    WholesaleTreeData tree;
    const std::string expected = "Toys\n- Acme|http://acme|c1\n  Dolls\n  - Best|http://best|c2\n";
    RunLoader(services, tree, &sink, 1);
    EXPECT_EQ(DumpRecords(tree), expected);

    // A refresh empties the tree before the loader runs again.
    tree.DeleteAllKeywordItems();
    RunLoader(services, tree, &sink, 2);
    EXPECT_EQ(DumpRecords(tree), expected);
    EXPECT_EQ(services.finished(), (std::vector<LoadTicket>{1, 2}));
    EXPECT_EQ(services.steps(), 0);
    // Toys and Dolls are the two items of each load; suppliers are not counted as items.
    EXPECT_EQ(sink.items, (std::vector<std::size_t>{2, 2}));
}

// The transfer breaks off in the middle of the body: none of the lines that did arrive reach the
// tree, which keeps the previous load.
TEST(WholesaleThread, ATransferResetMidBodyLeavesThePreviousLoad) {
    sample::SampleServer server{sample::SampleOptions{}};
    ASSERT_TRUE(server.Start());
    test::RecordingLoaderServices services("http://www.vendor.localhost:" +
                                           std::to_string(server.Port()));
    WholesaleTreeData tree;
    RunLoader(services, tree, nullptr, 1);
    const std::string previous = DumpRecords(tree);
    // Makes sure the first load brought real content, as comparing two empty dumps would prove
    // nothing.
    ASSERT_GT(tree.TopLevelItems().size(), 2u);

    // Added after the first load, so only the second transfer is cut off.
    server.AddFault(
        {"www.vendor.localhost", "/WholesaleItems.txt", sample::Fault::Kind::ResetMidBody, 0});
    RunLoader(services, tree, nullptr, 2);
    EXPECT_EQ(DumpRecords(tree), previous);
    // The failed load reports its ticket as finished too, so whoever waits for ticket 2 is not
    // left waiting.
    EXPECT_EQ(services.finished(), (std::vector<LoadTicket>{1, 2}));
    // One request for each load: the broken transfer is not tried again.
    EXPECT_EQ(server.RequestLog().size(), 2u);
}

TEST(WholesaleThread, UnreachableServerLeavesTheTreeUnchanged) {
    // Nothing listens on this port, so the connection itself fails and no reply is read.
    test::RecordingLoaderServices services("http://127.0.0.1:" +
                                           std::to_string(test::ClosedPort()));
    WholesaleTreeData tree;
    RunLoader(services, tree, nullptr, 5);
    EXPECT_TRUE(tree.empty());
    // Ticket 5 is reported although nothing could be loaded.
    EXPECT_EQ(services.finished(), std::vector<LoadTicket>{5});
}

} // namespace
} // namespace bidmoor
