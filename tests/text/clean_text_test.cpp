#include "text/clean_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {
namespace {

struct CleanCase {
    const char* in;
    const char* out;
};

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
    EXPECT_EQ(CleanedText("\xA3"
                          "5 &amp; \xE9"),
              "\xA3"
              "5 & \xE9");
}

// The eleven steps as written: each one left-to-right pass of the text before it.
std::string CleanedStepByStep(std::string text) {
    const std::pair<std::string_view, std::string_view> steps[] = {
        {"&#34;", "\""},  {"&#38;", "&"}, {"&#39;", "'"}, {"<wbr>", ""},
        {"</wbr>", ""},   {"<b>", ""},    {"</b>", ""},   {"&amp;", "&"},
        {"&quot;", "\""}, {"%20", " "},   {"%2E", "."},
    };
    for (const auto& [what, with] : steps) {
        std::string out;
        std::size_t from = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, from)) {
            out.append(text, from, at - from).append(with);
            from = at + what.size();
        }
        text = out.append(text, from, std::string::npos);
    }
    return text;
}

// The replaced texts, pieces of them, and what one step's output can join up with.
const std::vector<std::string> kCleanPieces = {
    "&#34;", "&#38;", "&#39;", "<wbr>", "</wbr>", "<b>",    "</b>", "&amp;", "&quot;",
    "%20",   "%2E",   "&",     "<",     "%",      "&#3",    "#38;", "#39;",  "amp;",
    "quot;", "</",    "wbr>",  "b>",    "/b>",    "&am",    "&quo", "%2",    "20",
    "E",     "x",     "yz",    " ",     "\xA3",   "&nbsp;",
};

TEST(CleanText, AgreesWithTheStepsOnJoinedPieces) {
    std::mt19937 random(15);
    std::uniform_int_distribution<std::size_t> piece(0, kCleanPieces.size() - 1);
    std::uniform_int_distribution<int> count(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n) {
            text += kCleanPieces[piece(random)];
        }
        ASSERT_EQ(CleanedText(text), CleanedStepByStep(text)) << text;
        std::string inPlace = text;
        CleanText(inPlace);
        ASSERT_EQ(inPlace, CleanedStepByStep(text)) << text;
    }
}

// The scan reads blocks of 16 and 64 bytes: every replaced text, alone and after another, at
// every place across those edges and the end of the text.
TEST(CleanText, AgreesWithTheStepsAtEveryBlockEdge) {
    for (std::size_t first = 0; first < 11; ++first) {
        for (const std::string& second :
             {std::string(), std::string("&amp;"), std::string("<b>"), kCleanPieces[first]}) {
            for (std::size_t at = 0; at <= 140; ++at) {
                for (std::size_t after = 0; after <= 3; ++after) {
                    const std::string text = std::string(at, 'x') + kCleanPieces[first] + second +
                                             std::string(after, 'y');
                    ASSERT_EQ(CleanedText(text), CleanedStepByStep(text)) << text;
                }
            }
        }
    }
}

TEST(CleanText, AppendsAfterWhatIsThere) {
    std::string out = "Antiques: ";
    AppendCleanedText(out, "Tom &amp; <b>Jerry</b>");
    EXPECT_EQ(out, "Antiques: Tom & Jerry");
    AppendCleanedText(out, "&#38;amp;"); // left to the steps one by one
    EXPECT_EQ(out, "Antiques: Tom & Jerry&");
}

} // namespace
} // namespace bidmoor
