// bidmoor-cli search-terms against the sample marketplace.

#include "sample_server.h"
#include "sample_suggestions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace bidmoor {
namespace {

using test::RunProcess;

// Each test gets its own running sample server and a settings file written for it; if either fails
// in SetUp, the test body is not run.
class CliSearchTermsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(server_.WriteSettings(ini_));
    }
    // Puts the program and --settings before the command; an empty `ini` selects the fixture's own
    // file.
    test::ProcessResult Run(std::vector<std::string> args, const std::string& ini = {}) {
        args.insert(args.begin(), {BIDMOOR_CLI, "--settings", ini.empty() ? ini_ : ini});
        return RunProcess(args);
    }

    test::TempDir dir_;
    // Uses dir_, so it must be declared after it.
    std::string ini_ = dir_.File("sample.ini");
    sample::SampleServer server_{sample::SampleOptions{}};
};

TEST_F(CliSearchTermsTest, PrintsRankOccurrencesAndTermInPageOrder) {
    const auto result = Run({"search-terms", "ipod nano", "--site", "uk"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string expected;
    int rank = 1;
    // The expected text comes from the sample's own suggestions, in their order: the first line is
    // "1", a tab, the count, a tab and the term.
    for (const sample::Suggestion& s : sample::Suggestions("ipod nano", 1)) {
        expected += std::to_string(rank++) + "\t" + std::to_string(s.count) + "\t" + s.term + "\n";
    }
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
}

TEST_F(CliSearchTermsTest, AFailedFetchExitsOneWithTheErrorOnStandardError) {
    // This file names only a suggestion address on a closed port, so the connection is refused and
    // the fixture's server plays no part.
    const std::string ini = dir_.File("refused.ini");
    test::WriteFile(
        ini, "[suggestion]\nurl=http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "\n");
    const auto result = Run({"search-terms", "lamp"}, ini);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // A match at position 0 means that the message starts with this prefix.
    EXPECT_EQ(result.err.rfind("bidmoor-cli: IESession Error: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("connect"), std::string::npos) << result.err;
}

TEST_F(CliSearchTermsTest, APageThatBreaksHalfWayPrintsNoRows) {
    // Half the page's rows arrived: printing them would pass a cut list off as the whole one.
    server_.AddFault({"suggest.localhost", "", sample::Fault::Kind::ResetMidBody, 0});
    // The fault must be added before the program runs, as the fetch happens within this call.
    const auto result = Run({"search-terms", "ipod nano"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("bidmoor-cli: IESession Error: ", 0), 0u) << result.err;
}

// Wrong arguments exit with 2, where a failed fetch exits with 1. The cases include no term, two
// terms, and a --site with a missing or unknown value.
TEST_F(CliSearchTermsTest, UsageErrors) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"search-terms"},
                                                 {"search-terms", "a", "b"},
                                                 {"search-terms", "a", "--site"},
                                                 {"search-terms", "a", "--site", "fr"},
                                                 {"search-terms", "--lines"}}) {
        const auto result = Run(args);
        EXPECT_EQ(result.exitCode, 2) << args.size();
        EXPECT_EQ(result.out, "");
        // Two line ends mean one line for the error and one for the hint; the "\n" that opens the
        // text below makes sure the hint has a line of its own.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
        EXPECT_TRUE(result.err.ends_with("\nTry 'bidmoor-cli search-terms --help'.\n"))
            << result.err;
    }
}

} // namespace
} // namespace bidmoor
