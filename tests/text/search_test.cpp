/*
 * Checks the byte searches and the text helpers built around them. Small tables fix the edge rules
 * by hand. After that the searches are compared with a simpler one: Find with the standard
 * library's find, and FindFirstOfEach with one Find for each text, first on every short text of
 * two letters and then on long repetitive ones. Because of that chain, a failure in both should be
 * looked for in Find first. Positions are signed, and -1 means not found.
 */
#include "text/search.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {
namespace {

TEST(Substring, ClampsAsTheCutRulesSay) {
    struct Case {
        Pos start;
        Pos end;
        const char* out;
    };
    const std::string text = "abcdefgh";
    // A negative start becomes 0, so -3 to 4 gives "abcd". An end past the text keeps the length
    // asked for and moves the cut back: 15 to 20 asks for five characters and gets the last five,
    // "defgh". 6 to 20 asks for 14, more than the text has, and gets all eight.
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
    // "<b>" fills positions 10 to 12, so the match ends just before 13, the position the search
    // looks back from.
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

TEST(Find, ReturnsFirstPositionOrMinusOne) {
    const std::string text = "abcabc";
    EXPECT_EQ(Find(text, "bc"), 1);
    // Starting at 2 skips the match at 1. The result still counts from the start of the text, not
    // from where the search began.
    EXPECT_EQ(Find(text, "bc", 2), 4);
    EXPECT_EQ(Find(text, "bc", 5), -1);
    EXPECT_EQ(Find(text, "x"), -1);
    EXPECT_EQ(Find(text, "a", -1), -1); // a failed search never restarts from the top
    EXPECT_EQ(Find(text, "a", 99), -1);
    EXPECT_EQ(Find(text, "ABC"), -1); // case matters
}

TEST(Find, FindsAtTheEdgesAndOverlaps) {
    const std::string text = "a.b..c.localhost";
    EXPECT_EQ(Find(text, ".localhost"), 6);
    EXPECT_EQ(Find(text, "localhost", 7), 7); // the probe ends where the text does
    EXPECT_EQ(Find(text, "localhostx"), -1);  // one past the end
    EXPECT_EQ(Find(text, ".."), 3);
    EXPECT_EQ(Find("aaaa", "aa", 1), 1); // occurrences that overlap
    EXPECT_EQ(Find("aaaa", "aaa", 2), -1);
    EXPECT_EQ(Find(text, ""), 0); // the empty probe stands at the start
    // The text has 16 bytes, so 16 is its end, where an empty probe still fits, and 17 lies beyond
    // it.
    EXPECT_EQ(Find(text, "", 16), 16);
    EXPECT_EQ(Find(text, "", 17), -1);
    EXPECT_EQ(Find("", ""), 0);
    EXPECT_EQ(Find("", "a"), -1);
    // The explicit lengths keep the zero bytes in text and probe, which a plain C string would end
    // at.
    EXPECT_EQ(Find(std::string_view("a\0b\0c", 5), std::string_view("\0c", 2)), 3);
}

TEST(Find, AgreesWithAPlainSearchOnShortTexts) {
    const std::string_view probes[] = {"", ".", "..", ".a", "a.", ".a.", "aa", "a.a.", "...."};
    for (int length = 0; length <= 10; ++length) {
        // Each bit picks one character, the lowest bit the first, so the counter runs through
        // every text of this length. With length 3, bits 5 gives ".a.".
        for (int bits = 0; bits < (1 << length); ++bits) {
            std::string text;
            for (int i = 0; i < length; ++i) {
                text.push_back((bits >> i & 1) != 0 ? '.' : 'a');
            }
            for (const std::string_view probe : probes) {
                for (Pos from = 0; from <= length + 1; ++from) {
                    // The standard find gives npos for a start past the end and lets an empty
                    // probe match at the end itself, so from may run to length + 1.
                    const std::size_t at =
                        std::string_view(text).find(probe, static_cast<std::size_t>(from));
                    ASSERT_EQ(Find(text, probe, from),
                              at == std::string_view::npos ? -1 : static_cast<Pos>(at))
                        << text << " " << probe << " " << from;
                }
            }
        }
    }
}

TEST(ReplaceAll, OnePassLeftToRight) {
    std::string s = "list/list/x";
    // Each replacement is 8 characters longer than the match, so the text grows from 11 to 27 and
    // the second match moves while the work goes on.
    ReplaceAll(s, "list/", "newtoday/all/");
    EXPECT_EQ(s, "newtoday/all/newtoday/all/x");
    std::string t = "aaa";
    // The match at 0 becomes "a" and the search goes on behind it, where a single "a" is left.
    // Searching the result again would shrink it to "a".
    ReplaceAll(t, "aa", "a");
    EXPECT_EQ(t, "aa");
    // Replacements no longer than what they replace, at the ends, side by side, and by nothing.
    const struct {
        const char* text;
        const char* what;
        const char* with;
        const char* out;
    } cases[] = {
        {"abcabc", "bc", "XY", "aXYaXY"},   {"&amp;x&amp;", "&amp;", "&", "&x&"},
        {"&amp;&amp;", "&amp;", "&", "&&"}, {"a--b--", "--", "", "ab"},
        {"----", "--", "-", "--"},          {"none", "x", "", "none"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.what, c.with);
        EXPECT_EQ(text, c.out) << c.text;
    }
}

TEST(Trimmed, RemovesWhiteSpaceAtBothEnds) {
    EXPECT_EQ(Trimmed(" \t red shoes \r\n"), "red shoes");
    EXPECT_EQ(Trimmed("   "), "");
    // Blanks inside the text stay as they are.
    EXPECT_EQ(Trimmed("a  b"), "a  b");
    EXPECT_EQ(Trimmed("\xA0x\xA0"), "\xA0x\xA0"); // a no-break space is no white space
}

TEST(FindFirstOfEach, GivesWhatFindGivesForEveryText) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string_view> whats;
        // One position for each entry of whats, in the same order, with -1 for a text that does
        // not occur.
        std::vector<Pos> first;
    };
    // In "ushers", "she" starts at 1 and both "he" and "hers" at 2: starts are reported, though
    // the matches end in different places. In the last case the first link begins at 9 and takes
    // 39 bytes with its tag, so the second begins at 39 + 9 = 48. The literals with \xA3 are split
    // because a hex escape would also swallow the digits after it.
    const Case cases[] = {
        {"nothing to find", "abc", {}, {}},
        {"overlapping texts", "ushers", {"he", "she", "his", "hers"}, {2, 1, -1, 2}},
        {"one text inside another", "xabcx", {"abc", "b", "bc", "x"}, {1, 2, 2, 0}},
        {"equal texts", "a-b-a", {"b", "b", "a"}, {2, 2, 0}},
        {"the empty text", "abc", {"", "c"}, {0, 2}},
        {"an empty page", "", {"", "a"}, {0, -1}},
        {"longer than the page", "ab", {"abc"}, {-1}},
        {"after a failed longer match", "aaab", {"aaaa", "aab"}, {-1, 1}},
        {"high bytes",
         "\xA3"
         "5 \xA3"
         "50",
         {"\xA3"
          "50",
          "\xA3"},
         {3, 0}},
        {"keys of an overview page",
         "<a href=\"http://h/Art/ListingItemList\"><a href=\"http://h/Art/Oil/ListingItemList\">",
         {"http://h/Art/Oil/ListingItemLis", "http://h/Art/ListingItemLis"},
         {48, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFirstOfEach(c.text, c.whats), c.first) << c.what;
    }
}

// Against the one-text search on every short text of a small alphabet, where failure links cross
// between the searched texts most often.
TEST(FindFirstOfEach, AgreesWithFindOnShortTexts) {
    // Texts that start with either byte, and texts that all start with one.
    const std::vector<std::vector<std::string_view>> sets = {
        {"a", "ab", "aab", "aba", "bab", "bb", "abba", "baa"},
        {"a", "ab", "aab", "aba", "abba", "abab"},
    };
    for (const auto& whats : sets) {
        for (int length = 0; length <= 9; ++length) {
            for (int bits = 0; bits < (1 << length); ++bits) {
                std::string text;
                for (int i = 0; i < length; ++i) {
                    text.push_back((bits >> i & 1) != 0 ? 'b' : 'a');
                }
                std::vector<Pos> expected;
                for (const std::string_view what : whats) {
                    expected.push_back(Find(text, what));
                }
                // ASSERT ends the test at the first difference; with 1023 texts for each set,
                // EXPECT could flood the output.
                ASSERT_EQ(FindFirstOfEach(text, whats), expected) << text;
            }
        }
    }
}

// Texts that all start alike, as the keys of an overview page do: found by their shared start,
// also where its occurrences overlap, where many share the byte after it, and where the page is
// made of their own bytes over and over.
TEST(FindFirstOfEach, GivesWhatFindGivesForTextsThatStartAlike) {
    const std::vector<std::string> keySets[] = {
        {"http://h/a/Lis", "http://h/b/Lis", "http://h/ab/Lis", "http://h/", "http://h/a/Lis"},
        {"aaaa", "aaaab", "aaaaab", "aaaaaaaa"},
        {"http://h/c0", "http://h/c1", "http://h/c2", "http://h/c3", "http://h/c4", "http://h/c5",
         "http://h/c6", "http://h/c7", "http://h/c8", "http://h/c9", "http://h/c10"},
        {std::string(200, 'a') + "b", std::string(300, 'a') + "c"},
    };
    // In the second page the "b" stands at 100, so "aaaab" is found at 96 and "aaaaab" at 95. In
    // the fourth, the "c" at 100000 puts the key of 300 letters at 99700, and the "b" at 101001
    // puts the key of 200 at 100801.
    const std::vector<std::string> pages = {
        "<a href=\"http://h/b/List\">b</a><a href=\"http://h/a/List\">a</a>http://h/ab/Lis",
        std::string(100, 'a') + "b" + std::string(7, 'a'),
        "http://h/c1 http://h/c10 http://h/c9 http://h/c" + std::string(3, '1'),
        std::string(100000, 'a') + "c" + std::string(1000, 'a') + "b",
        "",
    };
    for (const auto& keys : keySets) {
        // The views point into keys, which has to stay unchanged while they are in use.
        const std::vector<std::string_view> whats(keys.begin(), keys.end());
        for (const std::string& page : pages) {
            std::vector<Pos> expected;
            for (const std::string_view what : whats) {
                expected.push_back(Find(page, what));
            }
            EXPECT_EQ(FindFirstOfEach(page, whats), expected)
                << keys.front() << " in " << page.substr(0, 60);
        }
    }
}

TEST(Find, AgreesWithAPlainSearchOnTextsOfTheProbesOwnBytes) {
    // Every place passes the first-and-last test: the search goes on linearly all the same.
    const std::string text = std::string(50000, 'a') + "b" + std::string(50000, 'a');
    // All four probes begin and end with 'a'. The first is found at 50000 - 100 = 49900 and the
    // second at the start, while the last two do not occur, so the whole text is searched for
    // them.
    for (const std::string& probe :
         {std::string(100, 'a') + "b" + std::string(99, 'a'), std::string(300, 'a'),
          "a" + std::string(100, 'b') + "a", std::string(60, 'a') + "c" + std::string(3, 'a')}) {
        const std::size_t at = std::string_view(text).find(probe);
        EXPECT_EQ(Find(text, probe), at == std::string_view::npos ? -1 : static_cast<Pos>(at));
        // The cast turns npos, the largest size_t, into -1 in the signed Pos, which is the value
        // Find gives for no match.
        EXPECT_EQ(Find(text, probe, 10), static_cast<Pos>(std::string_view(text).find(probe, 10)));
    }
}

TEST(SubstringView, IsTheCutOfSubstring) {
    const std::string text = "abcdefgh";
    // Both ranges reach past the two ends of the eight characters, so each clamping rule is met,
    // also with start behind end.
    for (Pos start = -3; start <= 10; ++start) {
        for (Pos end = -2; end <= 12; ++end) {
            const std::string_view cut = SubstringView(text, start, end);
            EXPECT_EQ(std::string(cut), Substring(text, start, end)) << start << "," << end;
            // The address of an empty view is left open; a view with bytes has to lie inside text,
            // as it is no copy.
            if (!cut.empty()) {
                EXPECT_GE(cut.data(), text.data());
                EXPECT_LE(cut.data() + cut.size(), text.data() + text.size());
            }
        }
    }
}

TEST(UpperCased, FollowsWindows1252) {
    // The distance to the capital is not the same everywhere: 0xE9 goes down by 0x20 to 0xC9, 0x9A
    // by 0x10 to 0x8A, and 0xFF by 0x60 to 0x9F.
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
    // A negative start counts as row 0, and a start past the last row finds nothing, not even the
    // empty word. The word is matched as one piece: "ing r" is found across the blank in "Fishing
    // Rods", but "tables chairs" is not found in a row that has just the first half.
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
    // The count passed in bounds the search, not the rows the accessor could give.
    EXPECT_EQ(FindRowContaining(0, 0, "a", text), -1);
}

} // namespace
} // namespace bidmoor
