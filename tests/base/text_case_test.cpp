#include "base/text_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {
namespace {

TEST(UpperCased, FollowsWindows1252) {
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"acme Wholesale 12", "ACME WHOLESALE 12"},
        {"caf\xe9 \xe0 \xfe", "CAF\xc9 \xc0 \xde"},
        {"\xf7 \xdf \xb5", "\xf7 \xdf \xb5"}, // division sign, sharp s, micro: no capitals
        {"\x9a\x9c\x9e\xff", "\x8a\x8c\x8e\x9f"},
        {"\xa3 5 & <b>", "\xa3 5 & <B>"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCased(c.text), c.upper) << c.text;
    }
}

TEST(FindRowContaining, SearchesForwardWithoutWrapIgnoringCase) {
    const std::vector<std::string> rows{"Fishing Rods", "Golf Clubs", "fly FISHING",
                                        "CAF\xc9 Tables"};
    const auto text = [&](long r) { return std::string_view(rows[std::size_t(r)]); };
    const struct {
        long start;
        const char* word;
        long found;
    } cases[] = {
        {0, "fish", 0},           {1, "fish", 2},  {3, "fish", -1},   {2, "golf", -1},
        {0, "CLUBS", 1},          {-1, "rods", 0}, {0, "caf\xe9", 3}, {0, "ing r", 0},
        {0, "tables chairs", -1}, {4, "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindRowContaining(long(rows.size()), c.start, c.word, text), c.found)
            << "\"" << c.word << "\" from row " << c.start;
    }
    EXPECT_EQ(FindRowContaining(0, 0, "a", text), -1);
}

} // namespace
} // namespace bidmoor
