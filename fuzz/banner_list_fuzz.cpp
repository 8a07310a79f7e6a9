// The banner list: any file, cut into lines as the fetch delivers them, gives for each line a
// display time in range and the two fields that follow it.

#include "app/banner_rotation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Feeds each line of the input to SplitBannerLine and tests the result against the line itself.
// The entry point cuts the lines, and CheckLine looks for the bars again on its own to compare the
// fields. Check aborts at the first property that fails, so the fuzzer keeps that input. No state
// passes from one line to the next.
void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

void CheckLine(std::string_view line) {
    const bidmoor::BannerLine banner = bidmoor::SplitBannerLine(line);
    Check(banner.minutes >= 0 && banner.minutes <= bidmoor::kLongestBannerMinutes,
          "the display time is in range");
    Check(banner.link.find('|') == std::string::npos &&
              banner.picture.find('|') == std::string::npos,
          "no field holds the separator");
    const auto first = line.find('|');
    if (first == std::string_view::npos) {
        Check(banner.link.empty() && banner.picture.empty(), "one field only");
        return;
    }
    const std::string_view rest = line.substr(first + 1);
    Check(rest.substr(0, banner.link.size()) == banner.link, "the link follows the first bar");
    const auto second = rest.find('|');
    if (second == std::string_view::npos) {
        Check(banner.picture.empty(), "no picture without a second bar");
        return;
    }
    // With "5|a|", second + 1 equals the length of rest; substr allows that and gives empty text,
    // so the picture must be empty.
    Check(rest.substr(second + 1, banner.picture.size()) == banner.picture,
          "the picture follows the second bar");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    std::string line;
    for (const char c : file) {
        if (c == '\n') {
            // An empty line is checked too, unlike an empty remainder after the last line feed.
            CheckLine(line);
            line.clear();
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        CheckLine(line);
    }
    return 0;
}
