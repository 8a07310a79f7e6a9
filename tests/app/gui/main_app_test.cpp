/*
 * Runs MainApp::InitInstance from end to end against a local sample server and checks what it
 * shows, keeps and deletes. InitInstance does not return until the window has closed, so a case
 * acts through the hook given to SetBeforeRun: it gets the dialog before the loop starts and
 * queues a zero timer that fires inside it. Where no window may appear, the hook only sets a flag
 * that has to stay false. The cases share the server, the lock directory and the working directory
 * that initTestCase makes current.
 */
#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "app/single_instance.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QTimer>
#include <QtTest>

#include <chrono>
#include <unistd.h>

namespace bidmoor {

class MainAppTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    std::string previousDir_;

    Settings SampleSettings() {
        const std::string path = work_.File("sample.ini");
        server_.WriteSettings(path);
        return Settings::Load(path);
    }
    // A closed loopback port refuses the connection, so a dead address needs no outside network.
    static std::string Dead() { return "http://127.0.0.1:" + std::to_string(test::ClosedPort()); }
    void PlaceShutdownFiles() {
        for (const char* name : {"HotItemList.txt", "BidmoorBanners.txt", "BidmoorBanner.gif"}) {
            test::WriteFile(work_.File(name), "x");
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(server_.Start());
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        QVERIFY(::chdir(work_.path().c_str()) == 0);
    }
    // Leaves the temporary directory before the TempDir members are destroyed.
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }

    void runsTheMainWindowAndCleansUpOnClose() {
        PlaceShutdownFiles();
        test::RecordingMessages messages;
        MainApp app(SampleSettings(), messages, lockDir_.path());
        QString title;
        QSize size;
        bool loaded = false;
        app.SetBeforeRun([&](MainDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&dialog, &title, &size, &loaded] {
                title = dialog.windowTitle();
                size = dialog.size();
                // Input reaches the window once the start-up load has completed.
                loaded =
                    QTest::qWaitFor([&] { return !dialog.Services().Protocol().Busy(); }, 30000) &&
                    test::SettleGuiThread();
                QTest::keyClick(&dialog, Qt::Key_Escape);
            });
        });
        // False after a good run as well as after a refused one, so Ran() is what tells the two
        // apart.
        QVERIFY(!app.InitInstance());
        QVERIFY(loaded);
        QVERIFY(app.Ran());
        QCOMPARE(title, QStringLiteral("Bidmoor - The Complete Powerseller Tool (Version 3.0)"));
        QCOMPARE(size, QSize(MainDialog::kClientWidth, MainDialog::kClientHeight));
        QVERIFY(!test::FileExists(work_.File("HotItemList.txt")));
        QVERIFY(!test::FileExists(work_.File("BidmoorBanners.txt")));
        QVERIFY(test::FileExists(work_.File("BidmoorBanner.gif")));
    }

    void fallbackBecomesTheVendorBaseUrl() {
        test::RecordingMessages messages;
        Settings settings = SampleSettings();
        const std::string fallback = settings.vendor.fallback;
        // Only the first address is dead; the fallback still names the running sample server, and
        // the hook sees the choice already made.
        settings.vendor.webSite = Dead();
        MainApp app(settings, messages, lockDir_.path());
        std::string seen;
        app.SetBeforeRun([&](MainDialog& dialog) {
            seen = app.VendorBaseUrl();
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        app.InitInstance();
        QCOMPARE(seen, fallback);
    }

    void bothDeadShowsTheMessageAndNoWindow() {
        PlaceShutdownFiles();
        test::RecordingMessages messages;
        Settings settings = SampleSettings();
        settings.vendor.webSite = Dead();
        settings.vendor.fallback = Dead();
        MainApp app(settings, messages, lockDir_.path());
        bool built = false;
        app.SetBeforeRun([&](MainDialog&) { built = true; });
        QVERIFY(!app.InitInstance());
        QVERIFY(!built);
        QVERIFY(!app.Ran());
        QCOMPARE(messages.shown().size(), std::size_t{1});
        QVERIFY(messages.shown()[0].text.rfind("Error - There is either no internet", 0) == 0);
        // Without a run there is no clean-up: the two lists that the normal run deletes are still
        // here.
        QVERIFY(test::FileExists(work_.File("HotItemList.txt")));
        QVERIFY(test::FileExists(work_.File("BidmoorBanners.txt")));
    }

    void secondCopyIsRefused() {
        // Held under the name and directory that app will try, and declared first so that it
        // outlives app. The server is up, so the lock alone can cause the refusal.
        SingleInstanceLock running(kSingleInstanceName, lockDir_.path());
        QVERIFY(running.Acquire());
        test::RecordingMessages messages;
        MainApp app(SampleSettings(), messages, lockDir_.path());
        bool built = false;
        app.SetBeforeRun([&](MainDialog&) { built = true; });
        QVERIFY(!app.InitInstance());
        QVERIFY(!built);
        QCOMPARE(messages.shown().size(), std::size_t{1});
        QCOMPARE(messages.shown()[0].text, std::string("Error - Program Already Running!"));
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::MainAppTest)
#include "main_app_test.moc"
