// The desktop program closed in the middle of a load whose pages never finish arriving: it ends
// in order, each task stopped and joined, with status 0 (and, in the sanitizer build, with nothing
// leaked: LeakSanitizer's report would change the status). The program runs as a process of its
// own on the offscreen platform.

#include "marketplace/marketplace_site.h"
#include "sample_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bidmoor {
namespace {

using Clock = std::chrono::steady_clock;

// The desktop program, started with `env` added to this process's environment.
pid_t StartDesktopProgram(const std::vector<std::string>& env, const std::string& directory,
                          const std::string& log) {
    std::vector<std::string> entries(env);
    for (char** e = environ; *e != nullptr; ++e) {
        entries.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = BIDMOOR_GUI;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// The exit status, or -1 when the program did not exit by itself before `deadline` (it is killed
// then) or ended by a signal.
int WaitForExit(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Requested(const sample::SampleServer& server, const std::string& hostAndPath) {
    const auto log = server.RequestLog();
    return std::find(log.begin(), log.end(), hostAndPath) != log.end();
}

// Closed in the middle of a load whose every file and overview page sends part of its body, then
// nothing; and closed once a load has gone through, with the welcome message in front.
TEST(DesktopShutdown, ClosedMidLoadOrLoadedItEndsInOrderWithStatusZero) {
    for (const bool stalled : {true, false}) {
        SCOPED_TRACE(stalled ? "stalled load" : "load gone through");
        sample::SampleOptions options;
        if (stalled) {
            for (const std::string_view path :
                 {kCategoryListUSA, kCategoryListUK, kWholesaleItems, kBannerList}) {
                options.faults.push_back(
                    {"www.vendor.localhost", std::string(path), sample::Fault::Kind::StallBody});
            }
            for (const char* host : {"listings.usa.localhost", "listings.uk.localhost"}) {
                options.faults.push_back({host, "", sample::Fault::Kind::StallBody});
            }
        }
        sample::SampleServer server(options);
        ASSERT_TRUE(server.Start());
        test::TempDir dir;
        ASSERT_TRUE(server.WriteSettings(dir.File("bidmoor.ini")));
        const std::string log = dir.File("program.log");
        const pid_t pid = StartDesktopProgram({"QT_QPA_PLATFORM=offscreen",
                                               "BIDMOOR_SETTINGS=" + dir.File("bidmoor.ini"),
                                               "XDG_RUNTIME_DIR=" + dir.path()},
                                              dir.path(), log);
        ASSERT_GT(pid, 0);

        // The load is under way once every loader's page has been asked for.
        const auto started = Clock::now();
        const std::vector<std::string> pages = {
            "www.vendor.localhost " + std::string(kCategoryListUSA),
            "www.vendor.localhost " + std::string(kCategoryListUK),
            "www.vendor.localhost " + std::string(kWholesaleItems)};
        bool underWay = false;
        while (!underWay && Clock::now() - started < std::chrono::seconds(60)) {
            underWay = std::all_of(pages.begin(), pages.end(), [&](const std::string& page) {
                return Requested(server, page);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(underWay) << test::ReadFile(log);

        // The close: the program's SIGTERM closes its window as the close button does. A generous
        // limit only tells a hang apart (bench/close_mid_load_bench.cpp measures the time).
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        const int status = WaitForExit(pid, Clock::now() + std::chrono::seconds(20));
        EXPECT_EQ(status, 0) << test::ReadFile(log);
        server.Stop();
    }
}

} // namespace
} // namespace bidmoor
