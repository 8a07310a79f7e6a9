/*
 * Converts text one character at a time, so lengths in bytes and UTF-16 units match.
 */
#include "base/gui/display_text.h"

#include "text/windows1252.h"

namespace bidmoor {

QString ToDisplay(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        // Without the cast, a signed char would turn 0xA3 into a negative number.
        text.append(QChar(Windows1252ToUtf16(static_cast<unsigned char>(c))));
    }
    return text;
}

std::string FromDisplay(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar ch : text) {
        bytes.push_back(Utf16ToWindows1252(ch.unicode()));
    }
    return bytes;
}

} // namespace bidmoor
