// PageFetch of a megabyte from a loopback server, in each form: time, and the peak of the heap
// that the fetching thread holds per byte of the page (every line held as a string of its own
// took 51 bytes per byte of empty lines).

#include "http_server.h"
#include "net/page_fetch.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Heap of operator new taken by the thread that measures. Each block carries its size and
// whether it was counted, so a block freed on another thread or after the count ends is right.
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};
thread_local bool tCounting = false;

struct BlockHead {
    std::size_t size;
    bool counted;
};
constexpr std::size_t kHead = 16; // keeps the blocks 16-byte aligned
static_assert(sizeof(BlockHead) <= kHead);

void* Allocate(std::size_t size) {
    auto* head = static_cast<BlockHead*>(std::malloc(size + kHead));
    if (head == nullptr) {
        throw std::bad_alloc();
    }
    *head = {size, tCounting};
    if (tCounting) {
        const long long live = gLive += static_cast<long long>(size);
        long long peak = gPeak.load();
        while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
        }
    }
    return reinterpret_cast<char*>(head) + kHead;
}

void Free(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    auto* head = reinterpret_cast<BlockHead*>(static_cast<char*>(block) - kHead);
    if (head->counted) {
        gLive -= static_cast<long long>(head->size);
    }
    std::free(head);
}

enum class Form { HeldLines, LinesAsTheyCome, PageText };

std::string Megabyte(std::size_t lineLength) {
    const std::string line = std::string(lineLength, 'k') + "\n";
    std::string body;
    while (body.size() + line.size() <= (std::size_t{1} << 20)) {
        body += line;
    }
    return body;
}

void BM_PageFetch(benchmark::State& state, Form form, std::size_t lineLength) {
    const std::string body = Megabyte(lineLength);
    bidmoor::sample::HttpServer server([&](const bidmoor::sample::HttpRequest&) {
        bidmoor::sample::HttpReply reply;
        reply.contentType = "text/plain";
        reply.body = body;
        return reply;
    });
    if (!server.Listen("127.0.0.1", 0)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    server.Serve();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/file.txt";
    bidmoor::Connection connection;
    std::size_t lines = 0;
    bidmoor::FetchOptions options;
    if (form != Form::PageText) {
        options.onLine = [&lines](std::string_view) { ++lines; };
        options.failurePolicy = form == Form::HeldLines ? bidmoor::FailurePolicy::DiscardAll
                                                        : bidmoor::FailurePolicy::ReturnPartial;
    }
    long long peak = 0;
    for (auto _ : state) {
        gPeak = gLive.load();
        const long long before = gLive.load();
        tCounting = true;
        const bidmoor::FetchResult result = bidmoor::PageFetch(connection, url, options);
        tCounting = false;
        peak = std::max(peak, gPeak.load() - before);
        if (result.failed) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(body.size()));
    state.counters["peak_heap_per_byte"] =
        static_cast<double>(peak) / static_cast<double>(body.size());
    state.counters["lines"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
    server.Stop();
}

BENCHMARK_CAPTURE(BM_PageFetch, held_empty_lines, Form::HeldLines, 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFetch, held_60_byte_lines, Form::HeldLines, 60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFetch, lines_as_they_come, Form::LinesAsTheyCome, 60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageFetch, page_text, Form::PageText, 60)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    Free(block);
}
void operator delete[](void* block) noexcept {
    Free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Free(block);
}

BENCHMARK_MAIN();
