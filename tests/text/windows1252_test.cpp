/*
 * Checks that the conversion to UTF-16 can be undone for all 256 bytes and that characters without
 * a byte become a question mark.
 */
#include "text/windows1252.h"

#include <gtest/gtest.h>

namespace bidmoor {
namespace {

TEST(Windows1252, MapsBothWaysAndWritesQuestionMarksForTheRest) {
    EXPECT_EQ(Windows1252ToUtf16(0x80), u'\u20AC');
    EXPECT_EQ(Windows1252ToUtf16(0xA3), u'\u00A3');
    EXPECT_EQ(Windows1252ToUtf16(0x81), u'\u0081'); // undefined: itself
    EXPECT_EQ(Windows1252ToUtf16('A'), u'A');
    for (int b = 0; b < 256; ++b) {
        // Where char is signed, 0x80 would otherwise compare as -128.
        EXPECT_EQ(static_cast<unsigned char>(
                      Utf16ToWindows1252(Windows1252ToUtf16(static_cast<unsigned char>(b)))),
                  b);
    }
    EXPECT_EQ(Utf16ToWindows1252(u'\u4E2D'), '?');
    EXPECT_EQ(Utf16ToWindows1252(u'\u0100'), '?');
}

} // namespace
} // namespace bidmoor
