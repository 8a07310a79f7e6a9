// How long the desktop program takes to end once its window is closed (SIGTERM closes it as the
// close button does) in the middle of a load whose pages stall, beside the same close once the
// load has completed (the yardstick). Whole processes on the offscreen platform, the two kinds
// interleaved; medians. Every run must end with status 0.
//
// Own flags: --bidmoor_runs=N (default 11).

#include "bench_support.h"
#include "marketplace/marketplace_site.h"
#include "sample_server.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Each round starts the program twice, first against a sample server that holds pages back and
// then against one that serves them. Run gives every process a fresh directory, server and
// settings file, watches the server's request log to learn when the load is under way, then
// signals the process and polls for its end. The rounds' times are gathered in two lists, and a
// run with a nonzero status only adds to the failure count. The exit status is the verdict, so a
// script can use it as a check.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace sample = bidmoor::sample;

// Rounds, not processes: the default 11 starts 22 programs, one of each kind per round.
int gRuns = 11;

pid_t StartProgram(const std::filesystem::path& dir) {
    // These three go before the inherited environment because getenv returns the first match, so a
    // value already set in the caller's shell does not win.
    std::vector<std::string> entries = {"QT_QPA_PLATFORM=offscreen",
                                        "BIDMOOR_SETTINGS=" + (dir / "bidmoor.ini").string(),
                                        "XDG_RUNTIME_DIR=" + dir.string()};
    for (char** e = environ; *e != nullptr; ++e) {
        entries.emplace_back(*e);
    }
    // Pointers are taken only once entries is complete: growing the vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = BIDMOOR_GUI;
    char* argv[] = {program.data(), nullptr};
    const std::string log = (dir / "program.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // 0 stands for a program that was not started. Run must test for it before signalling, since
    // kill with pid 0 reaches the caller's whole process group.
    return rc == 0 ? pid : 0;
}

// Takes the log once per call and holds when every page is in it, in whatever order. An entry must
// match as a whole, host, space and path.
bool Requested(const sample::SampleServer& server, const std::vector<std::string>& pages) {
    const auto log = server.RequestLog();
    return std::all_of(pages.begin(), pages.end(), [&](const std::string& page) {
        return std::find(log.begin(), log.end(), page) != log.end();
    });
}

// The defaults describe a run that yielded no measurement; main counts their status of -1 as a
// failure.
struct Close {
    double ms = -1; // from the signal to the end; -1: it did not end within 30 s
    int status = -1;
};

// One run: the program loads from a server that stalls (or not), is closed once every loader's
// page has been asked for (and, without stalls, a moment later, when the load has completed).
Close Run(bool stalled) {
    sample::SampleOptions options;
    if (stalled) {
        for (const std::string_view path : {bidmoor::kCategoryListUSA, bidmoor::kCategoryListUK,
                                            bidmoor::kWholesaleItems, bidmoor::kBannerList}) {
            options.faults.push_back(
                {"www.vendor.localhost", std::string(path), sample::Fault::Kind::StallBody});
        }
        for (const char* host : {"listings.usa.localhost", "listings.uk.localhost"}) {
            options.faults.push_back({host, "", sample::Fault::Kind::StallBody});
        }
    }
    sample::SampleServer server(options);
    Close close;
    if (!server.Start()) {
        return close;
    }
    char pattern[] = "/tmp/bidmoor-close-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return close;
    }
    const std::filesystem::path dir = pattern;
    // Written before the program starts, under the same name that StartProgram passes in
    // BIDMOOR_SETTINGS.
    server.WriteSettings((dir / "bidmoor.ini").string());
    const pid_t pid = StartProgram(dir);
    const std::vector<std::string> pages = {
        "www.vendor.localhost " + std::string(bidmoor::kCategoryListUSA),
        "www.vendor.localhost " + std::string(bidmoor::kCategoryListUK),
        "www.vendor.localhost " + std::string(bidmoor::kWholesaleItems)};
    const auto start = Clock::now();
    while (pid > 0 && !Requested(server, pages) &&
           Clock::now() - start < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!stalled) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        const auto signalled = Clock::now();
        int status = 0;
        // Polling without blocking allows the 30 s limit; the 200 microsecond sleep adds about
        // that much to a measured time.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() - signalled > std::chrono::seconds(30)) {
                ::kill(pid, SIGKILL);
                // Reaps the killed process, so that it is gone before its server and directory
                // are.
                waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (status != -1) {
            close.ms = std::chrono::duration<double, std::milli>(Clock::now() - signalled).count();
            // A death by signal is reported as 128 plus its number: ended by SIGTERM (15), the run
            // has status 143 and counts as failed.
            close.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    // Stopped only after the program has ended, so that a stalled page does not end early because
    // its server went away.
    server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return close;
}

// The shared median indexes its middle values and needs at least one; -1 is printed when no run of
// a kind succeeded.
double Median(const std::vector<double>& values) {
    return values.empty() ? -1 : bidmoor::bench::Median(values);
}

} // namespace

int main(int argc, char** argv) {
    bidmoor::bench::TakeIntFlags(argc, argv, {{"--bidmoor_runs=", &gRuns}});
    std::vector<double> stalled;
    std::vector<double> idle;
    int failures = 0;
    for (int i = 0; i < gRuns; ++i) {
        for (const bool stall : {true, false}) {
            const Close close = Run(stall);
            if (close.status != 0) {
                ++failures;
                std::printf("run %d (%s): status %d\n", i + 1, stall ? "stalled" : "loaded",
                            close.status);
                // Keeps a failed run's time, which may be -1, out of the medians.
                continue;
            }
            (stall ? stalled : idle).push_back(close.ms);
        }
    }
    const auto worst = [](const std::vector<double>& v) {
        return v.empty() ? -1 : *std::max_element(v.begin(), v.end());
    };
    std::printf("Close to end of process, %d runs each (ms): mid-load with stalled pages median "
                "%.1f, worst %.1f; once loaded (yardstick) median %.1f, worst %.1f; runs not "
                "ending with status 0: %d\n",
                gRuns, Median(stalled), worst(stalled), Median(idle), worst(idle), failures);
    // Only the stalled closes have a limit, and on the worst, not the median: a single one of 1200
    // ms fails the benchmark even if the others take 40 ms.
    return failures == 0 && worst(stalled) < 1000 ? 0 : 1;
}
