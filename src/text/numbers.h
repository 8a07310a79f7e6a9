#pragma once
// Reading and writing whole numbers in byte text.

#include <string>
#include <string_view>

namespace bidmoor {

// Inserts "," before every third character counted from the right, never at the front.
void GroupThousands(std::string& digits);
std::string GroupedThousands(std::string_view digits);

// An optional sign and the digits after it, read from the start up to the first other character;
// 0 when the text starts with neither. Clamped to the range of long long.
long long LeadingInteger(std::string_view text);

} // namespace bidmoor
