/*
 * Checks which settings file FindSettingsFile picks and what it warns about when it passes one
 * over. The candidates are the file named by BIDMOOR_SETTINGS, bidmoor.ini in the working
 * directory and the one under HOME, in that order. The fixture lays out all three in a temporary
 * directory, and a single test walks through a table of cases. For each case it rebuilds the
 * layout, changes one mode or owner or removes a file, and compares the path found and the exact
 * warning text.
 */
#include "marketplace/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace bidmoor {
namespace {

namespace fs = std::filesystem;

// The three candidates, each present and safe unless a case changes it; the process works in
// `work` for the case and goes back after.
class FindSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be read before the directory changes below, or TearDown would have no way back.
        saved_ = fs::current_path();
        fs::create_directories(work_);
        fs::create_directories(fs::path(home_) / ".config/bidmoor");
        fs::current_path(work_);
        // Reads the path back from the system, which resolves symbolic links, so the paths the
        // test expects match what the process sees as its working directory.
        work_ = fs::current_path().string();
        for (const std::string& file : {env_, WorkFile(), home_ + "/.config/bidmoor/bidmoor.ini"}) {
            test::WriteFile(file, "[vendor]\n");
            ::chmod(file.c_str(), 0600);
        }
        ::chmod(work_.c_str(), 0700);
    }
    void TearDown() override { fs::current_path(saved_); }
    std::string WorkFile() const { return work_ + "/bidmoor.ini"; }
    std::string HomeFile() const { return home_ + "/.config/bidmoor/bidmoor.ini"; }

    test::TempDir temp_;
    // Members are initialised in the order declared: the paths need temp_, and homeEnv_ needs
    // home_. HOME then points into the temporary directory, so the user's real settings stay out
    // of the test.
    const std::string env_ = temp_.File("env.ini");
    std::string work_ = temp_.File("work");
    const std::string home_ = temp_.File("home");
    test::ScopedEnv homeEnv_{"HOME", home_.c_str()};

private:
    fs::path saved_;
};

TEST_F(FindSettingsFileTest, SkipsAFileAnotherUserCouldHaveWritten) {
    // The values index `names` in the loop below, so the two orders must agree; None picks the
    // empty string.
    enum Which { Env, Work, Home, None };
    struct Case {
        const char* name;
        bool variable;                 // BIDMOOR_SETTINGS set
        std::function<bool()> prepare; // false: only the superuser can set it up
        Which expected;
        std::string warning; // empty: none
    };
    // Returns a function instead of changing the mode at once, because the table is built before
    // the loop rebuilds the files.
    const auto mode = [](const std::string& path, mode_t m) {
        return [path, m] { return ::chmod(path.c_str(), m) == 0; };
    };
    const auto skipped = [](const std::string& file, const std::string& why) {
        return "bidmoor: settings file " + file + ": skipped, " + why + "\n";
    };
    const std::string othersWrite = "other users can write to it";
    const std::string another = "it belongs to another user";
    // Whoever can write to a directory can replace the files in it whatever their own modes are,
    // so the directory is checked too and the warning names it.
    const std::string workDir = "its directory \"" + work_ + "\": ";
    // Write permission decides, not read: 0644 passes, while 0620 has the group's write bit and
    // 0602 everyone else's. A skipped file hands over to the next candidate, from the variable to
    // the working directory and then to HOME. The sticky bit in 01777 does not excuse a shared
    // directory. A missing variable file is still returned, without a warning.
    const Case cases[] = {
        {"safe variable file", true, [] { return true; }, Env, ""},
        {"readable by all is fine", true, mode(env_, 0644), Env, ""},
        {"variable file group-writable", true, mode(env_, 0620), Work, skipped(env_, othersWrite)},
        {"variable file world-writable", true, mode(env_, 0602), Work, skipped(env_, othersWrite)},
        {"variable file of another user", true, [&] { return test::GiveToAnotherUser(env_); }, Work,
         skipped(env_, another)},
        {"missing variable file is left to Load", true, [&] { return ::unlink(env_.c_str()) == 0; },
         Env, ""},
        {"safe working file", false, [] { return true; }, Work, ""},
        {"working file in a readable directory", false, mode(work_, 0755), Work, ""},
        {"working file world-writable", false, mode(WorkFile(), 0666), Home,
         skipped(WorkFile(), othersWrite)},
        {"working file of another user", false, [&] { return test::GiveToAnotherUser(WorkFile()); },
         Home, skipped(WorkFile(), another)},
        {"working directory world-writable", false, mode(work_, 0777), Home,
         skipped(WorkFile(), workDir + othersWrite)},
        {"working directory shared like /tmp", false, mode(work_, 01777), Home,
         skipped(WorkFile(), workDir + othersWrite)},
        {"working directory group-writable", false, mode(work_, 0770), Home,
         skipped(WorkFile(), workDir + othersWrite)},
        {"working directory of another user", false, [&] { return test::GiveToAnotherUser(work_); },
         Home, skipped(WorkFile(), workDir + another)},
        {"home file group-writable", false,
         [&] { return ::unlink(WorkFile().c_str()) == 0 && mode(HomeFile(), 0660)(); }, None,
         skipped(HomeFile(), othersWrite)},
        {"safe home file", false, [&] { return ::unlink(WorkFile().c_str()) == 0; }, Home, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process must leave the working directory before it is deleted. env.ini lies outside
        // the two removed directories; SetUp writes it again and sets its mode back to 0600.
        TearDown();
        fs::remove_all(temp_.path() + "/work");
        fs::remove_all(home_);
        SetUp();
        const test::ScopedEnv variable("BIDMOOR_SETTINGS", c.variable ? env_.c_str() : nullptr);
        if (!c.prepare()) {
            // Only the superuser can hand a file to another user.
            EXPECT_NE(::geteuid(), 0u) << "cannot set up";
            continue;
        }
        std::ostringstream warnings;
        const auto found = FindSettingsFile(warnings);
        const std::string names[] = {env_, WorkFile(), HomeFile(), ""};
        // No file found becomes the empty string, the entry that None selects.
        EXPECT_EQ(found.value_or(""), names[c.expected]);
        EXPECT_EQ(warnings.str(), c.warning);
    }
}

} // namespace
} // namespace bidmoor
