/*
 * Groups digit strings by copying them into a buffer already filled with commas, and reads numbers
 * in one forward scan that tracks sign, value and overflow separately; the plain integer reader is
 * that scan with its length dropped.
 */
#include "text/numbers.h"

#include <climits>
#include <cstddef>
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
    // Seven digits give 7 + 6 / 3 = 9 bytes; subtracting one first keeps six digits at one comma.
    std::string out(digits.size() + (digits.size() - 1) / 3, ',');
    char* to = out.data();
    // A first group of one to three digits leaves a multiple of three, so each later copy stays in
    // bounds.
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

LeadingNumber ReadLeadingNumber(std::string_view text, char passedOver) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    long long value = 0;
    bool digits = false;
    bool clamped = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == passedOver && passedOver != '\0') {
            continue;
        }
        if (c < '0' || c > '9') {
            break;
        }
        digits = true;
        const int digit = c - '0';
        // Past the range the digits are still read, so that the length covers them.
        if (clamped || value > (LLONG_MAX - digit) / 10) {
            clamped = true;
            continue;
        }
        value = value * 10 + digit;
    }
    // A lone sign or passed-over bytes alone also report length 0.
    if (!digits) {
        return {};
    }
    if (clamped) {
        // LLONG_MIN's own digits exceed LLONG_MAX, so they arrive here and still give the exact
        // value.
        return {negative ? LLONG_MIN : LLONG_MAX, at};
    }
    return {negative ? -value : value, at};
}

long long LeadingInteger(std::string_view text) {
    return ReadLeadingNumber(text).value;
}

} // namespace bidmoor
