// The desktop program with a hot item query started from a query file once the start-up load
// has completed, shown in the Hot Item Query view: for looking at the view (screenshots) before
// the query dialog exists. Not installed.
//
//   bidmoor-query-view QUERY.sbqry

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/gui/qt_messages.h"
#include "hotitems/query_file.h"
#include "hotitems/query_file_record.h"
#include "marketplace/settings.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bidmoor"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: bidmoor-query-view QUERY.sbqry\n");
        return 2;
    }
    bidmoor::QueryFileStatus status;
    const auto record = bidmoor::LoadQueryFile(argv[1], status);
    if (!record) {
        std::fprintf(stderr, "%s\n", status.message.c_str());
        return 1;
    }
    const bidmoor::HotItemQuery query = bidmoor::FromRecord(*record);
    const auto path = bidmoor::FindSettingsFile();
    bidmoor::QtMessages messages;
    bidmoor::MainApp app(path ? bidmoor::Settings::Load(*path) : bidmoor::Settings::Defaults(),
                         messages);
    app.SetBeforeRun([&query](bidmoor::MainDialog& dialog) {
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, &query] {
            const auto& protocol = dialog.Services().Protocol();
            if (!protocol.LoadComplete(protocol.CurrentLoad())) {
                return;
            }
            poll->stop();
            dialog.SelectViewFromTray(bidmoor::MainView::HotItems);
            dialog.Services().StartHotItemQuery(query);
        });
        poll->start(100);
    });
    app.InitInstance();
    std::fflush(nullptr);
    std::_Exit(app.Ran() ? EXIT_SUCCESS : EXIT_FAILURE);
}
