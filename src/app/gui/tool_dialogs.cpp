#include "app/gui/tool_dialogs.h"

#include "app/gui/pictures.h"

namespace bidmoor {

CToolDialog::CToolDialog(CMainDialog& mainWindow, const char* title)
    : QDialog(nullptr), mainWindow_(mainWindow) {
    setWindowTitle(QString::fromLatin1(title));
    setWindowIcon(ProgramIcon());
    setModal(false);
}

CModeless2::CModeless2(CMainDialog& mainWindow)
    : CToolDialog(mainWindow, "Bidmoor - Query Report") {}

CModeless3::CModeless3(CMainDialog& mainWindow)
    : CToolDialog(mainWindow, "Bidmoor - Related Winning Keywords") {}

CModeless4::CModeless4(CMainDialog& mainWindow)
    : CToolDialog(mainWindow, "Bidmoor - Find The Popular Search Terms") {}

} // namespace bidmoor
