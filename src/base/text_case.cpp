/*
 * Upper-cases byte texts through a fixed mapping that ignores the locale, and searches rows by
 * comparing upper-cased copies.
 */
#include "base/text_case.h"

namespace bidmoor {

namespace {

unsigned char UpperByte(unsigned char b) {
    if (b >= 'a' && b <= 'z') {
        return static_cast<unsigned char>(b - 0x20);
    }
    // 0xF7 is the division sign; subtracting 0x20 would turn it into 0xD7, the multiplication
    // sign.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
        return static_cast<unsigned char>(b - 0x20);
    }
    switch (b) {
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
        return static_cast<unsigned char>(b - 0x10);
    // Subtracting 0x20 here would give 0xDF, the sharp s.
    case 0xFF: // y diaeresis
        return 0x9F;
    default:
        return b;
    }
}

} // namespace

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    }
    return upper;
}

long FindRowContaining(long rowCount, long start, std::string_view word,
                       const std::function<std::string_view(long row)>& rowText) {
    const std::string upperWord = UpperCased(word);
    // A negative start means row 0, a start at or past rowCount finds nothing, and an empty word
    // matches the first row tested.
    for (long row = start < 0 ? 0 : start; row < rowCount; ++row) {
        if (UpperCased(rowText(row)).find(upperWord) != std::string::npos) {
            return row;
        }
    }
    return -1;
}

} // namespace bidmoor
