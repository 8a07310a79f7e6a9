#pragma once
// Case rules of the byte texts the lists show and search.

#include <functional>
#include <string>
#include <string_view>

namespace bidmoor {

// Every letter of `text` upper-cased as Windows-1252 does it (ASCII, the accented letters and the
// three Latin pairs of 0x8A to 0x9F); other bytes unchanged.
std::string UpperCased(std::string_view text);

// The first row from `start` to the last whose text, upper-cased, contains `word` upper-cased;
// -1 when none does. No wrap-around.
long FindRowContaining(long rowCount, long start, std::string_view word,
                       const std::function<std::string_view(long row)>& rowText);

} // namespace bidmoor
