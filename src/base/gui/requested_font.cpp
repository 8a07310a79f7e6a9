#include "base/gui/requested_font.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace bidmoor {

QFont RequestedFont(const char* family, int height, bool bold) {
    // Measuring the face takes a font load; views ask for their item fonts at every paint.
    thread_local std::map<std::tuple<std::string, int, bool>, QFont> made;
    auto key = std::make_tuple(std::string(family), height, bold);
    if (const auto found = made.find(key); found != made.end()) {
        return found->second;
    }
    constexpr int kLarge = 1000; // large enough that the face's proportions are unrounded
    QFont font(QString::fromLatin1(family));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kLarge);
    const QFontMetricsF metrics(font);
    const qreal cell = (metrics.ascent() + metrics.descent()) / kLarge;
    font.setPixelSize(std::max(1, qRound(height / (cell > 0 ? cell : 1.0))));
    made.emplace(std::move(key), font);
    return font;
}

QFont DialogTemplateFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPointSize(14);
    return font;
}

} // namespace bidmoor
