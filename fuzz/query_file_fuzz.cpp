// The query file reader on any bytes: a file it accepts writes back into bytes it reads the same.

#include "hotitems/query_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto settings = bidmoor::ReadQueryFileBytes(bytes);
    if (!settings) {
        return 0;
    }
    const auto again = bidmoor::ReadQueryFileBytes(bidmoor::WriteQueryFileBytes(*settings));
    if (!again || !(*again == *settings)) {
        __builtin_trap();
    }
    return 0;
}
