#pragma once
// Page bytes become widget text here and nowhere else: bytes 0x80 to 0xFF are read as
// Windows-1252, the pound sign 0xA3 included.

#include <QString>

#include <string>
#include <string_view>

namespace bidmoor {

QString ToDisplay(std::string_view bytes);
// The inverse, for text the user typed: characters outside Windows-1252 become "?".
std::string FromDisplay(const QString& text);

} // namespace bidmoor
