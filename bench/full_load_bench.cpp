// The desktop program's full load on a large sample marketplace, offscreen: a refresh of a loaded
// window (the five loaders, the two listings tasks counted at once) until the seventh finished
// task, and the start-up load from the window's construction. Beside the time: the longest stretch
// the GUI thread could not serve a 5 ms timer, and the process's peak resident memory.
//
// The program runs with its own defaults: nothing here makes it faster than a seller's copy.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_size=N      size of the sample marketplace (default 32: >= 5,000 overview links)
//   --bidmoor_repetitions=N  runs of each benchmark (default 5; the median is the figure)

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/background_release.h"
#include "base/messages.h"
#include "bench_support.h"
#include "keywords/gui/auctions_list.h"
#include "keywords/gui/category_tree.h"
#include "keywords/gui/keyword_list.h"
#include "marketplace/settings.h"
#include "sample_content.h"
#include "sample_server.h"
#include "wholesale/gui/sites_list.h"
#include "wholesale/gui/wholesale_tree.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaEnum>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bidmoor::MainApp;
using bidmoor::MainDialog;
using bidmoor::SiteId;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

int gSize = 32;
int gRepetitions = 5;
constexpr unsigned kSeed = 1;
constexpr auto kLoadTimeout = std::chrono::seconds(300);

// Every message is answered at once; only the texts are kept, for the summary.
class AnsweringMessages final : public bidmoor::Messages {
public:
    bidmoor::MessageAnswer Show(const bidmoor::Message& message) override {
        std::lock_guard lock(mutex_);
        texts_.push_back(message.text);
        return bidmoor::MessageAnswer::Ok;
    }
    std::vector<std::string> Texts() const {
        std::lock_guard lock(mutex_);
        return texts_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
};

// The events the GUI thread handled while profiling was on, by receiver and event type, so that
// a long block can be put down to the step that caused it. Times are from the load's start.
struct EventCost {
    int count = 0;
    double totalMs = 0;
    double maxMs = 0;
    double firstStartMs = 0;
    double lastEndMs = 0;
};
using EventCosts = std::map<std::string, EventCost>;

class ProfilingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!profiling_ || QThread::currentThread() != thread() || depth_ > 0) {
            return QApplication::notify(receiver, event);
        }
        const auto type = event->type(); // the event may be gone after delivery
        std::string key = receiver->metaObject()->className();
        if (!receiver->objectName().isEmpty()) {
            key += " \"" + receiver->objectName().toStdString() + "\"";
        }
        const char* typeName = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        key += " ";
        key += typeName != nullptr ? std::string(typeName) : std::to_string(type);
        ++depth_;
        const auto start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        const auto end = Clock::now();
        --depth_;
        const double ms = Ms(end - start);
        EventCost& cost = run_[key];
        if (cost.count == 0) {
            cost.firstStartMs = Ms(start - origin_);
        }
        ++cost.count;
        cost.totalMs += ms;
        cost.maxMs = std::max(cost.maxMs, ms);
        cost.lastEndMs = Ms(end - origin_);
        busyMs_ += ms;
        return handled;
    }

    // Starts a run of `phase`; times are from `origin`.
    void StartProfiling(const std::string& phase, Clock::time_point origin) {
        phase_ = phase;
        origin_ = origin;
        run_.clear();
        busyMs_ = 0;
        profiling_ = true;
    }
    void SetOrigin(Clock::time_point origin) {
        const double shift = Ms(origin - origin_);
        for (auto& [key, cost] : run_) {
            cost.firstStartMs -= shift;
            cost.lastEndMs -= shift;
        }
        origin_ = origin;
    }
    // Ends the run, adding it to its phase's totals.
    void StopProfiling() {
        profiling_ = false;
        EventCosts& totals = phases_[phase_];
        for (const auto& [key, cost] : run_) {
            EventCost& total = totals[key];
            total.count += cost.count;
            total.totalMs += cost.totalMs;
            total.maxMs = std::max(total.maxMs, cost.maxMs);
        }
        lastRuns_[phase_] = run_;
    }
    double BusyMs() const { return busyMs_; }
    const std::map<std::string, EventCosts>& Phases() const { return phases_; }
    const std::map<std::string, EventCosts>& LastRuns() const { return lastRuns_; }

private:
    bool profiling_ = false;
    int depth_ = 0;
    double busyMs_ = 0;
    std::string phase_;
    Clock::time_point origin_;
    EventCosts run_;
    std::map<std::string, EventCosts> phases_;
    std::map<std::string, EventCosts> lastRuns_;
};

ProfilingApplication* App() {
    return static_cast<ProfilingApplication*>(QCoreApplication::instance());
}

// A 5 ms timer on the GUI thread: the largest gap between two timeouts, less the interval, is
// the longest time the thread was blocked.
class GuiBlockMonitor {
public:
    static constexpr int kIntervalMs = 5;

    GuiBlockMonitor() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            maxGapMs_ = std::max(maxGapMs_, Ms(now - last_));
            last_ = now;
        });
    }
    void Start() {
        maxGapMs_ = 0;
        last_ = Clock::now();
        timer_.start();
    }
    // Counts the stretch up to now as well, in case the load ended inside a block.
    double Stop() {
        maxGapMs_ = std::max(maxGapMs_, Ms(Clock::now() - last_));
        timer_.stop();
        return std::max(0.0, maxGapMs_ - kIntervalMs);
    }

private:
    QTimer timer_;
    Clock::time_point last_;
    double maxGapMs_ = 0;
};

double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// Runs the GUI event loop until `done` holds or the time is up.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Watches a load from another thread: when each task was counted and when the load completed.
// Polling keeps the GUI thread free of any extra work.
struct LoadTimes {
    std::optional<Clock::time_point> done;
    std::vector<std::pair<int, Clock::time_point>> counted; // counter value, when first seen
};

// Runs the GUI event loop until the first load after `previous` has completed.
LoadTimes RunUntilLoaded(const bidmoor::LoadProtocol& protocol, bidmoor::LoadTicket previous) {
    QEventLoop loop;
    LoadTimes times;
    std::thread watcher([&] {
        const auto end = Clock::now() + kLoadTimeout;
        const auto pause = std::chrono::microseconds(50);
        bidmoor::LoadTicket load = 0;
        int last = -1;
        while (Clock::now() < end) {
            if (load == 0) {
                const bidmoor::LoadTicket current = protocol.CurrentLoad();
                if (current <= previous) {
                    std::this_thread::sleep_for(pause);
                    continue;
                }
                load = current;
            }
            const int counter = protocol.LoadCounter();
            if (counter != last) {
                times.counted.emplace_back(counter, Clock::now());
                last = counter;
            }
            if (protocol.LoadComplete(load)) {
                times.done = Clock::now();
                break;
            }
            std::this_thread::sleep_for(pause);
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    watcher.join();
    return times;
}

// The sample marketplace and the files of the program, for the whole run.
struct Environment {
    std::filesystem::path work;
    std::string previousDir;
    std::unique_ptr<bidmoor::sample::SampleServer> server;
    bidmoor::Settings settings;
    AnsweringMessages messages;
    std::unique_ptr<MainApp> app;
    double serverRssMb = 0;

    Environment() {
        char pattern[] = "/tmp/bidmoor-full-load-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        work = pattern;
        std::filesystem::create_directory(work / "lock");
        char buffer[4096];
        previousDir = ::getcwd(buffer, sizeof buffer);
        bidmoor::sample::SampleOptions options;
        options.seed = kSeed;
        options.size = gSize;
        server = std::make_unique<bidmoor::sample::SampleServer>(options);
        if (!server->Start()) {
            std::fprintf(stderr, "The sample marketplace did not start\n");
            std::exit(1);
        }
        const std::string ini = (work / "sample.ini").string();
        server->WriteSettings(ini);
        settings = bidmoor::Settings::Load(ini);
        // The program writes its files into the working directory.
        if (::chdir(work.c_str()) != 0) {
            std::exit(1);
        }
        app = std::make_unique<MainApp>(settings, messages, (work / "lock").string());
        serverRssMb = PeakRssMb();
    }
    ~Environment() {
        app.reset();
        server->Stop();
        server.reset();
        if (::chdir(previousDir.c_str()) == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(work, ignored);
        }
    }
};

Environment* gEnv = nullptr;

// Waits until the window's tasks have ended and what they let go has been freed, so that no
// run overlaps the end of the one before.
void WaitForWorkers(MainDialog& dialog) {
    RunUntil([&] { return dialog.Services().WorkersFinished(); }, std::chrono::seconds(30));
    dialog.Services().ReleaseFinishedWorkers();
    bidmoor::WaitForBackgroundReleases();
}

std::unique_ptr<MainDialog> NewWindow() {
    auto dialog = std::make_unique<MainDialog>(*gEnv->app);
    dialog->show();
    return dialog;
}

void AddViewCounters(benchmark::State& state, MainDialog& dialog) {
    state.counters["usa_tree_items"] =
        static_cast<double>(dialog.Tree(SiteId::USA)->Data().ItemCount());
    state.counters["usa_auction_rows"] = dialog.AuctionsList(SiteId::USA)->RowCount();
    state.counters["uk_auction_rows"] = dialog.AuctionsList(SiteId::UK)->RowCount();
}

std::unique_ptr<MainDialog> gLoaded;
double gWorstBlockMs = 0;
// The task timeline of the latest run of each benchmark, from its start.
std::map<std::string, std::vector<std::pair<int, double>>> gTimelines;

void KeepTimeline(const std::string& name, const LoadTimes& times, Clock::time_point start) {
    auto& timeline = gTimelines[name];
    timeline.clear();
    for (const auto& [counter, when] : times.counted) {
        timeline.emplace_back(counter, Ms(when - start));
    }
}

double RssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0;
}

// A refresh of a loaded window: from the click to the seventh finished task.
void BM_RefreshLoad(benchmark::State& state) {
    if (!gLoaded) {
        gLoaded = NewWindow();
        const auto& protocol = gLoaded->Services().Protocol();
        if (!RunUntilLoaded(protocol, protocol.CurrentLoad() - 1).done) {
            state.SkipWithError("the start-up load did not complete");
            return;
        }
        WaitForWorkers(*gLoaded);
    }
    MainDialog& dialog = *gLoaded;
    const auto& protocol = dialog.Services().Protocol();
    // The click comes from its own object, so that its cost is told apart from the window's own.
    QObject click;
    click.setObjectName(QStringLiteral("refreshClick"));
    double maxBlock = 0;
    double refreshCall = 0;
    double guiBusy = 0;
    double fromLoaders = 0;
    for (auto _ : state) {
        GuiBlockMonitor monitor;
        monitor.Start();
        Clock::time_point start = Clock::now();
        App()->StartProfiling("refresh", start);
        // From inside the event loop, as a click on the painted link runs it.
        QTimer::singleShot(0, &click, [&] {
            start = Clock::now();
            App()->SetOrigin(start);
            dialog.Refresh();
            refreshCall = Ms(Clock::now() - start);
        });
        const LoadTimes times = RunUntilLoaded(protocol, protocol.CurrentLoad());
        App()->StopProfiling();
        maxBlock = std::max(maxBlock, monitor.Stop());
        guiBusy = App()->BusyMs();
        if (!times.done) {
            state.SkipWithError("the refresh did not complete");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*times.done - start).count());
        KeepTimeline("refresh", times, start);
        // The loaders start right after the two listings tasks have been counted.
        for (const auto& [counter, when] : times.counted) {
            if (counter >= bidmoor::LoadProtocol::kListingsPageTasks) {
                fromLoaders = Ms(*times.done - when);
                break;
            }
        }
        state.PauseTiming();
        WaitForWorkers(dialog);
        state.ResumeTiming();
    }
    gWorstBlockMs = std::max(gWorstBlockMs, maxBlock);
    state.counters["max_gui_block_ms"] = maxBlock;
    state.counters["refresh_call_ms"] = refreshCall;
    state.counters["from_loaders_ms"] = fromLoaders;
    state.counters["gui_busy_ms"] = guiBusy;
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["rss_mb"] = RssMb();
    AddViewCounters(state, dialog);
}

// The start-up load: from the window's construction (which fetches the overview pages and starts
// the loaders) to the seventh finished task.
void BM_StartUpLoad(benchmark::State& state) {
    double maxBlock = 0;
    double construct = 0;
    std::unique_ptr<MainDialog> dialog;
    for (auto _ : state) {
        GuiBlockMonitor monitor;
        monitor.Start();
        const auto start = Clock::now();
        App()->StartProfiling("start-up", start);
        dialog = NewWindow();
        construct = Ms(Clock::now() - start);
        const auto& protocol = dialog->Services().Protocol();
        const LoadTimes times = RunUntilLoaded(protocol, protocol.CurrentLoad() - 1);
        App()->StopProfiling();
        maxBlock = std::max(maxBlock, monitor.Stop());
        if (!times.done) {
            state.SkipWithError("the start-up load did not complete");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*times.done - start).count());
        KeepTimeline("start-up", times, start);
        state.PauseTiming();
        WaitForWorkers(*dialog);
        AddViewCounters(state, *dialog);
        dialog.reset();
        state.ResumeTiming();
    }
    gWorstBlockMs = std::max(gWorstBlockMs, maxBlock);
    state.counters["max_gui_block_ms"] = maxBlock;
    state.counters["construct_ms"] = construct;
    state.counters["peak_rss_mb"] = PeakRssMb();
    state.counters["rss_mb"] = RssMb();
}

// Sizes of what the server serves, counted from the same content.
void PrintSizes(int port) {
    using namespace bidmoor::sample;
    const SampleContent content(kSeed, gSize, port);
    std::printf("Sample marketplace size %d (seed %u):\n", gSize, kSeed);
    for (Site site : {Site::USA, Site::UK}) {
        long all = 0;
        long withKeywords = 0;
        std::function<void(const std::vector<CatalogCategory>&)> count =
            [&](const std::vector<CatalogCategory>& categories) {
                for (const auto& category : categories) {
                    ++all;
                    withKeywords += category.keywords.empty() ? 0 : 1;
                    count(category.children);
                }
            };
        count(content.Catalog(site).top);
        const std::string& page = content.OverviewPage(site);
        const std::string link = "<a href=\"" + content.ListingsUrl(site) + "/";
        long links = 0;
        for (auto at = page.find(link); at != std::string::npos; at = page.find(link, at + 1)) {
            ++links;
        }
        std::printf("  %s: %ld categories, %ld with keywords; keyword file %zu bytes; overview "
                    "page %zu bytes with %ld category links\n",
                    site == Site::USA ? "USA" : "UK", all, withKeywords,
                    content.KeywordFile(site).size(), page.size(), links);
    }
}

// The synchronous part of a refresh, step by step: the views are emptied here in the order the
// window empties them, so that the refresh itself finds them empty and only starts the load.
void PrintRefreshSteps(MainDialog& dialog, int runs) {
    std::printf("Refresh on the GUI thread, step by step (ms):\n");
    const auto& protocol = dialog.Services().Protocol();
    for (int run = 0; run < runs; ++run) {
        std::vector<std::pair<const char*, double>> steps;
        const auto step = [&](const char* name, const std::function<void()>& call) {
            const auto start = Clock::now();
            call();
            steps.emplace_back(name, Ms(Clock::now() - start));
        };
        const auto first = Clock::now();
        for (SiteId site : {SiteId::USA, SiteId::UK}) {
            const bool usa = site == SiteId::USA;
            step(usa ? "usa keyword list Clear" : "uk keyword list Clear",
                 [&] { dialog.KeywordList(site)->Clear(); });
            step(usa ? "usa tree DeleteAllKeywordItems" : "uk tree DeleteAllKeywordItems",
                 [&] { dialog.Tree(site)->DeleteAllKeywordItems(); });
            step(usa ? "usa auctions list DeleteAllRows" : "uk auctions list DeleteAllRows",
                 [&] { dialog.AuctionsList(site)->DeleteAllRows(); });
            step(usa ? "usa auctions data DeleteAllRows" : "uk auctions data DeleteAllRows",
                 [&] { dialog.Services().AuctionsList(site).DeleteAllRows(); });
        }
        step("sites list Clear", [&] { dialog.SitesList()->Clear(); });
        step("wholesale tree Release", [&] { dialog.WholesaleTree()->Release(); });
        const bidmoor::LoadTicket previous = protocol.CurrentLoad();
        step("Refresh (splash, load start, loaders)", [&] { dialog.Refresh(); });
        const double total = Ms(Clock::now() - first);
        RunUntilLoaded(protocol, previous);
        WaitForWorkers(dialog);
        std::printf("  run %d, %.1f in all:", run + 1, total);
        for (const auto& [name, ms] : steps) {
            std::printf(" %s %.1f;", name, ms);
        }
        std::printf("\n");
    }
}

// Where the GUI thread spent its time during the loads, and when the views were filled.
void PrintProfile() {
    for (const auto& [phase, totals] : App()->Phases()) {
        std::vector<std::pair<std::string, EventCost>> costs(totals.begin(), totals.end());
        std::sort(costs.begin(), costs.end(),
                  [](const auto& a, const auto& b) { return a.second.totalMs > b.second.totalMs; });
        std::printf("GUI thread during the %s loads, all runs (receiver event: total, count, "
                    "longest):\n",
                    phase.c_str());
        for (std::size_t i = 0; i < costs.size() && i < 10; ++i) {
            const auto& [key, cost] = costs[i];
            std::printf("  %-58s %8.1f ms %6d %7.1f ms\n", key.c_str(), cost.totalMs, cost.count,
                        cost.maxMs);
        }
        const auto last = App()->LastRuns().find(phase);
        if (last != App()->LastRuns().end()) {
            std::vector<std::pair<std::string, EventCost>> views;
            for (const auto& [key, cost] : last->second) {
                if (key.find('"') != std::string::npos &&
                    key.find("MetaCall") != std::string::npos) {
                    views.emplace_back(key, cost);
                }
            }
            std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) {
                return a.second.lastEndMs < b.second.lastEndMs;
            });
            std::printf("  last run, calls into the views (first start .. last end from the "
                        "load's start):\n");
            for (const auto& [key, cost] : views) {
                std::printf("    %-56s %7.1f .. %7.1f ms (%d calls, %.1f ms)\n", key.c_str(),
                            cost.firstStartMs, cost.lastEndMs, cost.count, cost.totalMs);
            }
        }
        const auto timeline = gTimelines.find(phase);
        if (timeline != gTimelines.end()) {
            std::printf("  last run, tasks counted:");
            for (const auto& [counter, ms] : timeline->second) {
                std::printf(" %d@%.1fms", counter, ms);
            }
            std::printf("\n");
        }
    }
    std::printf("Worst GUI block over all runs: %.1f ms%s\n", gWorstBlockMs,
                gWorstBlockMs > 100 ? " (above 100 ms)" : "");
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_size=", &gSize}, {"--bidmoor_repetitions=", &gRepetitions}});
    char** rest = argv;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProfilingApplication application(restCount, rest);
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    // One load per iteration; the repetitions give the median.
    benchmark::RegisterBenchmark("BM_RefreshLoad", BM_RefreshLoad)
        ->Iterations(1)
        ->Repetitions(gRepetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StartUpLoad", BM_StartUpLoad)
        ->Iterations(1)
        ->Repetitions(gRepetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    int port = 0;
    {
        Environment environment;
        gEnv = &environment;
        port = environment.server->Port();
        std::printf("Process resident memory with the sample marketplace running: %.1f MB\n",
                    environment.serverRssMb);
        benchmark::RunSpecifiedBenchmarks();
        if (gLoaded) {
            WaitForWorkers(*gLoaded);
            PrintRefreshSteps(*gLoaded, 3);
            // Freed memory that the allocator keeps is told apart from memory still in use.
            const double before = RssMb();
            ::malloc_trim(0);
            std::printf("Resident memory with the loaded window: %.1f MB, %.1f MB once the "
                        "allocator has returned its free memory\n",
                        before, RssMb());
            gLoaded.reset();
        }
        gEnv = nullptr;
    }
    PrintProfile();
    PrintSizes(port);
    benchmark::Shutdown();
    return 0;
}
