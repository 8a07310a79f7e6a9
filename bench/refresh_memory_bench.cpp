// The desktop program's resident memory over refreshes on a large sample marketplace, offscreen:
// the start-up load, then five refreshes in the same window, each to its seventh finished task
// and until its tasks and background releases have ended. The figure is the resident memory
// (from /proc/self/statm) after each, beside the one after the start-up load.
//
// The sample marketplace runs in a process of its own, forked before any thread starts, so that
// its pages are not counted.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_size=N       size of the sample marketplace (default 125: ~82,000 categories)
//   --bidmoor_refreshes=N  refreshes after the start-up load (default 5)

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/background_release.h"
#include "base/messages.h"
#include "bench_support.h"
#include "keywords/gui/category_tree.h"
#include "marketplace/settings.h"
#include "sample_server.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bidmoor::MainApp;
using bidmoor::MainDialog;

int gSize = 125;
int gRefreshes = 5;
int gPort = 0;
std::filesystem::path gWork;

class AnsweringMessages final : public bidmoor::Messages {
public:
    bidmoor::MessageAnswer Show(const bidmoor::Message&) override {
        return bidmoor::MessageAnswer::Ok;
    }
};

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The load after `previous` has completed, its tasks have ended and what they let go is freed.
bool Settle(MainDialog& dialog, bidmoor::LoadTicket previous) {
    auto& services = dialog.Services();
    const auto& protocol = services.Protocol();
    const bool loaded = RunUntil(
        [&] {
            const bidmoor::LoadTicket load = protocol.CurrentLoad();
            return load > previous && protocol.LoadComplete(load) && services.WorkersFinished();
        },
        std::chrono::seconds(600));
    services.ReleaseFinishedWorkers();
    bidmoor::WaitForBackgroundReleases();
    // The views' own deferred work (the tree's rebuild, deferred deletes) runs too.
    RunUntil([] { return false; }, std::chrono::seconds(0));
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return loaded;
}

void BM_RefreshMemory(benchmark::State& state) {
    bidmoor::Settings settings = bidmoor::Settings::Load((gWork / "sample.ini").string());
    AnsweringMessages messages;
    MainApp app(settings, messages, (gWork / "lock").string());
    for (auto _ : state) {
        auto dialog = std::make_unique<MainDialog>(app);
        dialog->show();
        if (!Settle(*dialog, 0)) {
            state.SkipWithError("the start-up load did not complete");
            return;
        }
        const double first = ResidentMb();
        state.counters["rss_load_mb"] = first;
        std::printf("RSS after the start-up load: %.1f MB (%zu USA tree items)\n", first,
                    dialog->Tree(bidmoor::SiteId::USA)->Data().ItemCount());
        double worst = first;
        for (int i = 1; i <= gRefreshes; ++i) {
            const bidmoor::LoadTicket previous = dialog->Services().Protocol().CurrentLoad();
            dialog->Refresh();
            if (!Settle(*dialog, previous)) {
                state.SkipWithError("a refresh did not complete");
                return;
            }
            const double rss = ResidentMb();
            worst = std::max(worst, rss);
            state.counters["rss_refresh_" + std::to_string(i) + "_mb"] = rss;
            std::printf("RSS after refresh %d: %.1f MB (%+.1f %%)\n", i, rss,
                        100.0 * (rss - first) / first);
        }
        state.counters["worst_over_load_pct"] = 100.0 * (worst - first) / first;
        const double before = ResidentMb();
        ::malloc_trim(0);
        std::printf("RSS with the loaded window: %.1f MB, %.1f MB once the allocator has returned "
                    "its free memory\n",
                    before, ResidentMb());
        dialog.reset();
    }
}

// The sample marketplace in a child process; it serves until the pipe to it closes.
pid_t StartServer(int size) {
    int ready[2];
    int quit[2];
    if (::pipe(ready) != 0 || ::pipe(quit) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(quit[1]);
        bidmoor::sample::SampleOptions options;
        options.seed = 1;
        options.size = size;
        bidmoor::sample::SampleServer server(options);
        int port = server.Start() ? server.Port() : 0;
        if (port != 0) {
            server.WriteSettings((gWork / "sample.ini").string());
        }
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &port, sizeof port);
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(quit[0], &byte, 1);
        server.Stop();
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(quit[0]);
    if (::read(ready[0], &gPort, sizeof gPort) != sizeof gPort || gPort == 0) {
        return -1;
    }
    ::close(ready[0]);
    // Closed by the system when this process ends.
    return child;
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_size=", &gSize}, {"--bidmoor_refreshes=", &gRefreshes}});
    char pattern[] = "/tmp/bidmoor-refresh-memory-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    gWork = pattern;
    std::filesystem::create_directory(gWork / "lock");
    const pid_t server = StartServer(gSize);
    if (server < 0) {
        std::fprintf(stderr, "The sample marketplace did not start\n");
        return 1;
    }
    char** rest = argv;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(restCount, rest);
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(gWork);
    std::printf("Sample marketplace size %d on port %d, in its own process\n", gSize, gPort);
    benchmark::RegisterBenchmark("BM_RefreshMemory", BM_RefreshMemory)
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    ::kill(server, SIGTERM);
    std::error_code ignored;
    std::filesystem::remove_all(gWork, ignored);
    return 0;
}
