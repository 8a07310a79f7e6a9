#pragma once
// Dialog units in pixels: a template's positions scale by its font's average character, a
// quarter of its width across and an eighth of its height down.

#include <QRect>

namespace bidmoor {

// The average character of a template font in pixels.
struct DialogBaseUnits {
    int x;
    int y;
};

// MS Sans Serif 8, the main window's and the query dialog's font.
inline constexpr DialogBaseUnits kMsSansSerif8Units{6, 13};
// Times New Roman 14, the tool dialogs' font.
inline constexpr DialogBaseUnits kTimesNewRoman14Units{10, 21};

// Rounded to the nearest pixel, halves away from zero.
int DialogUnitsToPixelsX(DialogBaseUnits base, int units);
int DialogUnitsToPixelsY(DialogBaseUnits base, int units);
QRect DialogUnitsRect(DialogBaseUnits base, int x, int y, int width, int height);

} // namespace bidmoor
