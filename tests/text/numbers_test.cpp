/*
 * Checks number formatting and number reading with tables of inputs and expected results, walked
 * by loops that print the failing input. The grouping works on text alone and puts commas between
 * characters whether or not they are digits. The two readers stop at the first character that
 * cannot belong to the number and clamp at the ends of long long. The second one also tells how
 * many bytes it used and can pass over one chosen separator.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace bidmoor {
namespace {

struct GroupCase {
    const char* in;
    const char* out;
};

TEST(GroupThousands, InsertsCommasFromTheRight) {
    // Threes are counted from the right end of the whole text: "12.50" has five characters and
    // becomes "12,.50", and a comma already there counts as one.
    const GroupCase cases[] = {
        {"", ""},
        {"1", "1"},
        {"12", "12"},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"1,234", "1,,234"},
        {"12.50", "12,.50"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GroupedThousands(c.in), c.out) << c.in;
    }
}

TEST(LeadingInteger, ReadsSignAndDigitsUpToTheFirstOtherCharacter) {
    const struct {
        const char* text;
        long long value;
    } cases[] = {
        {"12", 12},
        {"12.99", 12},
        {"-3x", -3},
        {"+7", 7},
        {"", 0},
        {"-", 0},
        {" 5", 0}, // no blank is skipped
        {"3d 04h", 3},
        {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
    }
}

TEST(ReadLeadingNumber, ReadsTheValueAndTheBytesOfASignAndDigits) {
    const struct {
        // A string_view, so that an entry can hold a zero byte; its literal is split because "\06"
        // would be a single octal escape.
        std::string_view text;
        char passedOver;
        long long value;
        // Passed-over separators count, even a trailing one ("1,,2," gives 5), but without a digit
        // the length is 0.
        std::size_t length;
    } cases[] = {
        {"", '\0', 0, 0},
        {"-", '\0', 0, 0},
        {"+", '\0', 0, 0},
        {"+5", '\0', 5, 2},
        {"-5", '\0', -5, 2},
        {"-0", '\0', 0, 2},
        {"007", '\0', 7, 3},
        {"12abc", '\0', 12, 2},
        {" 5", '\0', 0, 0}, // no blank is skipped, before the sign or after it
        {"- 5", '\0', 0, 0},
        {"--5", '\0', 0, 0},
        {"+-5", '\0', 0, 0},
        {"9223372036854775807", '\0', LLONG_MAX, 19},
        {"-9223372036854775808", '\0', LLONG_MIN, 20},
        // Past the range the value is clamped and the digits are still read.
        {"9223372036854775808", '\0', LLONG_MAX, 19},
        {"-9223372036854775809", '\0', LLONG_MIN, 20},
        {"99999999999999999999x", '\0', LLONG_MAX, 20},
        {"1,234", '\0', 1, 1},
        {"1,234", ',', 1234, 5},
        {"1,234.50", ',', 1234, 5},
        {"-1,000", ',', -1000, 6},
        {",5", ',', 5, 2},
        {"1,,2,", ',', 12, 5},
        {",", ',', 0, 0},
        {",-5", ',', 0, 0}, // the sign comes first
        {"9,223,372,036,854,775,808", ',', LLONG_MAX, 25},
        {std::string_view("5\0"
                          "6",
                          3),
         '\0', 5, 1}, // '\0' passes over nothing
    };
    for (const auto& c : cases) {
        const LeadingNumber number = ReadLeadingNumber(c.text, c.passedOver);
        // As an int, '\0' shows up as 0 in the message.
        EXPECT_EQ(number.value, c.value) << c.text << " over " << int{c.passedOver};
        EXPECT_EQ(number.length, c.length) << c.text << " over " << int{c.passedOver};
    }
}

} // namespace
} // namespace bidmoor
