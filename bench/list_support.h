#pragma once
// What the results-list benchmarks share: rows made by the sample marketplace's generator, and
// a timer that shows how long the GUI thread was held up.

#include "bench_support.h"
#include "listings/hot_items_list_data.h"
#include "sample_catalog.h"
#include "sample_listings.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bidmoor::bench {

// `count` rows as the sample marketplace's pages hold them: its titles, prices, bids and times
// left. Made once, on the first call; later calls get those rows.
inline const std::vector<HotItemRow>& SampleRows(int count) {
    static const std::vector<HotItemRow> rows = [count] {
        std::vector<HotItemRow> made;
        made.reserve(static_cast<std::size_t>(count));
        const auto catalog = sample::BuildCatalog(sample::Site::USA, 1, 4);
        for (int page = 1; static_cast<int>(made.size()) < count; ++page) {
            for (const auto& top : catalog.top) {
                for (const auto& listing :
                     sample::MakeListings(sample::Site::USA, top, page, 1, 50)) {
                    ListingRow row;
                    row.title = listing.title;
                    row.itemUrl = "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=" +
                                  std::to_string(listing.itemNumber);
                    row.price = listing.price;
                    row.bids = listing.bids;
                    row.timeLeft = listing.timeLeft;
                    made.push_back(MakeHotItemRow(std::move(row)));
                }
            }
        }
        made.resize(static_cast<std::size_t>(count));
        return made;
    }();
    return rows;
}

// A timer on the GUI thread every `intervalMs`: the largest gap between two of its ticks, the
// interval included.
class TickGapMonitor {
public:
    explicit TickGapMonitor(int intervalMs) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        largestMs_ = 0;
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    // Also called around work done on the GUI thread outside the event loop, which counts as well.
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        largestMs_ = std::max(largestMs_, Ms(now - last_));
        last_ = now;
    }
    double LargestGapMs() const { return largestMs_; }
    double Stop() {
        Tick();
        timer_.stop();
        return largestMs_;
    }

private:
    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    double largestMs_ = 0;
};

} // namespace bidmoor::bench
