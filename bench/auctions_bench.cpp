// The overview index and the auctions count on a large overview page: about 2 MB with 5,000
// category links in 50 sections.

#include "keywords/auction_thread.h"
#include "keywords/listings_index.h"

#include <benchmark/benchmark.h>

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
        bidmoor::AuctionCount count = bidmoor::CountAuctions(page, overview.keys, kHost, kSuffix);
        bidmoor::SortAuctionRows(count.rows, 1, 0);
        rows = count.rows.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

} // namespace

BENCHMARK(BM_BuildListingsOverview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountAuctions)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
