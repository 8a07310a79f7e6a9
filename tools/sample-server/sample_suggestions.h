#pragma once
// The keyword suggestion service's pages: for a word, the search terms that hold it, most
// searched first, each a table row with its count after "&nbsp;" and its link to the term's own
// suggestions, the term percent-encoded ("%20" for a blank, "%2E" for a ".").

#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::sample {

struct Suggestion {
    std::string term;
    long count = 0;
};

// The word of a request target "...?term=WORD", "%XX" decoded; empty when there is none.
std::string SuggestedWord(std::string_view target);
// The terms of a word, in the page's order: six to fifteen of them, the same for the same seed
// and word. None for an empty word.
std::vector<Suggestion> Suggestions(std::string_view word, unsigned seed);
// The page; `serviceUrl` is "http://HOST:PORT" of the service.
std::string SuggestionPage(std::string_view serviceUrl, std::string_view target, unsigned seed);
// A term as its link writes it.
std::string EncodedTerm(std::string_view term);

} // namespace bidmoor::sample
