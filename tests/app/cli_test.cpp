#include "sample_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace bidmoor {
namespace {

using test::RunProcess;
using test::TempDir;

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(server_.WriteSettings(settings_));
    }
    test::ProcessResult Cli(std::vector<std::string> args, const std::string& settings = {}) {
        std::vector<std::string> argv{BIDMOOR_CLI, "--settings", settings.empty() ? settings_ : settings};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {}, dir_.path());
    }
    std::string Url(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(server_.Port()) + path;
    }

    sample::SampleServer server_{sample::SampleOptions{}};
    TempDir dir_;
    std::string settings_ = dir_.File("bidmoor.ini");
};

TEST_F(CliTest, ProbePrintsTheVendorBaseUrl) {
    const auto r = Cli({"probe"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Url("www.vendor.localhost", "") + "\n");
}

TEST_F(CliTest, ProbeFallsBackAndFailsWithTheMessage) {
    const std::string dead = "http://127.0.0.1:" + std::to_string(test::ClosedPort());
    const std::string fallbackOnly = dir_.File("fallback.ini");
    test::WriteFile(fallbackOnly, "[vendor]\nweb_site=" + dead + "\nfallback=" +
                                      Url("backup.vendor.localhost", "") + "\n");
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
}

TEST_F(CliTest, FetchPrintsPageTextOrLines) {
    const std::string url = Url("www.vendor.localhost", "/BidmoorBanners.txt");
    const auto raw = test::RunProcess({"/usr/bin/curl", "-s", "--noproxy", "*", url});
    ASSERT_EQ(raw.exitCode, 0);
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
    std::string expected;
    for (char c : raw.out) {
        if (c != '\r') {
            expected.push_back(c);
        }
    }
    if (!expected.empty() && expected.back() != '\n') {
        expected.push_back('\n');
    }
    EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {}, {"nonsense"}, {"--bogus", "probe"}, {"fetch"}, {"fetch", "a", "b"}, {"probe", "x"},
        {"fetch", "http://x.localhost/", "--nope"},
    };
    for (const auto& args : bad) {
        const auto r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("Usage: bidmoor-cli"), std::string::npos);
    }
    auto r = RunProcess({BIDMOOR_CLI, "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("probe"), std::string::npos);
    r = RunProcess({BIDMOOR_CLI, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("bidmoor-cli ", 0), 0u);
    r = RunProcess({BIDMOOR_CLI, "--settings", dir_.File("missing.ini"), "probe"});
    EXPECT_EQ(r.exitCode, 2);
}

} // namespace
} // namespace bidmoor
