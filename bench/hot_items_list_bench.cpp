// The results list at size, offscreen: 100,000 rows inserted one at a time from worker threads
// (each at its own row count, as the query workers do) into the list's data while the list is
// shown, until the list shows them all; then one sort by a column, called here on the GUI thread
// (a click on a heading has it made on the pool; gui_block_bench measures that). Beside the
// total: the insert phase, the sort (sort_order_ms of it the data's new order, the rest the list
// showing it), and the longest stretch the GUI thread could not serve a 5 ms timer, during the
// inserts and in all (the sort included).
//
// Own flags (taken out before Google Benchmark sees the rest):
//   --bidmoor_rows=N     rows inserted (default 100000)
//   --bidmoor_workers=N  inserting threads (default 30, one per category of a large query)

#include "bench_support.h"
#include "list_support.h"
#include "listings/gui/hot_items_list.h"
#include "listings/hot_items_list_data.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int gRows = 100'000;
int gWorkers = 30;

using bidmoor::bench::Ms;

// A 5 ms timer on the GUI thread: the largest gap between two timeouts, less the interval, is
// the longest time the thread was blocked.
class GuiBlockMonitor : public bidmoor::bench::TickGapMonitor {
public:
    static constexpr int kIntervalMs = 5;

    GuiBlockMonitor() : TickGapMonitor(kIntervalMs) {}
    double Max() const { return std::max(0.0, LargestGapMs() - kIntervalMs); }
    double Stop() {
        TickGapMonitor::Stop();
        return Max();
    }
};

const std::vector<bidmoor::HotItemRow>& SampleRows() {
    return bidmoor::bench::SampleRows(gRows);
}

void BM_InsertThenSort(benchmark::State& state) {
    const int column = static_cast<int>(state.range(0));
    const auto& rows = SampleRows();
    double insertMs = 0;
    double sortMs = 0;
    double orderMs = 0;
    double insertBlockMs = 0;
    double maxBlockMs = 0;
    double refreshes = 0;
    for (auto _ : state) {
        bidmoor::HotItemsListData data;
        bidmoor::HotItemsListView list;
        list.resize(780, 400);
        list.show();
        list.Attach(&data);
        QCoreApplication::processEvents();

        GuiBlockMonitor monitor;
        monitor.Start();
        int shownTimes = 0;
        QObject::connect(list.model(), &QAbstractItemModel::layoutChanged, [&] { ++shownTimes; });
        const auto start = Clock::now();
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        const int each = gRows / gWorkers;
        for (int w = 0; w < gWorkers; ++w) {
            const int from = w * each;
            const int to = w + 1 == gWorkers ? gRows : from + each;
            workers.emplace_back([&data, &rows, from, to] {
                long added = 0;
                for (int i = from; i < to; ++i) {
                    data.InsertRow(added++, rows[static_cast<std::size_t>(i)]);
                }
            });
        }
        // The GUI thread serves its events meanwhile, the list's refreshes among them.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (list.RowCount() == gRows) {
                loop.quit();
            }
        });
        poll.start(1);
        loop.exec();
        for (auto& worker : workers) {
            worker.join();
        }
        const auto inserted = Clock::now();
        monitor.Tick();
        insertBlockMs = std::max(insertBlockMs, monitor.Max());
        // A sort in its two steps: the data's order, then the list shows it.
        data.Sort(column, true);
        const auto ordered = Clock::now();
        list.Refresh();
        const auto sorted = Clock::now();
        monitor.Tick();
        QCoreApplication::processEvents();
        maxBlockMs = std::max(maxBlockMs, monitor.Stop());
        insertMs = Ms(inserted - start);
        sortMs = Ms(sorted - inserted);
        orderMs = Ms(ordered - inserted);
        refreshes = shownTimes;
        state.SetIterationTime(std::chrono::duration<double>(sorted - start).count());
        list.Attach(nullptr);
    }
    state.counters["insert_ms"] = insertMs;
    state.counters["sort_ms"] = sortMs;
    state.counters["sort_order_ms"] = orderMs;
    state.counters["max_gui_block_ms"] = maxBlockMs;
    state.counters["max_insert_block_ms"] = insertBlockMs;
    state.counters["layout_changes"] = refreshes;
}

} // namespace

int main(int argc, char** argv) {
    int restCount = bidmoor::bench::TakeIntFlags(
        argc, argv, {{"--bidmoor_rows=", &gRows}, {"--bidmoor_workers=", &gWorkers}});
    char** rest = argv;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(restCount, rest);
    benchmark::Initialize(&restCount, rest);
    if (benchmark::ReportUnrecognizedArguments(restCount, rest)) {
        return 1;
    }
    SampleRows();
    benchmark::RegisterBenchmark("BM_InsertThenSort", BM_InsertThenSort)
        ->ArgName("column")
        ->DenseRange(0, 3)
        ->Iterations(1)
        ->Repetitions(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
