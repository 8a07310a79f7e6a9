#pragma once
// The entity and tag replacements that turn a piece of a page into the text a list shows.

#include <string>
#include <string_view>

namespace bidmoor {

// The eleven entity and tag replacements, in their fixed order, in place.
void CleanText(std::string& text);
// The same, of a piece of a page, into a string of its own or appended to `out`.
std::string CleanedText(std::string_view text);
void AppendCleanedText(std::string& out, std::string_view text);

} // namespace bidmoor
