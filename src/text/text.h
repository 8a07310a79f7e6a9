#pragma once
// Byte-text primitives every page parser uses. Positions are signed; -1 means "not found" and
// flows through the cutting primitives without special cases at the call site.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

using Pos = long;

// First position of `what` at or after `from`, or -1. A negative `from` (a failed search carried
// forward) finds nothing, so a missing marker can never restart a scan from the top of a page.
Pos Find(std::string_view text, std::string_view what, Pos from = 0);

// Find(text, what) of every one of `whats`, in one pass over the text (a search automaton), so
// that locating thousands of texts costs no more than reading the page once.
std::vector<Pos> FindFirstOfEach(std::string_view text, const std::vector<std::string_view>& whats);

// Replaces every occurrence of `what` by `with` in one left-to-right pass.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with);

// The eleven entity and tag replacements, in their fixed order, in place.
void CleanText(std::string& text);
// The same, of a piece of a page, into a string of its own or appended to `out`.
std::string CleanedText(std::string_view text);
void AppendCleanedText(std::string& out, std::string_view text);

// Characters from `start` up to, not including, `end`, with the clamping rules of the cut:
// end <= 0 gives nothing, a negative start counts as 0, an end past the length keeps the last
// (end - start) characters of the whole text.
std::string Substring(std::string_view text, Pos start, Pos end);
// The same cut as a view of `text`.
std::string_view SubstringView(std::string_view text, Pos start, Pos end);

// Last occurrence of the first character of `probe` before `position`; -1 or a position past the
// end searches up to the last character, a position of 0 searches the whole text.
Pos FindLastBefore(std::string_view text, std::string_view probe, Pos position);

// Inserts "," before every third character counted from the right, never at the front.
void GroupThousands(std::string& digits);
std::string GroupedThousands(std::string_view digits);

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

// An optional sign and the digits after it, read from the start up to the first other character;
// 0 when the text starts with neither. Clamped to the range of long long.
long long LeadingInteger(std::string_view text);

// Windows-1252 and UTF-16 code units. The five bytes 1252 leaves undefined stand for themselves;
// a unit 1252 cannot write becomes "?".
char16_t Windows1252ToUtf16(unsigned char byte);
char Utf16ToWindows1252(char16_t unit);
// The UTF-8 form of one UTF-16 unit below the surrogates (every unit Windows1252ToUtf16 gives).
void AppendUtf8(std::string& out, char16_t unit);
// Windows-1252 bytes as UTF-8, by Windows1252ToUtf16: the five undefined bytes become the
// control characters of their own value, as the lists show them.
std::string Utf8FromWindows1252(std::string_view bytes);

} // namespace bidmoor
