/*
 * Tests the way from an address to a running browser: which addresses pass, how the configured
 * command is cut into arguments, and what a launch leaves behind when it works, fails or is
 * stopped. The launches are real processes. A shell script plays the browser and records its
 * arguments on disk, where the tests read them back, while a message recorder takes what the user
 * would be shown. The launch and the script run beside the test, so results are polled for up to a
 * deadline rather than expected at once.
 */
#include "base/browser_launch.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace bidmoor {
namespace {

using test::ReadFile;
using test::RecordingMessages;
using test::TempDir;
using test::WriteFile;

// A browser command that records every launch in a file of its own, one argument per line.
class RecordingBrowser {
public:
    // $$ is the shell's process id, so launches running at the same time write to different files.
    // The arguments are collected under a .part name and renamed when complete; the rename within
    // one directory is a single step, so a reader never finds half a record. printf '%s\n' writes
    // an argument as it is, where a percent sign or backslash in the format itself would be
    // interpreted.
    RecordingBrowser() {
        script_ = dir_.File("browser.sh");
        WriteFile(script_, "#!/bin/sh\n"
                           "out=\"" +
                               dir_.path() +
                               "/launch.$$\"\n"
                               "for arg in \"$@\"; do printf '%s\\n' \"$arg\" >> \"$out.part\"; "
                               "done\n"
                               "mv \"$out.part\" \"$out\"\n");
        ::chmod(script_.c_str(), 0755);
    }
    // The path is used as a browser command, which is split on blanks, so the temporary
    // directory's path must not contain any.
    const std::string& command() const { return script_; }

    // The recorded launches, sorted, once there are `count` of them (or what there is after a
    // generous wait, so that a missing launch fails the test instead of hanging it).
    std::vector<std::string> Launches(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<std::string> launches;
        while (true) {
            // Each round lists the directory afresh; without the clear, launches seen in an
            // earlier round would be counted again.
            launches.clear();
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("launch.") && !name.ends_with(".part")) {
                    launches.push_back(ReadFile(entry.path().string()));
                }
            }
            // The check comes after the listing, so the directory is read at least once. Surplus
            // launches already there are returned too, and make the caller's comparison fail.
            if (launches.size() >= count || std::chrono::steady_clock::now() > deadline) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Directory order is unspecified and the file names depend on process ids, so sorting by
        // content gives callers a fixed order to compare with.
        std::sort(launches.begin(), launches.end());
        return launches;
    }

private:
    TempDir dir_;
    std::string script_;
};

TEST(BrowserAddress, OnlyHttpAndHttpsAreOpened) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://www.vendor.localhost", true},
        {"https://signin.usa.localhost/ws/eBayISAPI.dll?SignIn", true},
        {"HTTP://listings.usa.localhost/", true},
        {"hTTpS://cgi.uk.localhost/", true},
        {"http://", true},
        {"file:///etc/passwd", false},
        {"FILE:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://backup.vendor.localhost/banner.gif", false},
        {"mailto:support@vendor.localhost", false},
        {"", false},
        {"http:/listings.usa.localhost", false},
        {"httpx://listings.usa.localhost", false},
        {" http://listings.usa.localhost", false},
        {"--new-window http://x.localhost", false},
        {"listings.usa.localhost", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBrowsableAddress(c.address), c.opened) << c.address;
    }
}

// Runs of spaces and tabs count as one separator, and those at the ends give no empty arguments: "
// browser \t -a   -b  " becomes three words, with the address as the fourth. The address is added
// after the splitting, so its own blank doesn't cut it. A command without words falls back to the
// default.
TEST(BrowserAddress, CommandIsSplitOnBlanksAndTheAddressIsTheLastArgument) {
    const std::string address = "http://search.usa.localhost/red shoes&x=1";
    const struct {
        const char* command;
        std::vector<std::string> args;
    } cases[] = {
        {"xdg-open", {"xdg-open", address}},
        {"", {"xdg-open", address}},
        {"   ", {"xdg-open", address}},
        {"firefox --new-window", {"firefox", "--new-window", address}},
        {"  browser \t -a   -b  ", {"browser", "-a", "-b", address}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrowserArguments(c.command, address), c.args) << '"' << c.command << '"';
    }
    EXPECT_EQ(Settings::Defaults().browserCommand, kDefaultBrowserCommand);
}

// The third address is full of characters a shell would act on. Getting it back byte for byte
// shows that no shell reads it on the way; one that did would expand $HOME or split at the
// semicolon.
TEST(OpenInBrowser, AddressIsHandedOnUnchangedAsOneArgument) {
    const char* addresses[] = {
        "http://search.usa.localhost/red shoes & boots_W0QQsosortpropertyZ1",
        "HTTPS://cgi.uk.localhost/ws/eBayISAPI.dll?ViewItem&item=4512&rd=1",
        "http://www.vendor.localhost/a  b/'quoted' \"double\" $HOME;ls|cat`id`",
    };
    for (const char* address : addresses) {
        // A new recorder for each address, so that Launches(1) can't be satisfied by the launch of
        // the round before.
        RecordingBrowser browser;
        RecordingMessages messages;
        auto thread = OpenInBrowser(address, browser.command(), messages);
        ASSERT_NE(thread, nullptr) << address;
        thread->Wait();
        EXPECT_GT(thread->BrowserPid(), 0);
        EXPECT_EQ(browser.Launches(1), std::vector<std::string>{std::string(address) + "\n"});
        EXPECT_TRUE(messages.shown().empty());
    }
}

// One launch is one record, so the three arguments appear as three lines of a single string. This
// also covers the overload that takes the command from the settings.
TEST(OpenInBrowser, FixedArgumentsOfTheCommandComeFirst) {
    RecordingBrowser browser;
    RecordingMessages messages;
    Settings settings = Settings::Defaults();
    settings.browserCommand = browser.command() + "  --new-window -x";
    auto thread = OpenInBrowser("http://listings.uk.localhost/", settings, messages);
    ASSERT_NE(thread, nullptr);
    thread->Wait();
    EXPECT_EQ(browser.Launches(1),
              std::vector<std::string>{"--new-window\n-x\nhttp://listings.uk.localhost/\n"});
}

TEST(OpenInBrowser, TwoCallsGiveTwoLaunches) {
    RecordingBrowser browser;
    RecordingMessages messages;
    auto first = OpenInBrowser("http://cgi.usa.localhost/1", browser.command(), messages);
    auto second = OpenInBrowser("http://cgi.usa.localhost/2", browser.command(), messages);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The latest launch replaces the earlier one here, but both threads stay usable through the
    // pointers their callers hold.
    EXPECT_EQ(LatestBrowserThread(), second);
    first->Wait();
    second->Wait();
    EXPECT_EQ(browser.Launches(2), (std::vector<std::string>{"http://cgi.usa.localhost/1\n",
                                                             "http://cgi.usa.localhost/2\n"}));
}

TEST(OpenInBrowser, OtherSchemesOpenNothing) {
    RecordingBrowser browser;
    RecordingMessages messages;
    for (const char* address : {"file:///etc/passwd", "javascript:alert(document.cookie)",
                                "ftp://backup.vendor.localhost/x.gif", ""}) {
        // A refused address gives a null pointer, so callers must check before they wait on the
        // result. It is refused silently: the message list is still empty at the end.
        EXPECT_EQ(OpenInBrowser(address, browser.command(), messages), nullptr) << address;
    }
    // A thread given such an address directly does not start the browser either.
    BrowserLaunch direct;
    direct.SetAddress("file:///etc/passwd");
    direct.SetCommand(browser.command());
    direct.SetMessages(&messages);
    direct.RunHere();
    EXPECT_EQ(direct.BrowserPid(), 0);

    // The one allowed launch is the only one recorded.
    auto allowed = OpenInBrowser("http://www.vendor.localhost", browser.command(), messages);
    ASSERT_NE(allowed, nullptr);
    allowed->Wait();
    // Asking for zero launches would return at the first look, too early to notice a wrong one.
    // Waiting for the allowed launch shows that the recorder works and gives a stray record time
    // to turn up beside it.
    EXPECT_EQ(browser.Launches(1), std::vector<std::string>{"http://www.vendor.localhost\n"});
    EXPECT_TRUE(messages.shown().empty());
}

// The two reasons are the system's texts for ENOENT and EACCES. The message shows the command as
// it was split, not as it was typed: "  bidmoor-no-such-browser   -x " is shown with single blanks
// and none at the ends.
TEST(OpenInBrowser, BrowserThatCannotBeStartedShowsTheMessageWithCauseAndRemedy) {
    TempDir dir;
    const std::string missing = dir.File("no-such-browser");
    const std::string notExecutable = dir.File("browser.txt");
    WriteFile(notExecutable, "#!/bin/sh\n");
    const struct {
        std::string command;
        std::string shown;
        const char* reason;
    } cases[] = {
        {missing, missing, "No such file or directory"},
        {notExecutable, notExecutable, "Permission denied"},
        {"  bidmoor-no-such-browser   -x ", "bidmoor-no-such-browser -x",
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        RecordingMessages messages;
        auto thread = OpenInBrowser("http://www.vendor.localhost", c.command, messages);
        ASSERT_NE(thread, nullptr) << c.command;
        // The failure is reported from the launch, so the messages are complete only after this
        // wait.
        thread->Wait();
        EXPECT_EQ(thread->BrowserPid(), 0) << c.command;
        const auto shown = messages.shown();
        ASSERT_EQ(shown.size(), 1u) << c.command;
        EXPECT_EQ(shown[0].text, "Failed to get IWebBrowser2 interface. HRESULT\n"
                                 "The browser command \"" +
                                     c.shown + "\" could not be started: " + c.reason +
                                     ".\nSet [browser] command in the settings file.");
        EXPECT_EQ(shown[0].title, "");
        EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
        EXPECT_FALSE(shown[0].systemModal);
    }
}

// The user is told the command that was really tried, which for an empty setting is the default,
// not an empty pair of quotes.
TEST(BrowserFailedMessage, AnEmptyCommandNamesTheDefault) {
    EXPECT_EQ(BrowserFailedMessage("", ENOENT),
              "Failed to get IWebBrowser2 interface. HRESULT\nThe browser command \"xdg-open\" "
              "could not be started: No such file or directory.\nSet [browser] command in the "
              "settings file.");
}

TEST(OpenInBrowser, EndedBrowserLeavesNoZombie) {
    RecordingBrowser browser;
    RecordingMessages messages;
    auto thread = OpenInBrowser("http://www.vendor.localhost", browser.command(), messages);
    ASSERT_NE(thread, nullptr);
    thread->Wait();
    const pid_t pid = thread->BrowserPid();
    // Beyond showing that the start worked, this protects the calls below: kill() with pid 0
    // addresses the test's own process group.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(browser.Launches(1).size(), 1u);
    // A zombie still answers signal 0; a reaped process is gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Signal 0 delivers nothing and only asks whether the process exists. The script may have
    // written its record without being collected yet, hence the loop.
    while (::kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    // ESRCH means no such process; EPERM would also give -1, but for a process that exists.
    EXPECT_EQ(errno, ESRCH);
}

TEST(OpenInBrowser, ABrowserStillOpenIsLeftRunningWhenTheLaunchesStop) {
    TempDir dir;
    const std::string script = dir.File("lasting.sh");
    // exec puts sleep in the shell's place under the same process id, so the SIGKILL at the end
    // hits sleep itself and leaves no child of the shell behind.
    WriteFile(script, "#!/bin/sh\nexec sleep 30\n");
    ::chmod(script.c_str(), 0755);
    RecordingMessages messages;
    auto launch = OpenInBrowser("http://www.vendor.localhost", script, messages);
    ASSERT_NE(launch, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Wait() would be wrong here, since the launch goes on for as long as the browser is open. The
    // id is 0 until the browser has started, so it is polled instead.
    while (launch->BrowserPid() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const pid_t pid = launch->BrowserPid();
    ASSERT_GT(pid, 0);
    // The launch looks now and then whether the browser has ended; nothing waits for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(launch->Finished());
    // When this returns the launch has already finished, which is why the next line checks without
    // waiting. The browser remains a child of this process, and the test has to end and collect it
    // itself.
    StopBrowserLaunches();
    EXPECT_TRUE(launch->Finished());
    EXPECT_EQ(::kill(pid, 0), 0); // still the user's
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_TRUE(messages.shown().empty());
}

} // namespace
} // namespace bidmoor
