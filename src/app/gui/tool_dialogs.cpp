/*
 * Creates the tool dialogs as parentless, modeless windows with the program icon; the main window
 * is kept by reference and must outlive them.
 */
#include "app/gui/tool_dialogs.h"

#include "app/gui/pictures.h"

namespace bidmoor {

CToolDialog::CToolDialog(CMainDialog& mainWindow, const char* title)
    : QDialog(nullptr), mainWindow_(mainWindow) {
    setWindowTitle(QString::fromLatin1(title));
    setWindowIcon(ProgramIcon());
    setModal(false);
}

RelatedKeywordsDialog::RelatedKeywordsDialog(CMainDialog& mainWindow)
    : CToolDialog(mainWindow, "Bidmoor - Related Winning Keywords") {}

} // namespace bidmoor
