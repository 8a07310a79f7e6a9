#include "ftp_server_process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace bidmoor::sample {
namespace {

namespace fs = std::filesystem;

// An installed tree: the program in bin/, its script where the build placed it from there.
class FtpServerScriptTest : public ::testing::Test {
protected:
    test::TempDir temp_;
    const fs::path program_ = fs::path(temp_.path()) / "bin/bidmoor-sample-server";
    const fs::path installed_ =
        (program_.parent_path() / BIDMOOR_FTP_SERVER_SCRIPT_INSTALLED).lexically_normal();
};

TEST_F(FtpServerScriptTest, InstalledProgramUsesTheInstalledScript) {
    fs::create_directories(installed_.parent_path());
    test::WriteFile(installed_.string(), "# script\n");
    EXPECT_EQ(FtpServerScriptFor(program_), installed_.string());
}

TEST_F(FtpServerScriptTest, WithoutAnInstalledScriptTheSourceTreeOneIsUsed) {
    EXPECT_EQ(FtpServerScriptFor(program_), BIDMOOR_FTP_SCRIPT);
    // A directory of that name is no script.
    fs::create_directories(installed_);
    EXPECT_EQ(FtpServerScriptFor(program_), BIDMOOR_FTP_SCRIPT);
    EXPECT_EQ(FtpServerScriptFor({}), BIDMOOR_FTP_SCRIPT);
}

TEST_F(FtpServerScriptTest, ProgramInTheBuildTreeUsesTheSourceTreeScript) {
    EXPECT_EQ(FtpServerScript(), BIDMOOR_FTP_SCRIPT);
}

} // namespace
} // namespace bidmoor::sample
