/*
 * Runs FtpDownload against a local FTP server process and checks both outcomes: on success the
 * local file holds exactly the remote bytes, on failure it keeps its old content and no extra file
 * lies beside it. The fixture gives each test its own directory tree and server. A second,
 * parameterized group replaces the server with a listener that counts connections, to show that
 * bad names and hosts are turned down before the network is used. One further test covers starting
 * and stopping the server process itself.
 */
#include "net/ftp_download.h"

#include "ftp_server_process.h"
#include "support/raw_http_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace bidmoor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "banners";
constexpr const char* kPassword = "s3cret-Pass";

using test::ReadFile;
using test::WriteFile;

// Each round is 256 + 4 = 260 bytes, so 40 rounds make 10400. The NUL byte would expose code that
// treats the data as a C string, and the mixed line ends would be changed by a transfer in text
// mode.
std::string AllByteValues(int rounds) {
    std::string bytes;
    for (int r = 0; r < rounds; ++r) {
        for (int b = 0; b < 256; ++b) {
            bytes.push_back(static_cast<char>(b));
        }
        bytes += "\r\n\n\r";
    }
    return bytes;
}

class FtpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path();
        fs::create_directories(root_ / "remote" / "sub");
        fs::create_directories(root_ / "local");
        WriteFile((root_ / "remote" / "banner.gif").string(), AllByteValues(40));
        WriteFile((root_ / "remote" / "sub" / "other banner.gif").string(), "GIF89a second");
        // Lies beside the served "remote" folder, so "../secret.txt" names a file that exists. A
        // failed download then cannot be put down to a missing file.
        WriteFile((root_ / "secret.txt").string(), "outside the account");
        server_ = std::make_unique<sample::FtpServerProcess>(kUser, kPassword,
                                                             (root_ / "remote").string());
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(server_->Start());
        ASSERT_GT(server_->Port(), 0);
    }
    // Ends the server before dir_, whose folder it serves, is destroyed.
    void TearDown() override { server_.reset(); }

    // Reads the port at each call, so it is usable only once SetUp has started the server.
    FtpAccount Account(std::string password = kPassword) const {
        return {"127.0.0.1:" + std::to_string(server_->Port()), kUser, std::move(password)};
    }
    std::string Local() const { return (root_ / "local" / "BidmoorBanner.gif").string(); }
    // Counts all entries in the folder, so a partial download left under another name is noticed
    // as well.
    std::size_t LocalFiles() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(root_ / "local"), fs::directory_iterator()));
    }

    test::TempDir dir_;
    fs::path root_;
    std::unique_ptr<sample::FtpServerProcess> server_;
};

TEST_F(FtpDownloadTest, DownloadsBinaryBytesAndOverwrites) {
    WriteFile(Local(), "previous picture, longer than the next one will be........");
    const FtpResult first = FtpDownload(Account(), "banner.gif", Local());
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(ReadFile(Local()), AllByteValues(40));

    // This file has 13 bytes and follows one of 10400, so remains of the longer content would
    // show. Its name also covers a subfolder and a blank.
    const FtpResult second = FtpDownload(Account(), "sub/other banner.gif", Local());
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(ReadFile(Local()), "GIF89a second");
    EXPECT_EQ(LocalFiles(), 1u);
}

TEST_F(FtpDownloadTest, FailuresLeaveTheLocalFileAlone) {
    const std::string previous = "the picture shown now";
    struct Case {
        const char* name;
        FtpAccount account;
        std::string remote;
    };
    // Sent as it stands, the "control byte" name would put a second command, DELE, on the control
    // connection.
    const std::vector<Case> cases = {
        {"wrong password", Account("wrong"), "banner.gif"},
        {"missing remote file", Account(), "nothing-here.gif"},
        {"parent directory", Account(), "../secret.txt"},
        {"parent inside", Account(), "sub/../../secret.txt"},
        {"absolute", Account(), "/etc/passwd"},
        {"empty", Account(), ""},
        {"control byte", Account(), "banner.gif\r\nDELE banner.gif"},
        {"closed port",
         FtpAccount{"127.0.0.1:" + std::to_string(test::ClosedPort()), kUser, kPassword},
         "banner.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so damage done by one case cannot carry over into the next.
        WriteFile(Local(), previous);
        const FtpResult result = FtpDownload(c.account, c.remote, Local());
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        // The message must not give away the account's password.
        EXPECT_EQ(result.error.find(kPassword), std::string::npos);
        EXPECT_EQ(ReadFile(Local()), previous);
        EXPECT_EQ(LocalFiles(), 1u);
    }
    // Shows that banner.gif was not deleted and that the server still answers after the failed
    // attempts.
    EXPECT_TRUE(FtpDownload(Account(), "banner.gif", Local()).ok);
}

TEST_F(FtpDownloadTest, PictureLargerThanThePageLimitFails) {
    // The limit of 1 MB is 1 << 20 = 1048576 bytes. This file is one byte over it, and "fits.gif"
    // below is exactly at it and must pass.
    WriteFile((root_ / "remote" / "huge.gif").string(), std::string((1 << 20) + 1, 'g'));
    WriteFile(Local(), "the picture shown now");
    NetworkSettings network{2, 2};
    network.maxPageMb = 1;
    const FtpResult result = FtpDownload(Account(), "huge.gif", Local(), network);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Larger than 1 MB ([network] max_page_mb)");
    EXPECT_EQ(ReadFile(Local()), "the picture shown now");
    EXPECT_EQ(LocalFiles(), 1u);

    WriteFile((root_ / "remote" / "fits.gif").string(), std::string(1 << 20, 'g'));
    EXPECT_TRUE(FtpDownload(Account(), "fits.gif", Local(), network).ok);
}

TEST(FtpServerProcess, StopsAndReportsNoPort) {
    const test::TempDir temp;
    const fs::path dir = temp.path();
    sample::FtpServerProcess server("u", "p", dir.string());
    ASSERT_TRUE(server.Start());
    // Kept before Stop(), after which Port() gives 0; the download below needs the old number to
    // find nobody listening there.
    const int port = server.Port();
    EXPECT_GT(port, 0);
    server.Stop();
    EXPECT_EQ(server.Port(), 0);
    EXPECT_FALSE(FtpDownload({"127.0.0.1:" + std::to_string(port), "u", "p"}, "x",
                             (dir / "bidmoor_never_written").string(), {2, 2})
                     .ok);
    EXPECT_FALSE(fs::exists(dir / "bidmoor_never_written"));
}

// Names and hosts from a remote list are refused before any connection is made: a listener that
// counts its connections stands in for the FTP server.
struct RefusedCase {
    const char* name;
    std::string host; // "PORT" stands for the listener's port
    // A std::string and not a C string, because the NulByte case carries a NUL. Its length of 11
    // is 6 + 1 + 4; without it the name would end at "banner" and be an ordinary one.
    std::string remote;
    const char* error;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class FtpRefusal : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FtpRefusal, IsRefusedWithoutConnecting) {
    const RefusedCase& c = GetParam();
    // The reply does not matter, since the listener is there for its port and its count.
    test::RawHttpServer listener([](const std::string&) { return test::RawReply{}; });
    std::string host = c.host;
    // The port is known only once the listener runs, so it is filled in here. The empty host has
    // no placeholder and stays empty.
    if (const auto at = host.find("PORT"); at != std::string::npos) {
        host.replace(at, 4, std::to_string(listener.Port()));
    }
    const test::TempDir dir;
    const std::string local = dir.File("BidmoorBanner.gif");
    WriteFile(local, "the picture shown now");

    const FtpResult result =
        FtpDownload({host, kUser, kPassword}, c.remote, local, NetworkSettings{1, 1});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    // The error text alone could also come after a connection; the count of 0 shows that the
    // refusal came first.
    EXPECT_EQ(listener.Connections(), 0);
    EXPECT_EQ(ReadFile(local), "the picture shown now");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// Shared by the cases with a bad remote name, so that the name is the only reason for the refusal.
const std::string kGoodHost = "127.0.0.1:PORT";

INSTANTIATE_TEST_SUITE_P(
    FtpDownload, FtpRefusal,
    ::testing::Values(
        RefusedCase{"ParentDirectory", kGoodHost, "../secret.txt", kRefusedRemoteName},
        RefusedCase{"ParentInside", kGoodHost, "sub/../../secret.txt", kRefusedRemoteName},
        RefusedCase{"ParentAtTheEnd", kGoodHost, "sub/..", kRefusedRemoteName},
        RefusedCase{"Absolute", kGoodHost, "/etc/passwd", kRefusedRemoteName},
        RefusedCase{"Empty", kGoodHost, "", kRefusedRemoteName},
        RefusedCase{"CommandAfterALineEnd", kGoodHost, "banner.gif\r\nDELE banner.gif",
                    kRefusedRemoteName},
        RefusedCase{"NulByte", kGoodHost, std::string("banner\0.gif", 11), kRefusedRemoteName},
        RefusedCase{"DeleteByte", kGoodHost, "banner\x7F.gif", kRefusedRemoteName},
        RefusedCase{"UserInTheHost", "someone@127.0.0.1:PORT", "banner.gif", kInvalidFtpHost},
        RefusedCase{"PathInTheHost", "127.0.0.1:PORT/sub", "banner.gif", kInvalidFtpHost},
        RefusedCase{"BlankInTheHost", "127.0.0.1 :PORT", "banner.gif", kInvalidFtpHost},
        RefusedCase{"LineEndInTheHost", "127.0.0.1:PORT\r\n", "banner.gif", kInvalidFtpHost},
        RefusedCase{"EmptyHost", "", "banner.gif", kInvalidFtpHost}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
