/*
 * Maps the pages' single-byte text to UTF-16 units and on to UTF-8, and UTF-16 units back to
 * bytes. One 32-entry table serves both directions, so the two stay each other's inverse,
 * undefined bytes included.
 */
#include "text/windows1252.h"

#include <array>
#include <cstddef>

namespace bidmoor {

namespace {

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char16_t Windows1252ToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kHigh1252[byte - 0x80] != 0) {
        // Byte 0x80 gives 0x20AC; byte 0x81 has a 0 in the table and falls through, to be returned
        // as 0x81.
        return kHigh1252[byte - 0x80];
    }
    return byte;
}

char Utf16ToWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < kHigh1252.size(); ++i) {
        // The second test undoes that fall-through: unit 0x81 matches the 0 at index 1 and gives
        // byte 0x81. Unit 0x80 matches nothing, as index 0 is taken by 0x20AC, and ends as "?".
        if (kHigh1252[i] == unit || (kHigh1252[i] == 0 && unit == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

void AppendUtf8(std::string& out, char16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

std::string Utf8FromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(out, Windows1252ToUtf16(static_cast<unsigned char>(byte)));
    }
    return out;
}

} // namespace bidmoor
