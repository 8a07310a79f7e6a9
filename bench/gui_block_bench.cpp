// The longest time the GUI thread is held up while the results list takes rows and sorts them, on
// the offscreen platform: a 1 ms timer on the GUI thread, whose largest gap between two ticks is
// the figure (the interval included). The frame is 16 ms: a block shorter than that goes unseen.
//
//   BM_RowsArrive   tasks on the program's pool insert the rows into the results data as a query
//                   does (a page of 50 rows per step, each task at its own row count) while a
//                   shown list follows them, until it shows them all. One task appends; thirty
//                   interleave their rows all over the list's top; as fast as they can, or with
//                   their pages spread over a few seconds, as pages arrive from the network.
//   BM_HeadingClick with every row shown, a click on a heading (HeadingClicked) until the list
//                   shows the new order with its arrow.
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_rows=N   rows (default 100000)

#include "base/task.h"
#include "bench_support.h"
#include "controls/gui/sort_header.h"
#include "list_support.h"
#include "listings/gui/hot_items_list.h"
#include "listings/hot_items_list_data.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int gRows = 100'000;

using bidmoor::bench::Ms;

// The GUI thread's timer ticks every millisecond.
constexpr int kTickMs = 1;

const std::vector<bidmoor::HotItemRow>& SampleRows() {
    return bidmoor::bench::SampleRows(gRows);
}

// Inserts its share of the rows a page at a time, one step per page, at its own row count.
class InsertTask final : public bidmoor::Task {
public:
    static constexpr int kPageRows = 50;

    InsertTask(bidmoor::HotItemsResults& results, int from, int to, std::chrono::milliseconds pace)
        : results_(results), next_(from), to_(to), pace_(pace) {}
    ~InsertTask() override { StopAndWait(); }

protected:
    void Run() override { Page(); }

private:
    void Page() {
        const auto& rows = SampleRows();
        for (int end = std::min(to_, next_ + kPageRows); next_ < end; ++next_) {
            results_.InsertRow(added_++, rows[static_cast<std::size_t>(next_)]);
        }
        if (next_ < to_ && !Stopping()) {
            if (pace_.count() > 0) {
                ThenAfter(pace_, [this] { Page(); });
            } else {
                Then([this] { Page(); });
            }
        }
    }

    bidmoor::HotItemsResults& results_;
    int next_;
    int to_;
    std::chrono::milliseconds pace_;
    long added_ = 0;
};

// Serves the GUI thread's events until `done` holds.
void ServeUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(2);
    loop.exec();
}

struct Shown {
    bidmoor::HotItemsListData data;
    bidmoor::HotItemsListView list;
    Shown() {
        list.resize(780, 400);
        list.show();
        list.Attach(&data);
        QCoreApplication::processEvents();
    }
    ~Shown() { list.Attach(nullptr); }
};

// Inserts every row through `tasks` tasks, their pages spread over `spreadMs` (0: at once);
// returns the largest gap and the time taken.
std::pair<double, double> Arrive(Shown& shown, int tasks, int spreadMs = 0) {
    bidmoor::bench::TickGapMonitor monitor(kTickMs);
    monitor.Start();
    const auto start = Clock::now();
    std::vector<std::unique_ptr<InsertTask>> inserting;
    const int each = gRows / tasks;
    const auto pace =
        std::chrono::milliseconds(spreadMs * InsertTask::kPageRows / std::max(1, each));
    for (int t = 0; t < tasks; ++t) {
        const int from = t * each;
        const int to = t + 1 == tasks ? gRows : from + each;
        inserting.push_back(std::make_unique<InsertTask>(shown.data, from, to, pace));
    }
    for (const auto& task : inserting) {
        task->Start();
    }
    ServeUntil([&] { return shown.list.RowCount() == gRows; });
    const double took = Ms(Clock::now() - start);
    const double largest = monitor.Stop();
    for (const auto& task : inserting) {
        task->Wait();
    }
    return {largest, took};
}

void BM_RowsArrive(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    const int spreadMs = static_cast<int>(state.range(1));
    double largest = 0;
    double took = 0;
    for (auto _ : state) {
        Shown shown;
        std::tie(largest, took) = Arrive(shown, tasks, spreadMs);
        state.SetIterationTime(took / 1000);
    }
    state.counters["largest_gap_ms"] = largest;
    state.counters["arrive_ms"] = took;
}

void BM_HeadingClick(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    double largest = 0;
    double took = 0;
    for (auto _ : state) {
        Shown shown;
        Arrive(shown, 30);
        QCoreApplication::processEvents();
        bidmoor::bench::TickGapMonitor monitor(kTickMs);
        monitor.Start();
        const auto start = Clock::now();
        // As the heading's click signal does.
        shown.list.HeadingClicked(column);
        monitor.Tick();
        ServeUntil([&] {
            const bidmoor::SortHeaderView& header = shown.list.SortHeader();
            return header.sortColumn() == column && header.ascending();
        });
        took = Ms(Clock::now() - start);
        largest = monitor.Stop();
        state.SetIterationTime(took / 1000);
    }
    state.counters["largest_gap_ms"] = largest;
    state.counters["sort_shown_ms"] = took;
}

double Largest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(argc, argv, {{"--bidmoor_rows=", &gRows}});
    char** rest = argv;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(restCount, rest);
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    SampleRows();
    benchmark::RegisterBenchmark("BM_RowsArrive", BM_RowsArrive)
        ->ArgNames({"tasks", "spread_ms"})
        ->Args({1, 0})
        ->Args({30, 0})
        ->Args({30, 3000})
        ->Iterations(1)
        ->Repetitions(7)
        ->ComputeStatistics("max", Largest)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_HeadingClick", BM_HeadingClick)
        ->ArgName("column")
        ->DenseRange(0, 3)
        ->Iterations(1)
        ->Repetitions(7)
        ->ComputeStatistics("max", Largest)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
