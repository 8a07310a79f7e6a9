#pragma once
// Fonts asked for by a character cell height, as the lists and labels are laid out: the face is
// scaled so that ascent plus descent is the height, which keeps the texts as wide as the columns
// they were measured for.

#include <QFont>

namespace bidmoor {

// `family` with a character cell of `height` pixels; bold is weight 700, the fallback a sans
// serif face.
QFont RequestedFont(const char* family, int height, bool bold);

// Times New Roman 14, the font of the tool dialogs' templates (their dialog units come from it).
QFont DialogTemplateFont();

} // namespace bidmoor
