#pragma once
// How test failures show the item watch's values.

#include "pages/watch_page.h"

#include <ostream>

namespace bidmoor {

inline void PrintTo(const WatchStatus& status, std::ostream* out) {
    *out << "{\"" << status.price << "\", \"" << status.bids << "\", \"" << status.ended << "\"}";
}

} // namespace bidmoor
