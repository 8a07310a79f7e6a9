#include "app/gui/main_dialog.h"

#include "app/gui/main_app.h"
#include "app/startup.h"
#include "web/page_fetch.h"

namespace bidmoor {

CMainDialog::CMainDialog(CMainApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    OnInitDialog();
}

CMainDialog::~CMainDialog() {
    // Tool dialogs, tray icon and finished thread objects are released by their owners' members.
    RemoveShutdownFiles();
    connection_.reset();
}

void CMainDialog::OnInitDialog() {
    setWindowTitle(QStringLiteral("Bidmoor - The Complete Powerseller Tool (Version 3.0)"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    connection_ = std::make_unique<Connection>(app_.settings().network);
}

int CMainDialog::DoModal() { return exec(); }

} // namespace bidmoor
