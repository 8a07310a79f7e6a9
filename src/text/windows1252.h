#pragma once
// The single-byte code page of the pages, and its way to UTF-16 and UTF-8.

#include <string>
#include <string_view>

namespace bidmoor {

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
