#pragma once
// Finding and cutting byte text, the primitives every page parser uses.

#include "text/pos.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// First position of `what` at or after `from`, or -1. A negative `from` (a failed search carried
// forward) finds nothing, so a missing marker can never restart a scan from the top of a page.
Pos Find(std::string_view text, std::string_view what, Pos from = 0);

// Find(text, what) of every one of `whats`, in one pass over the text (a search automaton), so
// that locating thousands of texts costs no more than reading the page once.
std::vector<Pos> FindFirstOfEach(std::string_view text, const std::vector<std::string_view>& whats);

// Replaces every occurrence of `what` by `with` in one left-to-right pass.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with);

// Characters from `start` up to, not including, `end`, with the clamping rules of the cut:
// end <= 0 gives nothing, a negative start counts as 0, an end past the length keeps the last
// (end - start) characters of the whole text.
std::string Substring(std::string_view text, Pos start, Pos end);
// The same cut as a view of `text`.
std::string_view SubstringView(std::string_view text, Pos start, Pos end);

// Last occurrence of the first character of `probe` before `position`; -1 or a position past the
// end searches up to the last character, a position of 0 searches the whole text.
Pos FindLastBefore(std::string_view text, std::string_view probe, Pos position);

// Every letter of `text` upper-cased as Windows-1252 does it (ASCII, the accented letters and the
// three Latin pairs of 0x8A to 0x9F); other bytes unchanged.
std::string UpperCased(std::string_view text);

// The first row from `start` to the last whose text, upper-cased, contains `word` upper-cased;
// -1 when none does. No wrap-around.
long FindRowContaining(long rowCount, long start, std::string_view word,
                       const std::function<std::string_view(long row)>& rowText);

// Without leading and trailing white space (blank, tab, line end, vertical tab, form feed).
std::string_view TrimmedView(std::string_view text);
std::string Trimmed(std::string_view text);

} // namespace bidmoor
