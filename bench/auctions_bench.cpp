// The overview index and the auctions count on a large overview page: about 2 MB with 5,000
// category links in 50 sections; and both on hostile pages of growing size, whose times grow with
// the size, not with its square.

#include "pages/auctions_count.h"
#include "pages/listings_index.h"
#include "text/search.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr const char* kHost = "listings.usa.localhost";
constexpr const char* kSuffix = ".usa.localhost";
constexpr int kSections = 50;
constexpr int kLinksPerSection = 100;
constexpr std::size_t kPageSize = 2 * 1024 * 1024;

std::string OverviewPage() {
    std::string page = "<html><body><table>";
    const std::size_t links = kSections * kLinksPerSection;
    // Filler between links brings the page to its size, as the real page's layout markup does.
    const std::size_t filler = kPageSize / links - 120;
    const std::string pad = "</td></tr><tr><td class=\"cat\" align=\"left\">" +
                            std::string(filler > 48 ? filler - 48 : 0, ' ') + "\n";
    unsigned count = 7;
    for (int s = 0; s < kSections; ++s) {
        const std::string section = "/Category-" + std::to_string(s);
        for (int l = 0; l < kLinksPerSection; ++l) {
            count = count * 1103515245u + 12345u;
            const std::string path =
                l == 0 ? section : section + "/Subcategory-" + std::to_string(l);
            const std::string name = l == 0 ? "<b>Category &amp; " + std::to_string(s) + "</b>"
                                            : "Subcategory " + std::to_string(l);
            page += "<a href=\"http://" + std::string(kHost) + path + "/ListingItemList\">" + name +
                    "</a> (" + std::to_string(count % 50000) + ")";
            page += pad;
        }
        page += "<a href=\"http://" + std::string(kHost) + "/more/\">more...</a>";
    }
    page += "</table></body></html>";
    return page;
}

const std::string& Page() {
    static const std::string page = OverviewPage();
    return page;
}

void BM_BuildListingsOverview(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) {
        bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
        benchmark::DoNotOptimize(overview);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_CountAuctions(benchmark::State& state) {
    const std::string& page = Page();
    const bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
    std::size_t rows = 0;
    for (auto _ : state) {
        // What the counter does: the rows sorted by count, largest first, with the link starts
        // its listings index has found.
        bidmoor::AuctionCount count =
            bidmoor::CountAuctions(page, overview.keys, overview.linkStarts, kHost, kSuffix,
                                   bidmoor::AuctionOrder::LargestCountFirst);
        rows = count.rows.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// The machine's scan rate over the same page: memmem, and our Find, of a text it does not hold.
void BM_MemmemOverviewPage(benchmark::State& state) {
    const std::string& page = Page();
    constexpr char kAbsent[] = "#absent#";
    for (auto _ : state) {
        const void* at = memmem(page.data(), page.size(), kAbsent, sizeof kAbsent - 1);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_FindOverviewPage(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bidmoor::Find(page, "#absent#"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// Only the marker that ends a bold category name, repeated, with or without a line break after
// it, and no "<b>" anywhere.
std::string MarkersOnly(std::size_t bytes, bool lineBreaks) {
    const std::string marker = lineBreaks ? "</b></a> (\n" : "</b></a> (";
    std::string page;
    page.reserve(bytes + marker.size());
    while (page.size() < bytes) {
        page += marker;
    }
    return page;
}

void MeasureMarkersOnly(benchmark::State& state, bool lineBreaks) {
    const std::string page =
        MarkersOnly(static_cast<std::size_t>(state.range(0)) << 10, lineBreaks);
    std::size_t names = 0;
    for (auto _ : state) {
        bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
        names = overview.names.size();
        benchmark::DoNotOptimize(overview);
    }
    state.counters["names"] = static_cast<double>(names);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_OverviewOfMarkers(benchmark::State& state) {
    MeasureMarkersOnly(state, false);
}
void BM_OverviewOfMarkerLines(benchmark::State& state) {
    MeasureMarkersOnly(state, true);
}

// One bold category link repeated, with no link that ends its section.
void BM_CountRepeatedCategory(benchmark::State& state) {
    std::string page;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        page += "<a href=\"http://" + std::string(kHost) +
                "/Books/ListingItemList\"><b>Books</b></a> (12)<br>";
    }
    const bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
    std::size_t rows = 0;
    for (auto _ : state) {
        bidmoor::AuctionCount count = bidmoor::CountAuctions(page, overview.keys, kHost, kSuffix);
        rows = count.rows.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

// Distinct bold categories, each closed by a link that ends its section: every key is located
// in one pass, not one search of the page per key.
void BM_CountDistinctCategories(benchmark::State& state) {
    std::string page;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const std::string n = std::to_string(i);
        page += "<a href=\"http://" + std::string(kHost) + "/c" + n + "/ListingItemList\"><b>C" +
                n + "</b></a> (" + n + ")<a href=\"http://" + std::string(kHost) +
                "/more/\">more</a>";
    }
    const bidmoor::ListingsOverview overview = bidmoor::BuildListingsOverview(page);
    std::size_t rows = 0;
    for (auto _ : state) {
        bidmoor::AuctionCount count = bidmoor::CountAuctions(page, overview.keys, kHost, kSuffix);
        rows = count.rows.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

} // namespace

BENCHMARK(BM_BuildListingsOverview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountAuctions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemOverviewPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOverviewPage)->Unit(benchmark::kMillisecond);
// Page sizes in KB.
BENCHMARK(BM_OverviewOfMarkers)->RangeMultiplier(2)->Range(64, 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverviewOfMarkerLines)
    ->RangeMultiplier(2)
    ->Range(64, 1024)
    ->Unit(benchmark::kMillisecond);
// Repeats of the category link.
BENCHMARK(BM_CountRepeatedCategory)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

// Categories on the page.
BENCHMARK(BM_CountDistinctCategories)
    ->RangeMultiplier(4)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
