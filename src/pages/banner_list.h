#pragma once
// The lines of the vendor's banner list.

#include <string>
#include <string_view>

namespace bidmoor {

// Longer display times are cut to this (about two years), so the wait cannot overflow.
inline constexpr long kLongestBannerMinutes = 1'000'000;

// One line of the banner list: three fields, each followed by "|".
struct BannerLine {
    long minutes = 0;    // empty, not a number or negative: 0
    std::string link;    // opened by a click on the banner
    std::string picture; // the file on the FTP server
};
BannerLine SplitBannerLine(std::string_view line);

} // namespace bidmoor
