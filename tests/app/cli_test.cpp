/*
 * Runs bidmoor-cli as a child process against a sample server and checks the exit code, standard
 * output and standard error of probe, fetch, keywords, auctions and wholesale. The fixture starts
 * the server first and then writes the settings that lead the child to it; tests that need a dead
 * address pass a settings file of their own, and others add faults to the server before running
 * the command. Results are expected on standard output and messages on standard error. Exit code 1
 * stands for a failed probe or fetch, 2 for wrong usage and 3 for a category or export type that
 * cannot be served, while lists that could not be loaded still end with 0.
 */
#include "sample_server.h"
#include "support/raw_http_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bidmoor {
namespace {

using test::RunProcess;
using test::TempDir;

class CliTest : public ::testing::Test {
protected:
    // The server has to be running before its settings are written, because the addresses in them
    // carry its port.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(server_.WriteSettings(settings_));
    }
    // An empty settings argument selects the fixture's file. The option goes before the command,
    // where the program expects it.
    test::ProcessResult Cli(std::vector<std::string> args, const std::string& settings = {}) {
        std::vector<std::string> argv{BIDMOOR_CLI, "--settings",
                                      settings.empty() ? settings_ : settings};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {}, dir_.path());
    }
    // Host names differ but the port is the same, so the one server plays each site by name. An
    // empty path gives the base address without a closing slash.
    std::string Url(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(server_.Port()) + path;
    }

    sample::SampleServer server_{sample::SampleOptions{}};
    // Declared before settings_, which is initialized from it.
    TempDir dir_;
    std::string settings_ = dir_.File("bidmoor.ini");
};

TEST_F(CliTest, ProbePrintsTheVendorBaseUrl) {
    const auto r = Cli({"probe"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Url("www.vendor.localhost", "") + "\n");
}

// The first run has a dead main address and a live fallback, the second has two dead ones. Only
// the second may fail.
TEST_F(CliTest, ProbeFallsBackAndFailsWithTheMessage) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::ClosedPort());
    const std::string fallbackOnly = dir_.File("fallback.ini");
    test::WriteFile(fallbackOnly, "[vendor]\nweb_site=" + dead +
                                      "\nfallback=" + Url("backup.vendor.localhost", "") + "\n");
    auto r = Cli({"probe"}, fallbackOnly);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Url("backup.vendor.localhost", "") + "\n");

    const std::string bothDead = dir_.File("dead.ini");
    test::WriteFile(bothDead, "[vendor]\nweb_site=" + dead + "\nfallback=" + dead + "\n");
    r = Cli({"probe"}, bothDead);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Error - There is either no internet connection or the Bidmoor server "
                         "is temporarily down (Please wait and try again later)."),
              std::string::npos);
    // Both addresses are listed in the order they were tried, even though they are equal here, and
    // the settings file they came from is named.
    EXPECT_NE(r.err.find("Addresses tried: " + dead + ", then " + dead +
                         "\nSettings file: " + bothDead + "\n"),
              std::string::npos)
        << r.err;
}

TEST_F(CliTest, FetchPrintsPageTextOrLines) {
    const std::string url = Url("www.vendor.localhost", "/BidmoorBanners.txt");
    // curl supplies the page as the server sends it. The --noproxy option keeps a proxy set in the
    // environment from taking the request.
    const auto raw = test::RunProcess({"/usr/bin/curl", "-s", "--noproxy", "*", url});
    ASSERT_EQ(raw.exitCode, 0);
    // Without --lines the page is printed as one run of text: "a\r\nb\r\n" becomes "ab", with no
    // line break added at the end.
    std::string joined;
    for (char c : raw.out) {
        if (c != '\r' && c != '\n') {
            joined.push_back(c);
        }
    }
    auto r = Cli({"fetch", url});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, joined);

    r = Cli({"fetch", url, "--lines"});
    EXPECT_EQ(r.exitCode, 0);
    // With --lines only the carriage returns go, and a last line without a break gets one:
    // "a\r\nb" becomes "a\nb\n".
    std::string expected;
    for (char c : raw.out) {
        if (c != '\r') {
            expected.push_back(c);
        }
    }
    // An empty page stays empty and gets no line break.
    if (!expected.empty() && expected.back() != '\n') {
        expected.push_back('\n');
    }
    EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, FetchThatCannotReadThePageExitsOneWithTheError) {
    // Each request is answered with a redirect to /again, so following it never reaches a page.
    test::RawHttpServer loop([](const std::string&) {
        return test::RawReply{
            "HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"};
    });
    using Kind = sample::Fault::Kind;
    server_.AddFault({"www.vendor.localhost", "/reset.txt", Kind::ResetMidBody, 0});
    server_.AddFault({"www.vendor.localhost", "/stall.txt", Kind::StallBody, 0});
    server_.AddFault({"www.vendor.localhost", "/silent.txt", Kind::NoAnswer, 0});
    const std::string quick = dir_.File("quick.ini");
    // Short limits keep the stalled and silent cases from holding up the test. The stall limit of
    // 1 also appears in the expected text "No data received for 1 s". No site addresses are
    // needed, as fetch is given full addresses.
    test::WriteFile(quick, "[network]\nconnect_timeout=2\nstall_timeout=1\n");
    struct Case {
        const char* name;
        std::string url;
        // A fragment such as "onnect" matches the word with either a capital or a small first
        // letter.
        std::string error; // part of the error text
    };
    const std::vector<Case> cases = {
        {"refused port", "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/", "onnect"},
        {"reset", Url("www.vendor.localhost", "/reset.txt"), ""},
        {"stall", Url("www.vendor.localhost", "/stall.txt"), "No data received for 1 s"},
        {"no answer", Url("www.vendor.localhost", "/silent.txt"), "No data received for 1 s"},
        {"redirect loop", loop.Url("/again"), "redirect"},
        {"file scheme", "file:///etc/passwd", "file"},
        {"ftp scheme", "ftp://127.0.0.1/banner.gif", "ftp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failure must look the same whether or not the page was to be split into lines.
        for (const bool lines : {false, true}) {
            std::vector<std::string> args{"fetch", c.url};
            if (lines) {
                args.push_back("--lines");
            }
            const auto r = Cli(args, quick);
            EXPECT_EQ(r.exitCode, 1) << r.err;
            const std::string prefix = "bidmoor-cli: fetch " + c.url + ": ";
            EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
            // Something beyond the prefix and the final line break must be there, so an error
            // without a reason fails.
            EXPECT_GT(r.err.size(), prefix.size() + 1);
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            // The password file of a Unix system normally has a line starting with "root:", so its
            // absence shows that the file address was not read and printed.
            EXPECT_EQ(r.out.find("root:"), std::string::npos);
        }
    }
}

// An HTTP error status counts as an answer, not as a failed fetch: its body is printed like any
// page and standard error stays empty.
TEST_F(CliTest, FetchOfAnErrorStatusPrintsItsBodyAndExitsZero) {
    server_.AddFault(
        {"www.vendor.localhost", "/broken.txt", sample::Fault::Kind::ErrorStatus, 503});
    const std::string url = Url("www.vendor.localhost", "/broken.txt");
    // Without its fail option curl also prints the body of an error answer, so it can serve as the
    // reference here.
    const auto raw = test::RunProcess({"/usr/bin/curl", "-s", "--noproxy", "*", url});
    ASSERT_EQ(raw.exitCode, 0);
    // An empty body would make the comparison below prove nothing.
    ASSERT_FALSE(raw.out.empty());
    std::string joined;
    for (char c : raw.out) {
        if (c != '\r' && c != '\n') {
            joined.push_back(c);
        }
    }
    const auto r = Cli({"fetch", url});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, joined);
    EXPECT_EQ(r.err, "");
}

// An error before a command is recognized points to the overall help; one in a known command's
// arguments points to that command's help.
TEST_F(CliTest, UsageErrorsExitWithTwoAndPointToTheHelp) {
    const struct {
        std::vector<std::string> args;
        std::string help; // the help the error points to
    } bad[] = {
        {{}, "--help"},
        {{"nonsense"}, "--help"},
        {{"--bogus", "probe"}, "--help"},
        {{"fetch"}, "fetch --help"},
        {{"fetch", "a", "b"}, "fetch --help"},
        {{"probe", "x"}, "probe --help"},
        {{"fetch", "http://x.localhost/", "--nope"}, "fetch --help"},
    };
    for (const auto& c : bad) {
        const auto r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(c.args);
        // One line that says what is wrong, and the way to the help; not the help itself.
        EXPECT_EQ(r.err.rfind("bidmoor-cli: ", 0), 0U) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nTry 'bidmoor-cli " + c.help + "'.\n")) << r.err;
        EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << r.err;
    }
    auto r = RunProcess({BIDMOOR_CLI, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("probe"), std::string::npos);
    r = RunProcess({BIDMOOR_CLI, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("bidmoor-cli ", 0), 0u);
    // A settings file that is named but does not exist is treated as wrong usage, not as a failed
    // probe.
    r = RunProcess({BIDMOOR_CLI, "--settings", dir_.File("missing.ini"), "probe"});
    EXPECT_EQ(r.exitCode, 2);
}

// Splits at line feeds only, so a carriage return stays at the end of its line. A final line break
// adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        lines.push_back(
            text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) {
            break;
        }
        from = end + 1;
    }
    return lines;
}

// Keeps empty fields, unlike a split into words: "a\t\tb" gives three parts, and an empty line
// gives one empty part. Field counts in the tests depend on this.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = line.find(sep, from);
        parts.push_back(line.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

TEST_F(CliTest, KeywordsTopListTreeAndCategory) {
    auto r = Cli({"keywords", "usa"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(
        r.out.rfind("\tTodays Top 200 Keywords\r\n\r\nPosition\t\t\tKeyword\r\n\r\n1\t\t\t\t", 0),
        0u);
    // The title, an empty line, the column heads and another empty line come before the rows,
    // hence the 4. The tree must show the same count on its first line.
    const auto topRows = Lines(r.out).size() - 4;

    r = Cli({"keywords", "usa", "--tree"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto tree = Lines(r.out);
    ASSERT_GT(tree.size(), 30u);
    EXPECT_EQ(tree[0], "Top 200 Keywords\t" + std::to_string(topRows));
    // Find a third-level item and ask for it by its path.
    std::string top;
    std::string sub;
    std::string path;
    // Two blanks of indentation stand for one level. The latest names of the two upper levels are
    // remembered until a third-level row is met, so "Art", "  Prints", "    Old" would give the
    // path "Art/Prints/Old".
    for (const auto& line : tree) {
        const auto fields = Split(line, '\t');
        ASSERT_EQ(fields.size(), 2u) << line;
        // The fifth character must not be blank, or the row lies deeper than the third level. Rows
        // with "-" in the second field are passed over, and they change neither remembered name.
        if (line.rfind("    ", 0) == 0 && line[4] != ' ' && fields[1] != "-") {
            path = top + "/" + sub + "/" + fields[0].substr(4);
            break;
        }
        if (line.rfind("  ", 0) == 0 && line[2] != ' ') {
            sub = fields[0].substr(2);
        } else if (line[0] != ' ') {
            top = fields[0];
        }
    }
    ASSERT_FALSE(path.empty());
    r = Cli({"keywords", "usa", "--category", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto records = Lines(r.out);
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        const auto fields = Split(record, '\t');
        ASSERT_EQ(fields.size(), 3u) << record;
        // The second field must be an address on the USA search host, which shows that the site
        // argument was followed.
        EXPECT_EQ(fields[1].rfind(Url("search.usa.localhost", "/"), 0), 0u) << record;
        EXPECT_NE(fields[2].find("list/"), std::string::npos) << record;
    }
    r = Cli({"keywords", "usa", "--category", "No Such/Thing"});
    // An unknown category path has its own exit code, apart from the 2 of wrong usage.
    EXPECT_EQ(r.exitCode, 3);
}

TEST_F(CliTest, ExportsByExtension) {
    struct Case {
        std::vector<std::string> args;
        // Appended to the arguments as the value of --export. Its extension alone selects the
        // format.
        std::string file;
        int exitCode;
        std::string starts;
    };
    const Case cases[] = {
        {{"keywords", "uk", "--export"}, "top.html", 0, "<FONT size=3 face="},
        {{"keywords", "uk", "--export"}, "top.htm", 0, "<FONT size=3 face="},
        {{"keywords", "uk", "--export"}, "top.txt", 0, "\tTodays Top 200 Keywords\r\n"},
        {{"auctions", "uk", "--export"}, "auctions.html", 0, "<FONT size=3 face="},
        {{"auctions", "usa", "--export"}, "auctions.txt", 0, "\t\t\tTodays Auctions\r\n"},
        {{"keywords", "uk", "--export"}, "top.doc", 3, ""},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back(dir_.File(c.file));
        const auto r = Cli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.file << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(test::ReadFile(dir_.File(c.file)).rfind(c.starts, 0), 0u) << c.file;
            EXPECT_NE(r.err.find("List Has Been Successfully Exported."), std::string::npos);
        } else {
            // A refused extension must not leave a file behind, not even an empty one.
            EXPECT_FALSE(test::FileExists(dir_.File(c.file)));
        }
    }
    // Read after the loop, when the UK auctions have been exported; the USA auctions went to a
    // .txt file and did not overwrite it.
    EXPECT_NE(test::ReadFile(dir_.File("auctions.html")).find("Todays UK Auctions"),
              std::string::npos);
}

TEST_F(CliTest, AuctionsSortedWithTheirTotal) {
    const auto r = Cli({"auctions", "usa"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], "\t\t\tTodays Auctions\r");
    // A negative value means that no row has been read yet, so the first row is not compared.
    long long previous = -1;
    long long sum = 0;
    // Four heading lines come first, so line index 4 holds position 1, which is i - 3.
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const auto fields = Split(lines[i], '\t');
        ASSERT_EQ(fields.size(), 7u) << lines[i];
        EXPECT_EQ(fields[0], std::to_string(i - 3));
        // Counts are printed with commas, which must go before conversion: "1,234" would otherwise
        // be read as 1.
        std::string digits;
        for (char ch : fields[2]) {
            if (ch != ',') {
                digits.push_back(ch);
            }
        }
        const long long count = std::stoll(digits);
        if (previous >= 0) {
            // Counts fall from row to row, with equal neighbours allowed.
            EXPECT_LE(count, previous) << lines[i];
        }
        previous = count;
        sum += count;
        EXPECT_EQ(fields[6].back(), '\r');
    }
    std::string grouped = std::to_string(sum);
    // Commas are inserted from the right so that earlier positions stay valid: 1234567 becomes
    // "1234,567" at 4 and "1,234,567" at 1. The index is signed because it ends below zero.
    for (int at = static_cast<int>(grouped.size()) - 3; at > 0; at -= 3) {
        grouped.insert(static_cast<std::size_t>(at), ",");
    }
    EXPECT_NE(r.err.find("Total Items : " + grouped + "\n"), std::string::npos) << r.err;
}

TEST_F(CliTest, WholesaleTreeWithSuppliers) {
    const auto r = Cli({"wholesale"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_GT(lines.size(), 20u);
    int categories = 0;
    int suppliers = 0;
    for (const auto& line : lines) {
        const auto fields = Split(line, '\t');
        // A row without indentation is a category and has a single field. An indented row counts
        // as a supplier only if it has a second field, which must be a web address; other indented
        // rows are passed over.
        if (line[0] != ' ') {
            ++categories;
            EXPECT_EQ(fields.size(), 1u);
        } else if (fields.size() == 2) {
            ++suppliers;
            EXPECT_EQ(fields[1].rfind("http://", 0), 0u) << line;
        }
    }
    EXPECT_GE(categories, 10);
    EXPECT_GT(suppliers, 10);
}

// Covers a connection reset within the page, an error status and a refused connection. Each gives
// an empty list and not a failed command.
TEST_F(CliTest, DeadServersGiveEmptyListsAndStillExitZero) {
    server_.AddFault(
        {"www.vendor.localhost", "/CategoryListUSA2.txt", sample::Fault::Kind::ResetMidBody, 0});
    server_.AddFault(
        {"www.vendor.localhost", "/WholesaleItems.txt", sample::Fault::Kind::ErrorStatus, 404});
    auto r = Cli({"keywords", "usa", "--tree"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The root row stays and shows a count of 0.
    EXPECT_EQ(r.out, "Top 200 Keywords\t0\n");

    r = Cli({"wholesale"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");

    const std::string deadListings = dir_.File("dead-listings.ini");
    test::WriteFile(deadListings, test::ReadFile(settings_) + "\n");
    std::string text = test::ReadFile(settings_);
    const auto at = text.find("listings_url=");
    const auto end = text.find('\n', at);
    // Replaces the text up to the end of that line but keeps the line break. The other addresses
    // still lead to the running server, so only the listings are out of reach.
    text.replace(at, end - at,
                 "listings_url=http://127.0.0.1:" + std::to_string(test::ClosedPort()));
    test::WriteFile(deadListings, text);
    r = Cli({"auctions", "usa"}, deadListings);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The headings are printed even when no row follows them, and the total is reported as 0.
    EXPECT_EQ(r.out, "\t\t\tTodays Auctions\r\n\r\nPosition\tCount\tAuction\r\n\r\n");
    EXPECT_NE(r.err.find("Total Items : 0\n"), std::string::npos);
}

} // namespace
} // namespace bidmoor
