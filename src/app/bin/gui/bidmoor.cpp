#include "app/gui/main_app.h"
#include "base/gui/qt_messages.h"
#include "web/settings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bidmoor"));
    const auto path = bidmoor::FindSettingsFile();
    bidmoor::QtMessages messages;
    bidmoor::CMainApp app(path ? bidmoor::Settings::Load(*path) : bidmoor::Settings::Defaults(),
                          messages);
    app.InitInstance();
    // Workers that still run end with the process; nothing waits for them.
    std::fflush(nullptr);
    std::_Exit(app.Ran() ? EXIT_SUCCESS : EXIT_FAILURE);
}
