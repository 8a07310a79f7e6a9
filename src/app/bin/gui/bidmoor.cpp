#include "app/data_directory.h"
#include "app/gui/main_app.h"
#include "base/gui/qt_messages.h"
#include "marketplace/settings.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bidmoor"));
    // Ties the windows to bidmoor.desktop (its icon and name in docks and on Wayland).
    QApplication::setDesktopFileName(QStringLiteral("bidmoor"));
    bidmoor::QtMessages messages;
    // From the desktop menu the program works in its data directory, before it looks for files.
    if (QApplication::arguments().contains(QLatin1String(bidmoor::kDataDirectoryOption))) {
        const auto entered =
            bidmoor::EnterDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!entered.error.empty()) {
            std::fprintf(stderr, "bidmoor: %s\n", entered.error.c_str());
            messages.Show(
                {entered.error, {}, bidmoor::MessageButtons::Ok, bidmoor::MessageIcon::Warning});
        }
    }
    const auto path = bidmoor::FindSettingsFile();
    bidmoor::CMainApp app(path ? bidmoor::Settings::Load(*path) : bidmoor::Settings::Defaults(),
                          messages);
    app.InitInstance();
    // Workers that still run end with the process; nothing waits for them.
    std::fflush(nullptr);
    std::_Exit(app.Ran() ? EXIT_SUCCESS : EXIT_FAILURE);
}
