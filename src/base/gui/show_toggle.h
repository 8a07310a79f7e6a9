#pragma once
// The main window's tool buttons show a hidden tool window in front, and hide a shown one.

#include <QWidget>

namespace bidmoor {

inline void ToggleShown(QWidget& window) {
    if (window.isVisible()) {
        window.hide();
    } else {
        window.show();
        window.raise();
        window.activateWindow();
    }
}

} // namespace bidmoor
