/*
 * Covers what happens around the program's start and end: choosing a vendor address that answers,
 * keeping a second copy from running, and removing files at shutdown. The address tests give
 * SettleVendorBaseUrl a web site and a fallback, then check the address it returns or the one
 * message it shows. The lock tests use a temporary directory of their own, and one of them kills a
 * child process to see that the lock goes with it.
 */
#include "app/single_instance.h"
#include "app/startup.h"
#include "sample_server.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

namespace bidmoor {
namespace {

using test::ClosedPort;
using test::RecordingMessages;
using test::TempDir;

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()); }
    std::string Vendor(const std::string& host, const std::string& path = "") const {
        return "http://" + host + ":" + std::to_string(server_.Port()) + path;
    }
    // Stands for an address where nothing listens. Each call asks for a port again, so a test that
    // needs the same address twice must keep the string.
    std::string Dead() const { return "http://127.0.0.1:" + std::to_string(ClosedPort()); }
    // Starts from the defaults and replaces only the two addresses and the network limits, so no
    // settings file is needed.
    Settings Addresses(const std::string& webSite, const std::string& fallback) const {
        Settings settings = Settings::Defaults();
        settings.vendor.webSite = webSite;
        settings.vendor.fallback = fallback;
        settings.network = {2, 2};
        return settings;
    }

    sample::SampleServer server_{sample::SampleOptions{}};
};

TEST_F(ProbeTest, SettlesOnTheFirstAddressThatAnswers) {
    struct Case {
        std::string webSite;
        std::string fallback;
        std::string expected;
    };
    // The cases are the web site answering, only the fallback answering, and the web site
    // answering with an error page while the fallback is dead.
    const Case cases[] = {
        {Vendor("www.vendor.localhost"), Vendor("backup.vendor.localhost"),
         Vendor("www.vendor.localhost")},
        {Dead(), Vendor("backup.vendor.localhost"), Vendor("backup.vendor.localhost")},
        // An error status is still an answer.
        {Vendor("www.vendor.localhost", "/no-such-page"), Dead(),
         Vendor("www.vendor.localhost", "/no-such-page")},
    };
    for (const auto& c : cases) {
        RecordingMessages messages;
        EXPECT_EQ(SettleVendorBaseUrl(Addresses(c.webSite, c.fallback), messages), c.expected);
        // Falling back to the second address is not reported to the user.
        EXPECT_TRUE(messages.shown().empty());
    }
}

TEST_F(ProbeTest, NeitherAnswersShowsTheErrorOnceWithWhatWasTried) {
    RecordingMessages messages;
    const std::string dead = Dead();
    // The two addresses fail in different ways: the first at connecting, the second at name
    // lookup, since names under .invalid never resolve.
    Settings settings = Addresses(dead, "http://no-such-host.invalid");
    settings.sourceFile = "/home/seller/.config/bidmoor/bidmoor.ini";
    EXPECT_EQ(SettleVendorBaseUrl(settings, messages), std::nullopt);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Error - There is either no internet connection or the Bidmoor server is "
              "temporarily down (Please wait and try again later).\n\n"
              "Addresses tried: " +
                  dead +
                  ", then http://no-such-host.invalid\n"
                  "Settings file: /home/seller/.config/bidmoor/bidmoor.ini");

    // With no file name the text must say that built-in defaults were used. The messages pile up
    // in the same recorder, so this one is at index 1.
    settings.sourceFile.clear();
    EXPECT_EQ(SettleVendorBaseUrl(settings, messages), std::nullopt);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(messages.shown()[1].text.ends_with("\nSettings file: none (built-in defaults)"));
}

TEST(Probe, HostsThatDoNotAnswerGiveTheMessageWithinTheProbeLimits) {
    const test::UnansweredPort first;
    const test::UnansweredPort second;
    // The settings' own limits are the defaults: 30 s to connect to each address.
    Settings settings = Settings::Defaults();
    settings.vendor.webSite = first.Url();
    settings.vendor.fallback = second.Url();
    RecordingMessages messages;
    // Runs on its own thread so that the wait can be bounded. The future must stay declared after
    // settings and messages: its destructor waits for the probe, which uses both by reference.
    auto probe =
        std::async(std::launch::async, [&] { return SettleVendorBaseUrl(settings, messages); });
    // Generous beside the probe's 5 s per address; only keeps a probe without limits (a minute
    // here) from holding the suite.
    ASSERT_EQ(probe.wait_for(std::chrono::seconds(25)), std::future_status::ready);
    EXPECT_EQ(probe.get(), std::nullopt);
    ASSERT_EQ(messages.shown().size(), 1u);
    // The text must name this test's settings, so it is compared with the one built from the same
    // object.
    EXPECT_EQ(messages.shown()[0].text, ServerDownText(settings));
    EXPECT_TRUE(messages.shown()[0].text.starts_with(kServerDownMessage));
}

TEST(SingleInstanceLock, SecondCopyIsRefusedUntilTheFirstEnds) {
    TempDir dir;
    SingleInstanceLock first(kSingleInstanceName, dir.path());
    ASSERT_TRUE(first.Acquire());
    {
        // Same name and directory as the first, which still holds the lock.
        SingleInstanceLock second(kSingleInstanceName, dir.path());
        EXPECT_FALSE(second.Acquire());
    }
    // Released explicitly, because first stays in scope until the test ends.
    first.Release();
    SingleInstanceLock third(kSingleInstanceName, dir.path());
    EXPECT_TRUE(third.Acquire());
}

TEST(SingleInstanceLock, CopyKilledWithSigkillLeavesNoLockBehind) {
    TempDir dir;
    // The child reports through this pipe once it has tried the lock. Without that the parent
    // could ask first and take the lock itself.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Created after the fork, so the lock belongs to the child alone.
        SingleInstanceLock lock(kSingleInstanceName, dir.path());
        const char held = lock.Acquire() ? '1' : '0';
        (void)::write(ready[1], &held, 1);
        ::pause();
        ::_exit(0);
    }
    char held = 0;
    // Blocks until the child's byte arrives; '1' means that it holds the lock.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, '1');
    SingleInstanceLock whileAlive(kSingleInstanceName, dir.path());
    EXPECT_FALSE(whileAlive.Acquire());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL cannot be caught, so no destructor ran in the child. The waitpid before this
    // matters: until the child has ended, the lock could still count as held.
    SingleInstanceLock afterDeath(kSingleInstanceName, dir.path());
    EXPECT_TRUE(afterDeath.Acquire());
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(Shutdown, RemovesTheTwoFilesAndLeavesTheBanner) {
    TempDir dir;
    // The third name differs from the second only in its ending, so a removal by loose name match
    // would be caught.
    for (const char* name : {"HotItemList.txt", "BidmoorBanners.txt", "BidmoorBanner.gif"}) {
        test::WriteFile(dir.File(name), "x");
    }
    RemoveShutdownFiles(dir.path());
    EXPECT_FALSE(test::FileExists(dir.File("HotItemList.txt")));
    EXPECT_FALSE(test::FileExists(dir.File("BidmoorBanners.txt")));
    EXPECT_TRUE(test::FileExists(dir.File("BidmoorBanner.gif")));
    RemoveShutdownFiles(dir.path()); // missing files are ignored
}

} // namespace
} // namespace bidmoor
