// How bidmoor-cli reads its arguments: each usage error as its one line and the way to the help,
// the "=" form of the options, "--", and the rule of the options over a query file. Run as a
// child, with the settings of a sample marketplace so that nothing leaves loopback.

#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"
#include "sample_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

using test::RunProcess;

// One sample server serves the whole suite, while each test gets a fresh temporary directory
// holding its own settings file. The child runs in that directory, so a relative name such as "q"
// on the command line ends up where Saved and FileExists look for it.
class CliUsageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new sample::SampleServer(sample::SampleOptions{});
        ASSERT_TRUE(server_->Start());
    }
    // The server has to outlive every test of the suite, because the settings SetUp writes lead
    // the child to it.
    static void TearDownTestSuite() { delete server_; }
    // Written anew for each test, since googletest builds a new fixture object, and with it a new
    // dir_, every time.
    void SetUp() override { ASSERT_TRUE(server_->WriteSettings(settings_)); }

    // The settings pair goes in front because the program refuses --settings after a command.
    // {"probe", "x"} therefore runs as bidmoor-cli --settings FILE probe x. The arguments are
    // taken by value, so the caller's list, often a table row, keeps its contents.
    test::ProcessResult Cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {BIDMOOR_CLI, "--settings", settings_});
        return RunProcess(args, {}, dir_.path());
    }
    std::string Saved(const std::string& name) const { return test::ReadFile(dir_.File(name)); }

    static sample::SampleServer* server_;
    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string settings_ = dir_.File("bidmoor.ini");
};

sample::SampleServer* CliUsageTest::server_ = nullptr;

// Each row is one run that must be refused with exit code 2, nothing on standard output and
// exactly two lines on standard error. The last part of a row also fixes which help is named: once
// a command has been recognised it is that command's, even when the error is about an option that
// belongs before it.
TEST_F(CliUsageTest, AUsageErrorIsOneLineAndTheWayToTheHelp) {
    const struct {
        // What follows the settings pair that Cli adds. The row {"--settings"} thus makes a second
        // --settings at the end of the line, and that one lacks its value.
        std::vector<std::string> args;
        std::string line;    // after "bidmoor-cli: "
        std::string command; // whose help the error points to; empty for the overall help
    } cases[] = {
        // Before the command.
        {{}, "no command given", ""},
        {{"nonsense"}, "unknown command 'nonsense'", ""},
        {{"--bogus", "probe"}, "unknown option '--bogus'", ""},
        {{"--settings"}, "--settings: needs a value", ""},
        {{"probe", "--settings", "x.ini"}, "--settings goes before the command", "probe"},
        {{"keywords", "usa", "--version"}, "--version goes before the command", "keywords"},
        // Unknown options, missing values, values given to a flag.
        {{"auctions", "usa", "--bogus"}, "unknown option '--bogus'", "auctions"},
        {{"hot-items", "-bogus=1"}, "unknown option '-bogus'", "hot-items"},
        {{"fetch", "http://x.localhost/", "--nope"}, "unknown option '--nope'", "fetch"},
        {{"search-terms", "--lines"}, "unknown option '--lines'", "search-terms"},
        {{"hot-items", "--category", "Art", "--depth"}, "--depth: needs a value", "hot-items"},
        {{"watch", "1", "--every"}, "--every: needs a value", "watch"},
        {{"search-terms", "a", "--site"}, "--site: needs a value", "search-terms"},
        {{"hot-items", "--bids-range", "5"}, "--bids-range: needs two values, A B", "hot-items"},
        {{"hot-items", "--price-range=5"}, "--price-range: needs two values, A B", "hot-items"},
        {{"fetch", "http://x.localhost/", "--lines=yes"}, "--lines: takes no value", "fetch"},
        {{"hot-items", "--descending=no"}, "--descending: takes no value", "hot-items"},
        // Values that are no number or name of their option, in both forms.
        {{"hot-items", "--category", "Art", "--bids-gt", "abc"},
         "--bids-gt: 'abc' is not a whole number",
         "hot-items"},
        {{"hot-items", "--category", "Art", "--price-gt=1.5"},
         "--price-gt: '1.5' is not a whole number",
         "hot-items"},
        {{"hot-items", "--depth", "-1"}, "--depth: '-1' is not a whole number", "hot-items"},
        {{"query-file", "write", "q", "--days-lt", "99999999999"},
         "--days-lt: '99999999999' is too large",
         "query-file"},
        {{"query-file", "write", "q", "--bids-range", "2", "x"},
         "--bids-range: 'x' is not a whole number",
         "query-file"},
        {{"query-file", "write", "q", "--bids-range=2,9,4"},
         "--bids-range: needs two values, A B",
         "query-file"},
        {{"watch", "1", "--every", "0"}, "--every: '0' is not a whole number above 0", "watch"},
        {{"watch", "1", "--every", "1", "--count=-1"},
         "--count: '-1' is not a whole number above 0",
         "watch"},
        {{"auctions", "usa", "--format", "xml"},
         "--format: 'xml' is not text, csv or json",
         "auctions"},
        {{"watch", "1000", "--format=JSON"}, "--format: 'JSON' is not text, csv or json", "watch"},
        {{"watch", "--site", "fr", "1"}, "--site: 'fr' is not usa or uk", "watch"},
        {{"related", "lamp", "--site=fr"}, "--site: 'fr' is not usa or uk", "related"},
        {{"keywords", "fr"}, "keywords: 'fr' is not usa or uk", "keywords"},
        {{"hot-items", "--category", "Art", "--sort", "newest"},
         "--sort: 'newest' is not date, title, price or bids",
         "hot-items"},
        {{"hot-items", "--category="}, "--category: needs a name", "hot-items"},
        // Options that conflict.
        {{"hot-items", "--category", "Art", "--bids-gt", "5", "--bids-lt", "3"},
         "--bids-gt and --bids-lt cannot go together: a query holds one criterion of each group",
         "hot-items"},
        {{"query-file", "write", "q", "--days-range", "1", "2", "--days-gt=3"},
         "--days-gt and --days-range cannot go together: a query holds one criterion of each "
         "group",
         "query-file"},
        {{"auctions", "usa", "--format", "json", "--export", "x.csv"},
         "--format and --export cannot go together: the export's form is its file's extension",
         "auctions"},
        {{"hot-items", "--category", "Art", "--export=x.csv", "--format=csv"},
         "--format and --export cannot go together: the export's form is its file's extension",
         "hot-items"},
        {{"keywords", "usa", "--tree", "--category", "A"},
         "--category and --tree cannot go together: they are two lists",
         "keywords"},
        {{"keywords", "uk", "--tree", "--export", "top.html"},
         "--export and --tree cannot go together: the tree is not exported",
         "keywords"},
        {{"keywords", "uk", "--export", "top.html", "--category", "A"},
         "--export and --category cannot go together: they are two lists",
         "keywords"},
        {{"keywords", "usa", "--tree", "--format", "csv"},
         "--format and --tree cannot go together: --tree prints a tree, --format goes with a list",
         "keywords"},
        {{"keywords", "usa", "--site", "uk"},
         "the site 'usa' and --site 'uk' disagree",
         "keywords"},
        {{"auctions", "--site=usa", "uk"}, "the site 'uk' and --site 'usa' disagree", "auctions"},
        {{"hot-items", "--category", "Art", "--export", "r.csv", "--report", "./r.csv"},
         "--export and --report name the same file: './r.csv'",
         "hot-items"},
        {{"watch", "1", "--count", "2"}, "--count goes with --every", "watch"},
        // Arguments.
        {{"probe", "x"}, "probe takes no arguments: 'x'", "probe"},
        {{"wholesale", "uk"}, "wholesale takes no arguments: 'uk'", "wholesale"},
        {{"fetch"}, "fetch needs a URL", "fetch"},
        {{"fetch", "a", "b"}, "fetch takes one URL: 'b'", "fetch"},
        {{"keywords"}, "keywords needs the site: usa or uk", "keywords"},
        {{"auctions", "usa", "uk"}, "auctions takes one site: 'uk'", "auctions"},
        {{"watch"}, "watch needs an ITEM number", "watch"},
        {{"watch", "12a"}, "watch: '12a' is not an item number", "watch"},
        {{"hot-items"}, "Please enter at least one category. (--category NAME)", "hot-items"},
        {{"hot-items", "--category", "Art", "more"},
         "hot-items takes no arguments: 'more'",
         "hot-items"},
        {{"query-file"}, "query-file needs write FILE QUERY or show FILE", "query-file"},
        {{"query-file", "list"},
         "query-file needs write FILE QUERY or show FILE, not 'list'",
         "query-file"},
        {{"query-file", "write"}, "query-file write needs a FILE", "query-file"},
        {{"query-file", "show", "a", "b"}, "query-file show takes one FILE: 'b'", "query-file"},
        {{"query-file", "show", "--site", "uk", "a"},
         "query-file show takes no option: '--site'",
         "query-file"},
        {{"related"}, "related needs a KEYWORD", "related"},
        {{"related", ""}, "related: the KEYWORD is empty", "related"},
        {{"related", "red", "lamp"},
         "related takes one KEYWORD (quote a keyword of several words): 'lamp'",
         "related"},
        {{"search-terms"}, "search-terms needs a WORD", "search-terms"},
        {{"search-terms", "a", "b"}, "search-terms takes one WORD: 'b'", "search-terms"},
        // "--" ends the options: what follows is an argument, even with a dash.
        {{"watch", "--", "-5"}, "watch: '-5' is not an item number", "watch"},
        {{"auctions", "usa", "--", "--export"}, "auctions takes one site: '--export'", "auctions"},
        {{"fetch", "--", "--lines", "x"}, "fetch takes one URL: 'x'", "fetch"},
        {{"probe", "--", "--help"}, "probe takes no arguments: '--help'", "probe"},
    };
    for (const auto& c : cases) {
        // All rows share the assertions below, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // The row {"watch", "12a"} expects "bidmoor-cli: watch: '12a' is not an item number" and
        // then "Try 'bidmoor-cli watch --help'."; a row with an empty command expects "Try
        // 'bidmoor-cli --help'."
        const std::string help = c.command.empty() ? "--help" : c.command + " --help";
        // The whole text is compared, so an additional warning or a second error message fails the
        // row as much as a wrong one does.
        EXPECT_EQ(r.err, "bidmoor-cli: " + c.line + "\nTry 'bidmoor-cli " + help + "'.\n");
        EXPECT_EQ(r.out, "");
    }
    // A refused command must not leave output behind. The rows run in the same directory, so one
    // look after the loop covers them all; "q" would have been saved as q.sbqry.
    EXPECT_FALSE(test::FileExists(dir_.File("q.sbqry")));
    EXPECT_FALSE(test::FileExists(dir_.File("x.csv")));
    EXPECT_FALSE(test::FileExists(dir_.File("r.csv")));

    // A settings file that is not there, before a command and without one.
    const std::string missing = dir_.File("missing.ini");
    // Started without Cli, which would put the existing settings file in front. The hint names
    // probe although the faulty option stands before it, so the command is known by the time the
    // missing file is reported.
    auto r = RunProcess({BIDMOOR_CLI, "--settings", missing, "probe"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "bidmoor-cli: --settings: no such file '" + missing +
                         "'\nTry 'bidmoor-cli probe --help'.\n");
    // Here the settings file exists and is given in the "=" form, so the only thing left to
    // complain about is the absent command.
    r = RunProcess({BIDMOOR_CLI, "--settings=" + settings_});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "bidmoor-cli: no command given\nTry 'bidmoor-cli --help'.\n");
}

// Both spellings of one query are saved and each file is compared with a record built by hand.
// Comparing the two files only with each other would let a misreading common to both forms pass.
TEST_F(CliUsageTest, TheEqualsFormReadsAsTheSeparateForm) {
    // In this form --bids-range takes the two words after it, "2" and "9", while --typo-hunter is
    // a flag and takes none.
    const std::vector<std::string> separate{
        "--site",     "uk",        "--category", "Books",  "--category",   "Music",
        "--keywords", "red shoes", "--depth",    "3",      "--bids-range", "2",
        "9",          "--days-lt", "4",          "--sort", "title",        "--typo-hunter"};
    // In the "=" form the two bounds share one word, separated by a comma. The usage table above
    // holds the neighbouring failures: "=5" has too few values and "=2,9,4" too many.
    const std::vector<std::string> equals{
        "--site=uk",    "--category=Books", "--category=Music", "--keywords=red shoes",
        "--depth=3",    "--bids-range=2,9", "--days-lt=4",      "--sort=title",
        "--typo-hunter"};
    std::vector<std::string> args{"query-file", "write", "separate.sbqry"};
    args.insert(args.end(), separate.begin(), separate.end());
    auto r = Cli(args);
    // A fatal assertion, because the comparison further down needs the file this run writes.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    args = {"query-file", "write", "equals.sbqry"};
    args.insert(args.end(), equals.begin(), equals.end());
    r = Cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    QueryFileRecord expected;
    expected.SetSite(QueryFileRecord::kSiteUK);
    // A repeated --category adds a name instead of replacing the one before, and the order given
    // is kept.
    expected.SetCategories({"Books", "Music"});
    expected.SetKeywords("red shoes");
    expected.SetPageDepth(3);
    expected.SetBidsRange(2, 9);
    expected.SetDaysLess(4);
    expected.SetSortByItemTitle(true);
    expected.SetTypoHunter(true);
    // Comparing bytes also covers the fields that no option mentions: they must hold what a newly
    // made record holds.
    EXPECT_EQ(Saved("separate.sbqry"), WriteQueryFileBytes(expected));
    EXPECT_EQ(Saved("equals.sbqry"), WriteQueryFileBytes(expected));

    // A list printed by --format=json is the one of --format json, the settings' "=" form too.
    const auto spaced = Cli({"auctions", "usa", "--format", "json"});
    ASSERT_EQ(spaced.exitCode, 0) << spaced.err;
    // rfind with position 0 can match only at the very start, so this is a prefix test. It also
    // makes sure that the comparison below is not between two empty outputs.
    ASSERT_EQ(spaced.out.rfind("[\n  {\"auction\": ", 0), 0U) << spaced.out.substr(0, 80);
    // Spelled out because Cli passes --settings as two words. The site moves from an argument to
    // --site=usa as well, so the two ways of naming it are compared at the same time.
    const auto joined = RunProcess(
        {BIDMOOR_CLI, "--settings=" + settings_, "auctions", "--site=usa", "--format=json"}, {},
        dir_.path());
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    // The two runs query the server separately, so this also relies on the sample auctions staying
    // the same from one run to the next.
    EXPECT_EQ(joined.out, spaced.out);
    EXPECT_EQ(joined.err, spaced.err);
}

// Three places where a leading dash must not make an option: a file name and a search word, which
// need "--" before them, and the value of an option, which does not.
TEST_F(CliUsageTest, ADoubleDashLetsAnArgumentStartWithADash) {
    // A query file whose name starts with a dash.
    auto r = Cli({"query-file", "write", "--category", "Art", "--", "-dash"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The query that --category Art alone amounts to. The site, depth and sort order are set here
    // by hand because the command line fills them in when no option and no query file gives them.
    QueryFileRecord art;
    art.SetSite(QueryFileRecord::kSiteUSA);
    art.SetPageDepth(1);
    art.SetSortByDateEnded(true);
    art.SetCategories({"Art"});
    // The name was given without an extension, so "-dash" is saved as "-dash.sbqry"; a name that
    // already ends in .sbqry, as in the other tests, is kept.
    EXPECT_EQ(Saved("-dash.sbqry"), WriteQueryFileBytes(art));
    r = Cli({"query-file", "show", "--", "-dash.sbqry"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"categories\": [\"Art\"]"), std::string::npos) << r.out;

    // A word with a dash for the suggestion service, which lists terms holding it.
    r = Cli({"search-terms", "--", "-ipod"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    // Only the first line is searched, so the first term listed has to hold the dash too. The
    // check for empty output comes first to give a clearer failure.
    EXPECT_NE(r.out.substr(0, r.out.find('\n')).find("-ipod"), std::string::npos) << r.out;

    // A value that starts with a dash is taken as the option's value.
    r = Cli({"query-file", "write", "dash-keywords", "--category", "Art", "--keywords", "-red"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The earlier record is reused: the keywords are all that sets this query apart from the one
    // saved as -dash.
    art.SetKeywords("-red");
    EXPECT_EQ(Saved("dash-keywords.sbqry"), WriteQueryFileBytes(art));
}

// Options given along with --query replace the file's values group by group, whether they stand
// before or after it, and whatever they don't mention comes from the file.
TEST_F(CliUsageTest, OptionsOverTheQueryFileWhereverTheyStand) {
    // The site, depth and sort order differ from what the command line uses by itself (USA, 1,
    // date ended). The first case would therefore fail if those defaults were laid over the file.
    QueryFileRecord file;
    file.SetSite(QueryFileRecord::kSiteUK);
    file.SetCategories({"Books", "Music"});
    file.SetPageDepth(2);
    file.SetBidsLess(7);
    file.SetPriceRange(10, 20);
    file.SetSortByPrice(true);
    test::WriteFile(dir_.File("file.sbqry"), WriteQueryFileBytes(file));

    const struct {
        const char* name;
        std::vector<std::string> options;
        // Each expectation starts as a copy of the file's record and changes only what the options
        // name, so a setting lost on the way shows up as a difference in the bytes.
        QueryFileRecord expected;
    } cases[] = {
        {"nothing over the file", {"--query", "file.sbqry"}, file},
        {"after the file",
         {"--query", "file.sbqry", "--bids-gt", "5", "--category", "Art", "--category", "Toys"},
         [&] {
             QueryFileRecord q = file;
             // The file's "fewer than 7" has to go when --bids-gt 5 arrives. Two bids options on
             // one command line are a conflict, but an option against the file's criterion is a
             // replacement.
             q.ClearBids();
             q.SetBidsGreater(5);
             // The command line's categories replace the file's list as a whole: the result is Art
             // and Toys, without Books and Music.
             q.SetCategories({"Art", "Toys"});
             return q;
         }()},
        {"before the file",
         {"--depth", "4", "--site=usa", "--query=file.sbqry", "--descending"},
         [&] {
             QueryFileRecord q = file;
             q.SetPageDepth(4);
             // USA is also the site used when none is given, so this shows that naming it
             // explicitly still overrides the file's UK.
             q.SetSite(QueryFileRecord::kSiteUSA);
             q.SetAscending(false);
             return q;
         }()},
        {"an option given twice counts with its last value",
         {"--query", "file.sbqry", "--price-gt", "3", "--price-gt", "8", "--sort", "bids", "--sort",
          "title"},
         [&] {
             QueryFileRecord q = file;
             // Repeating the same option is no conflict: 8 replaces 3, and the file's range of 10
             // to 20 is dropped.
             q.ClearPrice();
             q.SetPriceGreater(8);
             // Each sort order is a flag of its own in the record, so choosing the title must also
             // switch the file's price order off.
             q.SetSortByPrice(false);
             q.SetSortByItemTitle(true);
             return q;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"query-file", "write", "out.sbqry"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = Cli(args);
        // Every case writes to the same out.sbqry. Without stopping at a failed run, the
        // comparison could read the bytes of the case before.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Saved("out.sbqry"), WriteQueryFileBytes(c.expected));
    }

    // A bad value is a usage error before the file is read: the missing file says nothing.
    auto r = Cli({"query-file", "write", "out2", "--query", "missing.sbqry", "--depth", "x"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "bidmoor-cli: --depth: 'x' is not a whole number\n"
                     "Try 'bidmoor-cli query-file --help'.\n");
    // The same command without the bad depth gets as far as opening the file. A file that can't be
    // read is a failure of the run, exit code 1, and not a usage error, exit code 2.
    r = Cli({"query-file", "write", "out2", "--query", "missing.sbqry"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing.sbqry"), std::string::npos) << r.err;
    // Neither the refused command nor the failed read may leave an output file behind.
    EXPECT_FALSE(test::FileExists(dir_.File("out2.sbqry")));
}

} // namespace
} // namespace bidmoor
