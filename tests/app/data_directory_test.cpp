/*
 * Checks where the program's data directory is placed and what happens on entering it.
 * ResolveDataDirectory is given the two environment values as plain arguments, so a table of cases
 * covers it without touching the environment. EnterDataDirectory changes the working directory of
 * the whole process, so its fixture moves each test into a fresh start directory and back out
 * afterwards. A successful entry leaves the error empty; a failed one leaves the process in the
 * start directory with an error that says why.
 */
#include "app/data_directory.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace bidmoor {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A null pointer stands for an unset variable and "" for one that is set but empty. An expected
// nullopt means that neither value gives a usable location.
struct ResolveCase {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    std::optional<fs::path> expected;
};

// Test names show the case's name, not its bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.name;
}

class ResolveDataDirectoryTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveDataDirectoryTest, FollowsTheBaseDirectoryRules) {
    const ResolveCase& c = GetParam();
    EXPECT_EQ(ResolveDataDirectory(c.xdgDataHome, c.home), c.expected);
}

// An absolute first value wins; a relative or empty one counts as unset. So "data" with "/home/u"
// falls back to the home directory, and "data" with "home" gives nothing. The names become part of
// the test names, where GoogleTest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveDataDirectoryTest,
    ::testing::Values(
        ResolveCase{"XdgDataHomeWins", "/data/u", "/home/u", fs::path("/data/u/bidmoor")},
        ResolveCase{"TrailingSlash", "/data/u/", "/home/u", fs::path("/data/u/bidmoor")},
        ResolveCase{"UnsetXdgUsesHome", nullptr, "/home/u",
                    fs::path("/home/u/.local/share/bidmoor")},
        ResolveCase{"EmptyXdgUsesHome", "", "/home/u", fs::path("/home/u/.local/share/bidmoor")},
        ResolveCase{"RelativeXdgIsIgnored", "data", "/home/u",
                    fs::path("/home/u/.local/share/bidmoor")},
        ResolveCase{"XdgWithoutHome", "/data/u", nullptr, fs::path("/data/u/bidmoor")},
        ResolveCase{"NeitherSet", nullptr, nullptr, std::nullopt},
        ResolveCase{"EmptyHome", nullptr, "", std::nullopt},
        ResolveCase{"BothRelative", "data", "home", std::nullopt}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

// Each case starts in a directory of its own and leaves the process where it was.
class EnterDataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        fs::create_directory(start_);
        fs::current_path(start_);
    }
    // Runs before temp_ is destroyed, so the process no longer stands in the directory that is
    // about to go.
    void TearDown() override { fs::current_path(saved_); }

    TempDir temp_;
    const fs::path start_ = fs::path(temp_.path()) / "start";
    // Only a path: the fixture does not create it, so a test can tell whether EnterDataDirectory
    // did.
    const fs::path home_ = fs::path(temp_.path()) / "home";

private:
    fs::path saved_;
};

TEST_F(EnterDataDirectoryTest, CreatesTheMissingDirectoryForTheUserAloneAndWorksThere) {
    const auto result = EnterDataDirectory(nullptr, home_.c_str());
    const fs::path expected = home_ / ".local/share/bidmoor";
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.directory, expected);
    EXPECT_EQ(fs::current_path(), expected);
    struct stat info {};
    ASSERT_EQ(::stat(expected.c_str(), &info), 0);
    // st_mode also carries the file type; the mask leaves the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(EnterDataDirectoryTest, KeepsAnExistingDirectoryAndClosesItToOthers) {
    const fs::path data = fs::path(temp_.path()) / "data";
    const fs::path directory = data / "bidmoor";
    struct Case {
        unsigned before;
        unsigned after;
    };
    // The owner's bits stay as they are and those of group and others are cleared: 0750 becomes
    // 0700, while 0500 stays 0500 and does not gain write permission. A warning is expected only
    // where the mode changes.
    for (const Case c : {Case{0700, 0700}, Case{0500, 0500}, Case{0750, 0700}, Case{0755, 0700},
                         Case{0777, 0700}, Case{0701, 0700}}) {
        SCOPED_TRACE(c.before);
        fs::create_directories(directory);
        fs::permissions(directory, fs::perms(0700));
        test::WriteFile((directory / "table.txt").string(), "kept");
        // Set after the file is written, because 0500 would refuse a new file to an ordinary user.
        fs::permissions(directory, fs::perms(c.before));
        const auto result = EnterDataDirectory(data.c_str(), home_.c_str());
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(fs::current_path(), directory);
        EXPECT_EQ(test::ReadFile("table.txt"), "kept");
        EXPECT_EQ(fs::status(directory).permissions(), fs::perms(c.after));
        EXPECT_EQ(result.warning, c.before == c.after
                                      ? ""
                                      : "Bidmoor's data directory \"" + directory.string() +
                                            "\" was open to other users; it is now for you alone");
        // With a usable first value the home directory is left alone.
        EXPECT_FALSE(fs::exists(home_));
        // The process has to leave the directory before it is removed, and the owner needs write
        // permission back, which 0500 lacks, to delete the file in it.
        fs::current_path(start_);
        fs::permissions(directory, fs::perms(0700));
        fs::remove_all(data);
    }
}

TEST_F(EnterDataDirectoryTest, FailureKeepsTheStartDirectoryAndSaysWhy) {
    // A file where the directory or one of its parents should be; refused even to root.
    const fs::path blocked = fs::path(temp_.path()) / "blocked";
    test::WriteFile(blocked.string(), "");
    fs::create_directories(fs::path(temp_.path()) / "data");
    test::WriteFile((fs::path(temp_.path()) / "data/bidmoor").string(), "");
    struct Case {
        const char* name;
        fs::path xdgDataHome;
        const char* expectedStart;
    };
    // In the first case the given path is itself a file, so nothing can be created below it. In
    // the second the parent is fine, but a file already has the name "bidmoor".
    const Case cases[] = {
        {"parent is a file", blocked, "Bidmoor cannot create its data directory \""},
        {"directory is a file", fs::path(temp_.path()) / "data",
         "Bidmoor cannot create its data directory \""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = EnterDataDirectory(c.xdgDataHome.c_str(), home_.c_str());
        EXPECT_EQ(fs::current_path(), start_);
        EXPECT_EQ(result.directory, start_);
        // A backward search from position 0 can match only there, so this tests for a prefix.
        EXPECT_EQ(result.error.rfind(c.expectedStart, 0), 0u) << result.error;
        EXPECT_NE(result.error.find((c.xdgDataHome / "bidmoor").string()), std::string::npos)
            << result.error;
        EXPECT_NE(result.error.find("works in \"" + start_.string() + "\" instead"),
                  std::string::npos)
            << result.error;
    }
}

TEST_F(EnterDataDirectoryTest, NoUsableLocationKeepsTheStartDirectory) {
    // A relative path counts as no location, so this is the same as having neither variable.
    const auto result = EnterDataDirectory("relative", nullptr);
    EXPECT_EQ(fs::current_path(), start_);
    EXPECT_NE(result.error.find("neither XDG_DATA_HOME nor HOME"), std::string::npos)
        << result.error;
}

} // namespace
} // namespace bidmoor
