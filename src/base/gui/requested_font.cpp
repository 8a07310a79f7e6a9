#include "base/gui/requested_font.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace bidmoor {

QFont RequestedFont(const char* family, int height, bool bold) {
    constexpr int kLarge = 1000; // large enough that the face's proportions are unrounded
    QFont font(QString::fromLatin1(family));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kLarge);
    const QFontMetricsF metrics(font);
    const qreal cell = (metrics.ascent() + metrics.descent()) / kLarge;
    font.setPixelSize(std::max(1, qRound(height / (cell > 0 ? cell : 1.0))));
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
