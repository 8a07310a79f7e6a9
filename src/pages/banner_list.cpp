/*
 * Cuts one line at its "|" bars into a display time and two texts, copied out so that the result
 * does not depend on the line.
 */
#include "pages/banner_list.h"

#include "text/numbers.h"
#include "text/search.h"

#include <algorithm>

namespace bidmoor {

namespace {

// Drops `index` fields with their bars, then takes the text up to the next bar or the line's end:
// index 1 of "5|a|b" gives "a", index 3 an empty view.
std::string_view Field(std::string_view line, int index) {
    for (int i = 0; i < index; ++i) {
        const auto bar = line.find('|');
        if (bar == std::string_view::npos) {
            return {};
        }
        line.remove_prefix(bar + 1);
    }
    return line.substr(0, line.find('|'));
}

// Blanks, a sign and digits, as atoi reads them; anything else ends the number.
long DisplayMinutes(std::string_view text) {
    const long long minutes = LeadingInteger(TrimmedView(text));
    return minutes < 0 ? 0 : static_cast<long>(std::min<long long>(minutes, kLongestBannerMinutes));
}

} // namespace

BannerLine SplitBannerLine(std::string_view line) {
    BannerLine banner;
    banner.minutes = DisplayMinutes(Field(line, 0));
    banner.link = std::string(Field(line, 1));
    banner.picture = std::string(Field(line, 2));
    return banner;
}

} // namespace bidmoor
