/*
 * Builds the suggestion service's page for the word in a request target. SuggestionPage gets the
 * word from SuggestedWord and its terms with falling counts from Suggestions, then writes a row
 * for each, using EncodedTerm in the link and HtmlText for what is shown. Nothing is kept between
 * calls; the random numbers are seeded from the word and the seed alone.
 */
#include "sample_suggestions.h"

#include "sample_catalog.h"
#include "sample_content.h"

#include <cctype>

namespace bidmoor::sample {

namespace {

// "%" stands for the word, so "new %" turns "lamp" into "new lamp". The bare "%" comes first,
// which gives the word itself the highest count.
constexpr std::string_view kPatterns[] = {
    "%",       "new %", "used %", "% case",        "vintage %",
    "% parts", "% 2.0", "mini %", "% accessories", "cheap %",
    "% lot",   "% set", "rare %", "% charger",     "% for kids",
};

} // namespace

std::string SuggestedWord(std::string_view target) {
    const auto at = target.find("term=");
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view raw = target.substr(at + 5);
    return PercentDecoded(raw);
}

std::vector<Suggestion> Suggestions(std::string_view word, unsigned seed) {
    std::vector<Suggestion> terms;
    if (word.empty()) {
        return terms;
    }
    Rng rng(WordHash(word, seed));
    // The upper bound is the number of patterns, which the loop indexes unchecked; change both
    // together.
    const long wanted = rng.Range(6, 15);
    long count = rng.Range(20000, 90000);
    for (long i = 0; i < wanted; ++i) {
        const std::string_view pattern = kPatterns[i];
        std::string term;
        for (const char c : pattern) {
            if (c == '%') {
                term += word;
            } else {
                term += c;
            }
        }
        terms.push_back({std::move(term), count});
        // Takes off at most a third plus one, so 30000 drops by 1 to 10001. This keeps the rows in
        // falling order until the floor of 1.
        count -= rng.Range(1, count / 3 + 1);
        if (count < 1) {
            count = 1;
        }
    }
    return terms;
}

std::string EncodedTerm(std::string_view term) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : term) {
        // A negative char would be undefined for isalnum and would index kHex out of range. "." is
        // 0x2E and becomes "%2E".
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string SuggestionPage(std::string_view serviceUrl, std::string_view target, unsigned seed) {
    const std::string word = SuggestedWord(target);
    const std::vector<Suggestion> terms = Suggestions(word, seed);
    std::string page = "<html>\n<head><title>Keyword Selector Tool</title></head>\n<body>\n"
                       "<h1>Keyword Selector Tool</h1>\n";
    if (terms.empty()) {
        page += "<p>Enter a word to see how often it was searched last month.</p>\n";
        return page + "</body>\n</html>\n";
    }
    page += "<p>Searches done last month for terms that hold <b>" + HtmlText(word) +
            "</b>:</p>\n<table>\n<tr><th>Count</th><th>Search Term</th></tr>\n";
    for (const Suggestion& suggestion : terms) {
        // The count ends 15 characters before the link's "<": "</td><td>&nbsp;".
        page += "<tr><td>&nbsp;" + std::to_string(suggestion.count) + "</td><td>&nbsp;<a href=\"" +
                std::string(serviceUrl) +
                "/d/searchinventory/suggestion/?term=" + EncodedTerm(suggestion.term) +
                "&mkt=us&lang=en_US\">" + HtmlText(suggestion.term) + "</a></td></tr>\n";
    }
    return page + "</table>\n</body>\n</html>\n";
}

} // namespace bidmoor::sample
