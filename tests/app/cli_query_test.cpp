// bidmoor-cli's hot item query and query file commands, run as a child against the sample
// marketplace.

#include "app/headless_services.h"
#include "export/list_export.h"
#include "hotitems/query_file.h"
#include "listings/hot_items_list_data.h"
#include "listings/word_report.h"
#include "support/sample_suite.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

using test::RunProcess;

// Runs each test with its own temporary directory and settings file, while server_ is inherited
// from the suite class. Results expected from the command are computed in this process with the
// same settings file, so both sides query the same sample marketplace.
class CliQueryTest : public test::SampleSuite {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // the settings file that both Cli and InProcess read.
    void SetUp() override { ASSERT_TRUE(server_->WriteSettings(settingsFile_)); }

    // Puts --settings ahead of the command's own arguments, because it is an option of the program
    // and not of a command.
    test::ProcessResult Cli(std::vector<std::string> args) const {
        std::vector<std::string> argv{BIDMOOR_CLI, "--settings", settingsFile_};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {}, dir_.path());
    }

    // The same query through the entry point in this process: what the command must print.
    struct Results {
        // The expected table, on standard output or in an export file, is rendered from these
        // rows.
        std::vector<SharedHotItemRow> rows;
        std::vector<ListingRow> listings;
        // The text that the "Searched : ... Pages" line must contain.
        std::string searched;
    };
    // Sets the listings pages up before the query starts, then blocks in Wait, so the rows,
    // listings and page count are read only after the query has finished. The results are returned
    // by value because services ends with this call.
    Results InProcess(const QueryFileRecord& query) const {
        HeadlessServices services(Settings::Load(settingsFile_), "");
        services.StartListingsPages(services.Protocol().BeginLoad(0));
        services.StartHotItemQuery(FromRecord(query)).Wait();
        return {services.HotItems().Rows(), services.HotItems().Listings(),
                services.Protocol().SearchedPagesText()};
    }
    // The first top-level category of the USA sample site, by the name the overview shows.
    static std::string FirstUsaCategory() { return Catalog(SiteId::USA).top.front().name; }

    // Must stay declared before settingsFile_, whose initializer calls dir_.File: members are
    // initialized in the order of declaration.
    test::TempDir dir_;
    std::string settingsFile_ = dir_.File("bidmoor.ini");
};

// Compares two runs of one query with a single in-process run, so it relies on the sample
// marketplace giving the same answer each time.
TEST_F(CliQueryTest, HotItemsPrintsTheFinishedResultsAndTheSearchedPages) {
    const auto r = Cli({"hot-items", "--site", "usa", "--category", FirstUsaCategory(), "--depth",
                        "2", "--price-lt", "500", "--sort", "price", "--descending"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The record has to mirror the command line option by option: --depth 2 is SetPageDepth(2),
    // --price-lt 500 is SetPriceLess(500) and --descending is SetAscending(false). A change to one
    // side needs the same change to the other.
    QueryFileRecord query;
    query.SetSite(QueryFileRecord::kSiteUSA);
    query.SetCategories({FirstUsaCategory()});
    query.SetPageDepth(2);
    query.SetPriceLess(500);
    query.SetSortByPrice(true);
    query.SetAscending(false);
    const Results expected = InProcess(query);
    // Keeps the comparison below from passing on two empty or nearly empty tables.
    ASSERT_GT(expected.rows.size(), 5U);
    // Without --export the table goes to standard output in the text form and nothing else may be
    // mixed in, while the page count and the closing message are looked for on standard error.
    EXPECT_EQ(r.out, RenderHotItems(ExportForm::Text, HotItemExportRows(expected.rows)));
    EXPECT_NE(r.err.find("Searched : " + expected.searched + " Pages\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("All data has been extracted from Ebay and is now ready for analysis"),
              std::string::npos);

    // The same into files: the results by their extension, and the word report.
    const auto files = Cli({"hot-items", "--site", "usa", "--category", FirstUsaCategory(),
                            "--depth", "2", "--price-lt", "500", "--sort", "price", "--descending",
                            "--export", dir_.File("hot.html"), "--report", dir_.File("words.txt")});
    ASSERT_EQ(files.exitCode, 0) << files.err;
    // With --export the table goes to the file instead of standard output.
    EXPECT_EQ(files.out, "");
    EXPECT_EQ(test::ReadFile(dir_.File("hot.html")),
              RenderHotItems(ExportForm::Html, HotItemExportRows(expected.rows)));
    // The word report is built from the listings, not from the table rows. Each statistics row
    // supplies the four columns in order.
    std::vector<WordReportExportRow> words;
    for (const auto& row : QueryReportRows(ComputeWordStatistics(expected.listings).entries())) {
        words.push_back({row[0], row[1], row[2], row[3]});
    }
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(test::ReadFile(dir_.File("words.txt")), RenderWordReport(ExportForm::Text, words));
}

// A query without matches is a success: the command prints what the renderer gives for an empty
// list and still reports the searched pages.
TEST_F(CliQueryTest, NothingFoundStillExitsZero) {
    const auto r = Cli({"hot-items", "--category", FirstUsaCategory(), "--keywords", "qqqzzzxxx"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, RenderHotItems(ExportForm::Text, {}));
    EXPECT_NE(r.err.find("Searched : "), std::string::npos);
}

// Follows one query through writing, showing and overriding. The later steps read the file made by
// the first, so their order matters.
TEST_F(CliQueryTest, QueryFileWrittenFromOptionsShowsAsJson) {
    const auto written = Cli({"query-file",
                              "write",
                              dir_.File("saved"),
                              "--site",
                              "uk",
                              "--category",
                              "Books",
                              "--category",
                              "Music",
                              "--keywords",
                              " red shoes, \xA3"
                              "5 ",
                              "--depth",
                              "3",
                              "--bids-range",
                              "2",
                              "9",
                              "--days-lt",
                              "4",
                              "--sort",
                              "title",
                              "--typo-hunter"});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    // A name without an extension gets the query file's, and the bytes are the record's.
    QueryFileRecord expected;
    expected.SetSite(QueryFileRecord::kSiteUK);
    // A repeated --category adds to the list, and the order of the options is kept.
    expected.SetCategories({"Books", "Music"});
    // The blanks around the keywords given on the command line are gone, but the inner ones stay.
    // The literal is split before the 5 because \xA35 would be read as one hex escape.
    expected.SetKeywords("red shoes, \xA3"
                         "5");
    expected.SetPageDepth(3);
    expected.SetBidsRange(2, 9);
    expected.SetDaysLess(4);
    expected.SetSortByItemTitle(true);
    expected.SetTypoHunter(true);
    // Comparing bytes also covers the fields no option set, which must have the record's defaults.
    EXPECT_EQ(test::ReadFile(dir_.File("saved.sbqry")), WriteQueryFileBytes(expected));

    const auto shown = Cli({"query-file", "show", dir_.File("saved.sbqry")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The single keyword byte A3 is shown as the UTF-8 pair C2 A3. The range 2 to 9 turns on
    // bid_filter_on, bids_range_chosen and both bounds, while values never given, such as the
    // prices, show as -1.
    EXPECT_EQ(shown.out, "{\n"
                         "  \"typo_hunter\": true,\n"
                         "  \"categories\": [\"Books\", \"Music\"],\n"
                         "  \"bid_filter_on\": true,\n"
                         "  \"days_filter_on\": true,\n"
                         "  \"price_filter_on\": false,\n"
                         "  \"site\": 0,\n"
                         "  \"keywords\": \"red shoes, \xC2\xA3"
                         "5\",\n"
                         "  \"page_depth\": 3,\n"
                         "  \"bids_greater_chosen\": false,\n"
                         "  \"bids_less_chosen\": false,\n"
                         "  \"bids_range_chosen\": true,\n"
                         "  \"price_greater_chosen\": false,\n"
                         "  \"price_less_chosen\": false,\n"
                         "  \"price_range_chosen\": false,\n"
                         "  \"days_more_chosen\": false,\n"
                         "  \"days_less_chosen\": true,\n"
                         "  \"days_range_chosen\": false,\n"
                         "  \"bids_greater_value\": -1,\n"
                         "  \"bids_less_value\": -1,\n"
                         "  \"bids_from\": 2,\n"
                         "  \"bids_to\": 9,\n"
                         "  \"price_greater_value\": -1,\n"
                         "  \"price_less_value\": -1,\n"
                         "  \"price_from\": -1,\n"
                         "  \"price_to\": -1,\n"
                         "  \"days_more_value\": -1,\n"
                         "  \"days_less_value\": 4,\n"
                         "  \"days_from\": -1,\n"
                         "  \"days_to\": -1,\n"
                         "  \"ascending\": true,\n"
                         "  \"sort_by_price\": false,\n"
                         "  \"sort_by_bids\": false,\n"
                         "  \"sort_by_item_title\": true,\n"
                         "  \"sort_by_date_ended\": false\n"
                         "}\n");

    // Options after --query override the file: a criterion of a group replaces the file's, the
    // first category replaces its list.
    const auto changed =
        Cli({"query-file", "write", dir_.File("changed.sbqry"), "--query", dir_.File("saved.sbqry"),
             "--bids-gt", "5", "--category", "Art", "--descending"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    // Starts from the saved record, since keywords, site, depth, days and sort order must survive
    // the override.
    QueryFileRecord overridden = expected;
    // The saved range 2 to 9 has to go before the new limit of 5 is set, as the bids criteria
    // replace one another.
    overridden.ClearBids();
    overridden.SetBidsGreater(5);
    // The list becomes Art alone, not Books, Music and Art.
    overridden.SetCategories({"Art"});
    overridden.SetAscending(false);
    EXPECT_EQ(test::ReadFile(dir_.File("changed.sbqry")), WriteQueryFileBytes(overridden));
}

// An unreadable query file is a failure at run time, with exit code 1, unlike a wrong option,
// which gives 2.
TEST_F(CliQueryTest, AFileThatIsNoQueryGivesTheLoadErrorAndExitsOne) {
    test::WriteFile(dir_.File("bad.sbqry"), "not a query file");
    // Both commands that load a query file must report it in the same words.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"query-file", "show", dir_.File("bad.sbqry")},
                                               {"hot-items", "--query", dir_.File("bad.sbqry")}}) {
        const auto r = Cli(args);
        EXPECT_EQ(r.exitCode, 1) << args[0];
        // Equality, not a search, shows that no usage hint follows the load error.
        EXPECT_EQ(r.err, "Cannot Load File :" + dir_.File("bad.sbqry") + "\n");
        EXPECT_EQ(r.out, "");
    }
    // For a file that does not exist only the path is required in the message; its wording is left
    // open.
    const auto missing = Cli({"query-file", "show", dir_.File("missing.sbqry")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find(dir_.File("missing.sbqry")), std::string::npos);
}

TEST_F(CliQueryTest, BadOptionValuesAreUsageErrorsNamingTheOption) {
    // The number cases cover a word, a negative depth, a fraction, a leading plus sign and
    // 2147483648, which is one more than a signed 32-bit integer holds. Others leave out a value:
    // --bids-range 5 has only its first bound, and --days-lt has none.
    const struct {
        std::vector<std::string> args;
        // Text the first error line must contain. It is an option where one is at fault, otherwise
        // the missing category or the command.
        const char* named;
    } cases[] = {
        {{"hot-items", "--category", "Art", "--depth", "x"}, "--depth"},
        {{"hot-items", "--category", "Art", "--depth", "-1"}, "--depth"},
        {{"hot-items", "--category", "Art", "--bids-range", "5"}, "--bids-range"},
        {{"hot-items", "--category", "Art", "--price-gt", "1.5"}, "--price-gt"},
        {{"hot-items", "--category", "Art", "--price-gt", "+5"}, "--price-gt"},
        {{"hot-items", "--category", "Art", "--price-gt", "2147483648"}, "--price-gt"},
        {{"hot-items", "--category", "Art", "--days-lt"}, "--days-lt"},
        {{"hot-items", "--category", "Art", "--site", "fr"}, "--site"},
        {{"hot-items", "--category", "Art", "--sort", "newest"}, "--sort"},
        {{"hot-items", "--category", "Art", "--bogus"}, "--bogus"},
        {{"hot-items"}, "category"},
        {{"query-file", "write"}, "query-file"},
        {{"query-file", "show"}, "query-file"},
        {{"query-file", "list"}, "query-file"},
    };
    for (const auto& c : cases) {
        const auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.named;
        // The first line names the option; the second is the way to the command's help.
        const auto end = r.err.find('\n');
        EXPECT_NE(r.err.substr(0, end).find(c.named), std::string::npos) << r.err;
        // Comparing all that follows the first line break limits the output to two lines. The hint
        // uses args[0] alone, so "query-file show" points to the help of query-file.
        EXPECT_EQ(r.err.substr(end), "\nTry 'bidmoor-cli " + c.args[0] + " --help'.\n");
    }
    // Called without --settings, as the overall help needs no settings file.
    const auto help = RunProcess({BIDMOOR_CLI, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* listed : {"hot-items QUERY", "query-file write FILE QUERY",
                               "query-file show FILE", "--bids-range A B", "--typo-hunter"}) {
        EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
    }
}

} // namespace
} // namespace bidmoor
