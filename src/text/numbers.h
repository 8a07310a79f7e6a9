#pragma once
// Reading and writing whole numbers in byte text.

#include <cstddef>
#include <string>
#include <string_view>

namespace bidmoor {

// Inserts "," before every third character counted from the right, never at the front.
void GroupThousands(std::string& digits);
std::string GroupedThousands(std::string_view digits);

// An optional sign and the digits after it, read from the start up to the first other character:
// the value, clamped to the range of long long, and the bytes read. Both are 0 when no digit
// follows the sign ("", "-", "x", " 5": no blank is skipped). Every `passedOver` byte after the
// sign is read over as if it were not there (the "," that groups thousands); '\0' passes over
// nothing. The one reader of whole numbers: callers put their own rules (blanks, whole text,
// range, no sign) on top of it.
struct LeadingNumber {
    long long value = 0;
    std::size_t length = 0;
};
LeadingNumber ReadLeadingNumber(std::string_view text, char passedOver = '\0');

// ReadLeadingNumber(text).value: 0 when the text starts with no number.
long long LeadingInteger(std::string_view text);

} // namespace bidmoor
