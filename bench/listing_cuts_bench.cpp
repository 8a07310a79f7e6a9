// The listing page cuts on a megabyte of the sample marketplace's own listing page, beside a
// memmem over the same bytes (a needle that is not there, so it reads the whole page).

#include "pages/listing_cuts.h"
#include "sample_content.h"

#include <benchmark/benchmark.h>
#include <string.h>

#include <string>

namespace {

// Goes into both the page's addresses and Marker's, which have to agree for the marker to match;
// no server is started here.
constexpr int kPort = 8080;
constexpr std::size_t kPageSize = 1u << 20;

// Scales by proportion: if a thousand rows took 500,000 bytes, 1000 * 1,048,576 / 500,000 gives
// 2097, and one more makes 2098 rows. The page's fixed parts make this approximate, so the
// benchmarks report page.size() and not kPageSize.
std::string MegabytePage(bidmoor::sample::Site site) {
    // Rows enough for a megabyte, from the size of a page of a thousand.
    const auto render = [site](int rows) {
        const bidmoor::sample::SampleContent content(1, 1, kPort, rows);
        return *content.CategoryPage(site, content.Catalog(site).top.front().path);
    };
    const std::size_t thousand = render(1000).size();
    return render(static_cast<int>(1000 * kPageSize / thousand) + 1);
}

// The ampersand stays in its escaped form because the marker is compared with HTML source.
std::string Marker(bidmoor::sample::Site site) {
    return std::string("http://cgi.") + (site == bidmoor::sample::Site::USA ? "usa" : "uk") +
           ".localhost:" + std::to_string(kPort) + "/ws/eBayISAPI.dll?ViewItem&amp;category";
}

// Ten iterations over 1,048,576 bytes count as 10,485,760, from which the library works out the
// rate.
void Report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Page and marker are built before the loop and so stay untimed; freeing each cut falls inside it.
void BM_UsaCut1MB(benchmark::State& state) {
    const std::string page = MegabytePage(bidmoor::sample::Site::USA);
    const std::string marker = Marker(bidmoor::sample::Site::USA);
    for (auto _ : state) {
        auto cut = bidmoor::CutUsaListingPage(page, marker, "http://listings.usa.localhost");
        benchmark::DoNotOptimize(cut.items.data());
    }
    Report(state, page.size());
}
BENCHMARK(BM_UsaCut1MB)->Unit(benchmark::kMillisecond);

void BM_UkCut1MB(benchmark::State& state) {
    const std::string page = MegabytePage(bidmoor::sample::Site::UK);
    const std::string marker = Marker(bidmoor::sample::Site::UK);
    for (auto _ : state) {
        auto cut = bidmoor::CutUkListingPage(page, marker, "http://listings.uk.localhost");
        benchmark::DoNotOptimize(cut.items.data());
    }
    Report(state, page.size());
}
BENCHMARK(BM_UkCut1MB)->Unit(benchmark::kMillisecond);

void Memmem(benchmark::State& state, bidmoor::sample::Site site) {
    const std::string page = MegabytePage(site);
    // sizeof counts the closing null, 9 for these 8 characters, hence the minus 1 in the search.
    constexpr char kAbsent[] = "#absent#";
    for (auto _ : state) {
        const void* at = memmem(page.data(), page.size(), kAbsent, sizeof kAbsent - 1);
        benchmark::DoNotOptimize(at);
    }
    Report(state, page.size());
}

// Renders its page by the same call as BM_UsaCut1MB, so the two rates compare directly.
void BM_MemmemUsaPage1MB(benchmark::State& state) {
    Memmem(state, bidmoor::sample::Site::USA);
}
BENCHMARK(BM_MemmemUsaPage1MB)->Unit(benchmark::kMillisecond);

void BM_MemmemUkPage1MB(benchmark::State& state) {
    Memmem(state, bidmoor::sample::Site::UK);
}
BENCHMARK(BM_MemmemUkPage1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
