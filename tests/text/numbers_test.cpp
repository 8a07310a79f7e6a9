#include "text/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace bidmoor {
namespace {

struct GroupCase {
    const char* in;
    const char* out;
};

TEST(GroupThousands, InsertsCommasFromTheRight) {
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

} // namespace
} // namespace bidmoor
