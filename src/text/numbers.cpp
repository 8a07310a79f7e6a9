#include "text/numbers.h"

#include <climits>
#include <cstring>

namespace bidmoor {

void GroupThousands(std::string& digits) {
    if (digits.size() > 3) {
        digits = GroupedThousands(std::string_view(digits));
    }
}

std::string GroupedThousands(std::string_view digits) {
    if (digits.size() <= 3) {
        return std::string(digits);
    }
    std::string out(digits.size() + (digits.size() - 1) / 3, ',');
    char* to = out.data();
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    std::memcpy(to, digits.data(), lead);
    to += lead;
    for (std::size_t at = lead; at < digits.size(); at += 3) {
        ++to; // the ","
        std::memcpy(to, digits.data() + at, 3);
        to += 3;
    }
    return out;
}

long long LeadingInteger(std::string_view text) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (value > (LLONG_MAX - digit) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

} // namespace bidmoor
