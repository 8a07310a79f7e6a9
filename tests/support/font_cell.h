#pragma once
// The character cell a font gives, ascent plus descent, in whole pixels: the height a list's
// "Arial 17" asks for.

#include <QFont>
#include <QFontMetricsF>

namespace bidmoor::test {

inline int CellHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return qRound(metrics.ascent() + metrics.descent());
}

} // namespace bidmoor::test
