// The text primitives every page parser uses. The input's first 8 bytes are two positions, then
// come a searched text, a replacement and the page text; the page's first lines are searched for
// as well. The automaton search must agree with the one-text search.

#include "fuzz_input.h"

#include "pages/auctions_count.h"
#include "text/clean_text.h"
#include "text/numbers.h"
#include "text/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using bidmoor::Pos;
using bidmoor::fuzz::Check;

// The eleven cleaning steps one pass after another, as the one-pass cleaning must give them.
std::string CleanedStepByStep(std::string text) {
    // The order of the rows is part of the result, as a later step sees what an earlier one made.
    // "&#38;amp;" becomes "&amp;" in the second step and "&" in the eighth, while "&#38;#34;"
    // stops at "&#34;", because the step for that text has already run.
    const std::pair<std::string_view, std::string_view> steps[] = {
        {"&#34;", "\""},  {"&#38;", "&"}, {"&#39;", "'"}, {"<wbr>", ""},
        {"</wbr>", ""},   {"<b>", ""},    {"</b>", ""},   {"&amp;", "&"},
        {"&quot;", "\""}, {"%20", " "},   {"%2E", "."},
    };
    for (const auto& [what, with] : steps) {
        bidmoor::ReplaceAll(text, what, with);
    }
    return text;
}

// Compares addresses, not characters: an equal text stored elsewhere fails. An empty part passes
// first, since its pointer need not point into the whole.
bool Inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t positions[2] = {0, 0};
    // Input shorter than 8 bytes leaves the missing position bytes zero: 5 bytes fill the first
    // position and one byte of the second. The positions are taken raw, so they can be negative or
    // far past the text.
    const std::size_t head = std::min(size, sizeof positions);
    std::memcpy(positions, data, head);
    std::string_view text = bidmoor::fuzz::Bytes(data + head, size - head);
    const std::string_view what = bidmoor::fuzz::TakeLine(text);
    const std::string_view with = bidmoor::fuzz::TakeLine(text);
    const Pos start = positions[0];
    const Pos end = positions[1];

    // The searched text and the replacement are off the front by now, so positions count from the
    // start of the page text.
    const Pos found = bidmoor::Find(text, what, start);
    Check(found == -1 ||
              (found >= start && text.substr(static_cast<std::size_t>(found)).starts_with(what)),
          "Find gives a place of the text at or after the start");

    std::vector<std::string_view> whats{what, with};
    // A second view is shortened here, so that the search below still runs over the whole page
    // text. With the 14 lines there are at most 16 searched texts, and repeated ones are kept.
    std::string_view lines = text;
    for (int i = 0; i < 14 && !lines.empty(); ++i) {
        whats.push_back(bidmoor::fuzz::TakeLine(lines).substr(0, 40));
    }
    const std::vector<Pos> first = bidmoor::FindFirstOfEach(text, whats);
    for (std::size_t i = 0; i < whats.size(); ++i) {
        Check(first[i] == bidmoor::Find(text, whats[i]), "FindFirstOfEach agrees with Find");
    }

    const std::string_view cut = bidmoor::SubstringView(text, start, end);
    Check(Inside(cut, text), "a cut lies inside its text");
    Check(bidmoor::Substring(text, start, end) == cut, "Substring is SubstringView's cut");

    const Pos last = bidmoor::FindLastBefore(text, what, start);
    // The size is compared before the character is read, so a place past the end fails the check
    // instead of being indexed.
    Check(last == -1 || (last < static_cast<Pos>(text.size()) &&
                         text[static_cast<std::size_t>(last)] == what.front()),
          "FindLastBefore gives the probe's first character");

    std::string cleaned(text);
    bidmoor::CleanText(cleaned);
    // Each replacement is shorter than the text it replaces, such as one character for the five of
    // "&#34;".
    Check(cleaned.size() <= text.size(), "cleaning never lengthens");
    Check(cleaned == CleanedStepByStep(std::string(text)), "one pass gives what the steps give");
    Check(bidmoor::CleanedText(text) == cleaned, "a cleaned copy is the text cleaned in place");

    std::string replaced(text);
    bidmoor::ReplaceAll(replaced, what, with);
    if (what.empty()) {
        Check(replaced == text, "nothing replaces the empty text");
    }

    std::string digits;
    for (const char c : text.substr(0, 64)) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    std::string grouped = bidmoor::GroupedThousands(digits);
    // Seven digits need (7 - 1) / 3 = 2 commas, three digits need none. No digits is a case of its
    // own, because size() - 1 would wrap round to a huge unsigned number.
    Check(grouped.size() == digits.size() + (digits.empty() ? 0 : (digits.size() - 1) / 3),
          "one comma per three digits");
    grouped.erase(std::remove(grouped.begin(), grouped.end(), ','), grouped.end());
    Check(grouped == digits, "grouping keeps the digits");

    const long long number = bidmoor::LeadingWholeNumber(text);
    Check(number >= 0, "a whole number");
    const double total = static_cast<double>(positions[1]);
    // The second position serves again as the total; zero or a negative one must print as "0.00%".
    // A number of 1 with a total of 3 gives "33.33%".
    const double share = total > 0 ? static_cast<double>(number) / total * 100.0 : 0.0;
    char printed[400];
    std::snprintf(printed, sizeof printed, "%.2f%%", share);
    Check(bidmoor::PercentageText(number, total) == printed, "a percentage as printf writes it");
    return 0;
}
