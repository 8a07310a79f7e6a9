/*
 * Converts dialog units to pixels with one shared rounding helper.
 */
#include "base/dialog_units.h"

namespace bidmoor {

namespace {

int Scale(int units, int base, int divisor) {
    // Widened before multiplying, so the product cannot overflow. With base 6 and divisor 4, 7
    // units give (42 + 2) / 4 = 11, and -7 give -11.
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

} // namespace

int DialogUnitsToPixelsX(DialogBaseUnits base, int units) {
    return Scale(units, base.x, 4);
}

int DialogUnitsToPixelsY(DialogBaseUnits base, int units) {
    return Scale(units, base.y, 8);
}

QRect DialogUnitsRect(DialogBaseUnits base, int x, int y, int width, int height) {
    // Position and size are rounded separately.
    return QRect(DialogUnitsToPixelsX(base, x), DialogUnitsToPixelsY(base, y),
                 DialogUnitsToPixelsX(base, width), DialogUnitsToPixelsY(base, height));
}

} // namespace bidmoor
