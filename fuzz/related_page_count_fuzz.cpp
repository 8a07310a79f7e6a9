// The probe page's page count on any page text: within its bounds, and the same as reading the
// number the long way (every "," removed first, digits of any length compared as text).

#include "fuzz_input.h"
#include "research/related_search.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::optional<long long> LongWay(std::string_view page) {
    const auto first = page.find("<b>Page 1</b>");
    if (first == std::string_view::npos) {
        return 0;
    }
    const auto of = page.find("of", first);
    if (of == std::string_view::npos) {
        return 0;
    }
    const auto end = page.find('<', of);
    if (end == std::string_view::npos) {
        return 0;
    }
    std::string text(of + 3 <= end ? page.substr(of + 3, end - of - 3) : std::string_view());
    std::erase(text, ',');
    std::size_t at = text.find_first_not_of(" \t\n\r\v\f");
    std::string digits;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits += text[at];
    }
    digits.erase(0, digits.find_first_not_of('0'));
    const std::string max = std::to_string(bidmoor::kMaxRelatedPageCount);
    if (digits.size() > max.size() || (digits.size() == max.size() && digits > max)) {
        return std::nullopt;
    }
    return digits.empty() ? 0 : std::stoll(digits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page = bidmoor::fuzz::Bytes(data, size);
    const std::optional<long long> count = bidmoor::RelatedPageCount(page);
    bidmoor::fuzz::Check(!count || (*count >= 0 && *count <= bidmoor::kMaxRelatedPageCount),
                         "a count within its bounds");
    bidmoor::fuzz::Check(count == LongWay(page), "the count read the long way");
    return 0;
}
