#include "app/data_directory.h"
#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/browser_launch.h"
#include "base/gui/gui_thread.h"
#include "base/gui/qt_messages.h"
#include "marketplace/settings.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kHelp =
    "Usage: bidmoor [--data-dir]\n"
    "\n"
    "  the desktop program: today's top keywords and auctions per category, the wholesale\n"
    "  directory, the hot item query and the research tools\n"
    "\n"
    "Options:\n"
    "  --data-dir            work in the data directory, $XDG_DATA_HOME/bidmoor\n"
    "                        (~/.local/share/bidmoor when XDG_DATA_HOME is not set),\n"
    "                        created when missing\n"
    "  -h, --help            show this help\n"
    "  --version             show the version\n"
    "\n"
    "The standard options of Qt programs, such as -platform, are accepted too.\n"
    "\n"
    "SIGTERM and SIGINT close the window as its close button does.\n"
    "\n"
    "Exit status: 0 the window was shown and closed, 1 the program did not start (another\n"
    "copy runs, or the vendor server cannot be reached), 2 usage error.\n";

struct DesktopOptions {
    bool help = false;
    bool version = false;
    bool dataDir = false;
    QString fault; // a usage error, named as the user wrote it
};

// The program's own options. Until the application object has taken Qt's options out of the
// arguments, `strict` is false and nothing else counts as a fault.
DesktopOptions ReadOptions(const QStringList& args, bool strict) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, {}));
    parser.addOption(QCommandLineOption(QStringLiteral("version"), {}));
    parser.addOption(
        QCommandLineOption(QString::fromLatin1(bidmoor::kDataDirectoryOption).mid(2), {}));
    const bool parsed = parser.parse(args);
    DesktopOptions options;
    options.help = parser.isSet(QStringLiteral("help"));
    options.version = parser.isSet(QStringLiteral("version"));
    options.dataDir = parser.isSet(QStringLiteral("data-dir"));
    if (!strict) {
        return options;
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QString shown = QStringLiteral("--") + unknown.front();
        for (const QString& arg : args.mid(1)) {
            const QString name = arg.section(QLatin1Char('='), 0, 0);
            if (name == QStringLiteral("-") + unknown.front() || name == shown) {
                shown = name;
                break;
            }
        }
        options.fault = QStringLiteral("unknown option '%1'").arg(shown);
    } else if (!parsed) {
        // Every option of the program is a flag: the fault is a value given to one.
        options.fault = parser.errorText();
        for (const QString& arg : args.mid(1)) {
            if (arg.startsWith(QLatin1Char('-')) && arg.contains(QLatin1Char('='))) {
                options.fault =
                    arg.section(QLatin1Char('='), 0, 0) + QStringLiteral(": takes no value");
                break;
            }
        }
    } else if (!parser.positionalArguments().isEmpty()) {
        options.fault =
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().front());
    }
    return options;
}

int gSignalWrite = -1;

// SIGTERM and SIGINT close the main window as its close button does: the program then ends in
// order, each task stopped and joined, with status 0. The handler only writes a byte; the GUI
// thread does the rest (`close`).
class CloseOnSignal {
public:
    explicit CloseOnSignal(std::function<void()> close) : close_(std::move(close)) {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
            return;
        }
        gSignalWrite = fds_[1];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char byte = 0;
            while (::read(fds_[0], &byte, 1) > 0) {
            }
            close_();
        });
        struct sigaction action = {};
        action.sa_handler = [](int) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(gSignalWrite, &byte, 1);
        };
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT}) {
            ::sigaction(signal, &action, nullptr);
        }
    }
    ~CloseOnSignal() {
        if (!notifier_) {
            return;
        }
        for (const int signal : {SIGTERM, SIGINT}) {
            std::signal(signal, SIG_DFL);
        }
        notifier_.reset();
        gSignalWrite = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    CloseOnSignal(const CloseOnSignal&) = delete;
    CloseOnSignal& operator=(const CloseOnSignal&) = delete;

private:
    std::function<void()> close_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A message box in front holds the window's run until it is answered: each goes first, as its
// close button ends it. Before the window stands, it is closed once it does.
const bidmoor::MainApp* gRunning = nullptr;

void CloseMainWindow() {
    QWidget* closed = nullptr;
    for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != closed;
         modal = QApplication::activeModalWidget()) {
        if (!modal->close()) {
            break;
        }
        closed = modal;
    }
    bidmoor::MainDialog* window = gRunning != nullptr ? gRunning->MainWindow() : nullptr;
    if (window == nullptr) {
        QTimer::singleShot(5, qApp, [] { CloseMainWindow(); });
        return;
    }
    window->close();
}

QStringList Arguments(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    return args;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version are answered before the application object, which needs a display.
    const DesktopOptions early = ReadOptions(Arguments(argc, argv), false);
    if (early.help) {
        std::fputs(kHelp, stdout);
        return EXIT_SUCCESS;
    }
    if (early.version) {
        std::printf("bidmoor %s\n", BIDMOOR_VERSION);
        return EXIT_SUCCESS;
    }
    QApplication qapp(argc, argv);
    // The application object has taken Qt's own options out.
    const DesktopOptions options = ReadOptions(QApplication::arguments(), true);
    if (!options.fault.isEmpty()) {
        std::fprintf(stderr, "bidmoor: %s\nTry 'bidmoor --help'.\n",
                     options.fault.toLocal8Bit().constData());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Bidmoor"));
    // Ties the windows to bidmoor.desktop (its icon and name in docks and on Wayland).
    QApplication::setDesktopFileName(QStringLiteral("bidmoor"));
    bidmoor::QtMessages messages;
    const CloseOnSignal closeOnSignal(CloseMainWindow);
    // From the desktop menu the program works in its data directory, before it looks for files.
    if (options.dataDir) {
        const auto entered =
            bidmoor::EnterDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!entered.warning.empty()) {
            std::fprintf(stderr, "bidmoor: %s\n", entered.warning.c_str());
        }
        if (!entered.error.empty()) {
            std::fprintf(stderr, "bidmoor: %s\n", entered.error.c_str());
            messages.Show(
                {entered.error, {}, bidmoor::MessageButtons::Ok, bidmoor::MessageIcon::Warning});
        }
    }
    const auto path = bidmoor::FindSettingsFile();
    bidmoor::MainApp app(path ? bidmoor::Settings::Load(*path) : bidmoor::Settings::Defaults(),
                         messages);
    gRunning = &app;
    app.InitInstance();
    gRunning = nullptr;
    // The window has gone with its tasks; the browser launches still collecting their browsers'
    // exit status end before the messages they report into.
    bidmoor::StopBrowserLaunches();
    return app.Ran() ? EXIT_SUCCESS : EXIT_FAILURE;
}
