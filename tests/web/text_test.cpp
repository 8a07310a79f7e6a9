/*
 * Pins down the text helpers by tables of inputs and exact outputs, odd cases included. Positions
 * count from 0 and -1 means not found, but a negative position passed in is treated differently by
 * each helper. The replacing functions go through the text once per pattern, so the order of the
 * steps shows in the results.
 */
#include "web/text.h"

#include <gtest/gtest.h>

namespace bidmoor {
namespace {

struct CleanCase {
    const char* in;
    const char* out;
};

// Numeric codes are replaced before "&amp;", so "&amp;#39;" stops at "&#39;", while "&amp;quot;"
// goes on to become a quote because "&quot;" comes later. Matching is by case, which leaves "<B>"
// and "&AMP;" alone.
TEST(CleanText, AppliesTheElevenStepsInOrder) {
    const CleanCase cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"&amp;quot;", "\""},
        {"&amp;#39;", "&#39;"},
        {"<B>Bold</B>", "<B>Bold</B>"},
        {"a%20b%2Ec", "a b.c"},
        {"&#34;x&#34; &#38; &#39;y&#39;", "\"x\" & 'y'"},
        {"lo<wbr>ng</wbr> <b>bold</b>", "long bold"},
        {"&nbsp;&lt;&gt;&AMP;", "&nbsp;&lt;&gt;&AMP;"},
        {"&#38;amp;", "&"},     // "&#38;" goes before "&amp;", so the "&amp;" it makes goes too
        {"&amp;amp;", "&amp;"}, // a replacement's own output is not scanned again
        {"<<b>b>", "<b>"},      // nor is what closes up around it
        {"  spaced  ", "  spaced  "},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanedText(c.in), c.out) << c.in;
    }
}

TEST(CleanText, KeepsHighBytes) {
    // The literal is split because a hex escape takes in all hex digits that follow, and the 5
    // would become part of it.
    EXPECT_EQ(CleanedText("\xA3"
                          "5 &amp; \xE9"),
              "\xA3"
              "5 & \xE9");
}

TEST(Substring, ClampsAsTheCutRulesSay) {
    struct Case {
        Pos start;
        Pos end;
        const char* out;
    };
    const std::string text = "abcdefgh";
    // The end is exclusive and a negative start counts as 0. When the end lies past the text, the
    // length is kept and the start moves back: 15 to 20 asks for 5 characters and gets the last
    // five, "defgh". 6 to 20 asks for 14 and gets all eight.
    const Case cases[] = {
        {2, 5, "cde"},     {5, -1, ""},  {-3, 4, "abcd"},    {0, 0, ""},
        {4, 4, ""},        {5, 2, ""},   {0, 8, "abcdefgh"}, {6, 20, "abcdefgh"},
        {15, 20, "defgh"}, {-1, -1, ""}, {18, 20, "gh"},     {0, 1, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Substring(text, c.start, c.end), c.out) << c.start << "," << c.end;
    }
    EXPECT_EQ(Substring("", 0, 5), "");
}

TEST(FindLastBefore, StepsBackToTheOpeningCharacter) {
    const std::string page = "<a href=x><b>Name</b></a> (3)<i>";
    // 13 is the N of "Name", just after the "<b>" that fills 10 to 12.
    EXPECT_EQ(FindLastBefore(page, "<b>", 13), 10);
    EXPECT_EQ(FindLastBefore(page, "<a href=", 10), 0);
    EXPECT_EQ(FindLastBefore(page, "<", 0), 29);  // 0 searches the whole text
    EXPECT_EQ(FindLastBefore(page, "<", -1), 29); // -1 searches up to the last character
    EXPECT_EQ(FindLastBefore(page, "<", 500), 29);
    EXPECT_EQ(FindLastBefore("ab<", "<", -1), -1); // the last character itself is not searched
    EXPECT_EQ(FindLastBefore("<", "<", -1), 0);    // length 1: position 0 searches all
    EXPECT_EQ(FindLastBefore(page, "<", 0 + 1), 0);
    EXPECT_EQ(FindLastBefore("abc", "<", 2), -1);
    EXPECT_EQ(FindLastBefore("", "<", 0), -1);
}

TEST(GroupThousands, InsertsCommasFromTheRight) {
    // Characters are counted, not digits. "12.50" has five, so the comma goes before the last
    // three, giving "12,.50"; only plain digits group properly.
    const CleanCase cases[] = {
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

TEST(Find, ReturnsFirstPositionOrMinusOne) {
    const std::string text = "abcabc";
    EXPECT_EQ(Find(text, "bc"), 1);
    EXPECT_EQ(Find(text, "bc", 2), 4);
    // Only the final "c" is left from position 5, too short for a match.
    EXPECT_EQ(Find(text, "bc", 5), -1);
    EXPECT_EQ(Find(text, "x"), -1);
    EXPECT_EQ(Find(text, "a", -1), -1); // a failed search never restarts from the top
    EXPECT_EQ(Find(text, "a", 99), -1);
    EXPECT_EQ(Find(text, "ABC"), -1); // case matters
}

TEST(ReplaceAll, OnePassLeftToRight) {
    std::string s = "list/list/x";
    ReplaceAll(s, "list/", "newtoday/all/");
    EXPECT_EQ(s, "newtoday/all/newtoday/all/x");
    std::string t = "aaa";
    // The first two letters become one "a", and the scan goes on behind it with a single "a" left,
    // so the result is "aa" and not "a".
    ReplaceAll(t, "aa", "a");
    EXPECT_EQ(t, "aa");
}

} // namespace
} // namespace bidmoor
