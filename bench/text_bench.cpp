#include "text/clean_text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// A megabyte of listing-page text with the entities and tags that cleaning replaces.
std::string MegabyteOfPage() {
    const std::string chunk =
        "<a href=\"x\"><b>Tom &amp; Jerry</b> &#39;70s<wbr> lunch%20box &quot;"
        "boxed&quot; &#34;rare&#34; &nbsp;&lt;tin&gt; v1%2E2</a> (1234)\n";
    std::string page;
    while (page.size() < (1u << 20)) {
        page += chunk;
    }
    return page;
}

void BM_CleanText1MB(benchmark::State& state) {
    const std::string page = MegabyteOfPage();
    for (auto _ : state) {
        std::string text = page;
        bidmoor::CleanText(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CleanText1MB)->Unit(benchmark::kMillisecond);

// The machine's scan rate over the same bytes: memmem of a text they do not hold, and the copy
// that every CleanText iteration above includes.
void BM_MemmemPage1MB(benchmark::State& state) {
    const std::string page = MegabyteOfPage();
    constexpr char kAbsent[] = "#absent#";
    for (auto _ : state) {
        const void* at = memmem(page.data(), page.size(), kAbsent, sizeof kAbsent - 1);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_MemmemPage1MB)->Unit(benchmark::kMillisecond);

void BM_CopyPage1MB(benchmark::State& state) {
    const std::string page = MegabyteOfPage();
    for (auto _ : state) {
        std::string text = page;
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_CopyPage1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
