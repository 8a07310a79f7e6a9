#pragma once
// The context menus of the lists and trees: their commands stand apart by blank greyed entries.

#include <QMenu>
#include <QString>

namespace bidmoor {

// Adds a command with its id as the action's data and returns it. Before every command but the
// first comes the blank greyed entry (empty text, disabled, data 0) that separates them; the menu
// draws such entries as a narrow gap rather than as a row of their own.
QAction* AddContextMenuCommand(QMenu& menu, const QString& text, int id);

} // namespace bidmoor
