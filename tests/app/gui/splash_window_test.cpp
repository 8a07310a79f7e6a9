/*
 * Tests the life of the splash window and the block it puts on the main window's input. The first
 * tests drive a SplashSequence alone: start and close it in different orders and from different
 * threads, and look at its window, state and signals. The later ones give the sequence to the
 * SplashInputBlock of a MainWindowFixture, send a fixed set of inputs and count what gets through,
 * 8 when free and 0 when blocked. The end of a sequence is reported through the event loop, so
 * tests wait for it instead of checking straight after CloseSplash().
 */
#include "app/gui/pictures.h"
#include "app/gui/splash_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <thread>

namespace bidmoor {

namespace {

// Looks through the application's top-level widgets instead of asking the sequence, so it would
// also find a window the sequence no longer points to.
int VisibleSplashWindows() {
    int visible = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<SplashWindow*>(widget) && widget->isVisible()) {
            ++visible;
        }
    }
    return visible;
}

// Counts what reaches it.
class InputRecorder : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int doubleClicks = 0;
    int keys = 0;
    int contextMenus = 0;

protected:
    // The handlers don't call the base class, so the events stay accepted and don't travel on to
    // the parent window. It also keeps the counts apart: QWidget's own double click handler would
    // call mousePressEvent and add a press.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseDoubleClickEvent(QMouseEvent*) override { ++doubleClicks; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void contextMenuEvent(QContextMenuEvent*) override { ++contextMenus; }
};

// A main window with a button, an edit and a recorder, blocked by the current splash.
struct MainWindowFixture {
    // Declared first because the shortcut is created with it as parent. The layout makes the
    // button, edit and recorder its children, so the window deletes them and the raw pointers
    // below need no clean-up.
    QWidget window;
    QPushButton* button = new QPushButton("Go");
    QLineEdit* edit = new QLineEdit;
    InputRecorder* recorder = new InputRecorder;
    QShortcut* shortcut = new QShortcut(QKeySequence("Ctrl+R"), &window);
    int clicks = 0;
    int shortcuts = 0;
    // Destroyed before the window, as members go in reverse order.
    SplashInputBlock block;

    MainWindowFixture() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        // Keeps the recorder large enough for the context menu event at (5, 5) to fall inside it.
        recorder->setMinimumSize(50, 50);
        recorder->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(recorder);
        // The lambdas hold this fixture's address, so it must stay where it was built.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        block.SetMainWindow(&window);
        window.show();
    }

    // A shown splash may take the activation, and the shortcut needs its window active.
    bool Activate() {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Every kind of blocked input once; returns how many reached their targets.
    int SendEveryInput() {
        // The counters run on through a test, so the result is the difference to their earlier
        // sum. Unblocked it is 8: one button click, three presses, one double click, one key, one
        // context menu and one shortcut.
        const int before = clicks + shortcuts + recorder->presses + recorder->doubleClicks +
                           recorder->keys + recorder->contextMenus;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(recorder, Qt::LeftButton);
        QTest::mouseClick(recorder, Qt::MiddleButton);
        QTest::mouseClick(recorder, Qt::RightButton);
        QTest::mouseDClick(recorder, Qt::LeftButton);
        QTest::keyClick(recorder, Qt::Key_A);
        // Sent by hand, because the simulated right click above delivers just a press and a
        // release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                               recorder->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(recorder, &menu);
        edit->setFocus();
        // Ctrl+R is typed into the edit but belongs to the window's shortcut, so it counts as a
        // shortcut and leaves no text.
        QTest::keyClick(edit, Qt::Key_R, Qt::ControlModifier);
        return clicks + shortcuts + recorder->presses + recorder->doubleClicks + recorder->keys +
               recorder->contextMenus - before;
    }
};

// The picture is set before Start(), which makes and shows the window at once when called on the
// GUI thread.
std::unique_ptr<SplashSequence> StartedSplash() {
    auto splash = std::make_unique<SplashSequence>();
    splash->SetPictureResource(kSplashPicture);
    splash->Start();
    return splash;
}

} // namespace

class SplashWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowIsCentredAtPictureSize() {
        const QImage picture(ResourcePicture(kSplashPicture));
        // The numbers 518 and 315 are used again below, so a changed picture fails here first,
        // with a clear reason.
        QCOMPARE(picture.size(), QSize(518, 315));
        auto splash = StartedSplash();
        SplashWindow* window = splash->Window();
        QVERIFY(window);
        QCOMPARE(splash->state(), SplashSequence::State::Shown);
        QVERIFY(window->isVisible());
        QCOMPARE(window->size(), picture.size());
        const Qt::WindowFlags flags = window->windowFlags();
        // Qt::SplashScreen is made of several bits, so the whole type part is compared instead of
        // testing one flag.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::SplashScreen);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(flags & Qt::FramelessWindowHint);

        // Centring is within the area left by panels, with integer division. In an area of 1920 x
        // 1040 at the origin the corner is at (701, 362): 1402 / 2, and 725 / 2 rounded down.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(window->geometry().topLeft(),
                 QPoint(area.x() + (area.width() - 518) / 2, area.y() + (area.height() - 315) / 2));

        // The widget is painted into a picture, not read from the screen, so windows lying above
        // it don't matter. RGB32 on both sides leaves transparency out of the comparison.
        const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown, picture.convertToFormat(QImage::Format_RGB32));
    }

    void closeRequestIgnoredUntilCloseSplash() {
        auto splash = StartedSplash();
        QSignalSpy ended(splash.get(), &SplashSequence::Ended);
        SplashWindow* window = splash->Window();
        // close() returns false when the window refuses the close event.
        QVERIFY(!window->close());
        QTest::keyClick(window, Qt::Key_F4, Qt::AltModifier);
        QVERIFY(window->isVisible());
        QVERIFY(!splash->ClosingAllowed());

        splash->CloseSplash();
        QVERIFY(splash->ClosingAllowed());
        QCOMPARE(VisibleSplashWindows(), 0);
        // The window is out of sight as soon as CloseSplash() returns, but Ended and the release
        // of the window need the event loop.
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(splash->Window(), nullptr);
        QCOMPARE(splash->state(), SplashSequence::State::Ended);
        // A second close is harmless.
        splash->CloseSplash();
        QCOMPARE(ended.count(), 1);
    }

    void closeSplashWhateverTheOrder_data() {
        QTest::addColumn<int>("order");
        QTest::newRow("start and close on a worker") << 0;
        QTest::newRow("close before start") << 1;
        QTest::newRow("start on a worker, close before the window is made") << 2;
        QTest::newRow("close from a worker while shown") << 3;
    }
    void closeSplashWhateverTheOrder() {
        QFETCH(int, order);
        auto splash = std::make_unique<SplashSequence>();
        splash->SetPictureResource(kSplashPicture);
        QSignalSpy shown(splash.get(), &SplashSequence::WindowShown);
        QSignalSpy ended(splash.get(), &SplashSequence::Ended);
        switch (order) {
        case 0:
            // The thread is joined before this one handles events, so both calls are made before
            // the GUI thread can build a window.
            std::thread([&] {
                splash->Start();
                splash->CloseSplash();
            }).join();
            break;
        case 1:
            splash->CloseSplash();
            splash->Start();
            break;
        case 2:
            std::thread([&] { splash->Start(); }).join();
            // Start() on a worker leaves making the window to the GUI thread, which has handled no
            // events yet. The close must then prevent the window from appearing at all.
            QCOMPARE(splash->Window(), nullptr);
            splash->CloseSplash();
            break;
        case 3:
            splash->Start();
            QVERIFY(splash->Window()->isVisible());
            std::thread([&] { splash->CloseSplash(); }).join();
            break;
        }
        QVERIFY(splash->ClosingAllowed());
        QTRY_COMPARE(ended.count(), 1);
        // Checked after the end has arrived, when no late window can follow. Only order 3 starts
        // on the GUI thread and stays open long enough to be shown.
        QCOMPARE(shown.count(), order == 3 ? 1 : 0);
        QCOMPARE(VisibleSplashWindows(), 0);
        QCOMPARE(splash->Window(), nullptr);
    }

    void missingPictureGivesTinyWindow() {
        SplashSequence splash;
        splash.SetPictureFile("/nonexistent/splash.png");
        splash.Start();
        QVERIFY(splash.Window());
        QVERIFY(splash.Window()->width() <= 1 && splash.Window()->height() <= 1);
        // Forces a paint with no picture loaded, which must not crash.
        splash.Window()->grab();
        QSignalSpy ended(&splash, &SplashSequence::Ended);
        splash.CloseSplash();
        QTRY_COMPARE(ended.count(), 1);
    }

    void autoDeleteReleasesItselfOnEnd() {
        // The QPointer turns null when the object is deleted. The test doesn't delete it, so that
        // can come only from the sequence itself.
        QPointer<SplashSequence> splash = new SplashSequence;
        splash->SetAutoDelete(true);
        splash->SetPictureResource(kSplashPicture);
        splash->Start();
        splash->CloseSplash();
        QTRY_VERIFY(splash.isNull());
    }

    void mainWindowInputBlockedWhileShown() {
        MainWindowFixture main;
        QVERIFY(QTest::qWaitForWindowActive(&main.window));
        // Without a splash nothing is blocked.
        QCOMPARE(main.SendEveryInput(), 8);

        auto splash = StartedSplash();
        main.block.SetCurrentSplash(splash.get());
        QVERIFY(main.block.Blocking());
        // Active, so that only the block can keep its shortcut from firing.
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 0);
        // Text in the edit isn't part of the count, so it is checked separately.
        QVERIFY(main.edit->text().isEmpty());
        QTest::keyClicks(main.edit, "abc");
        QVERIFY(main.edit->text().isEmpty());

        // Windows other than the main window are not blocked.
        {
            // The scope closes this window again before the main window has to become active.
            InputRecorder other;
            other.resize(50, 50);
            other.show();
            QTest::mouseClick(&other, Qt::LeftButton);
            QCOMPARE(other.presses, 1);
        }
        splash->CloseSplash();
        // The block ends with the call itself, without waiting for the Ended signal.
        QVERIFY(!main.block.Blocking());
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 8);
        QTest::keyClicks(main.edit, "abc");
        // Exactly "abc": the letters typed during the block were dropped, not held back and
        // delivered later.
        QCOMPARE(main.edit->text(), QString("abc"));

        // A refresh: a new splash blocks again until its own load completes.
        auto refresh = StartedSplash();
        main.block.SetCurrentSplash(refresh.get());
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 0);
        // Closing from a worker lifts the block by the time the thread is joined, while the state
        // reaches Ended only once the event loop has run.
        std::thread([&] { refresh->CloseSplash(); }).join();
        QVERIFY(!main.block.Blocking());
        QTRY_COMPARE(refresh->state(), SplashSequence::State::Ended);
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 8);
    }

    void blockEndsWhenSplashIsGone() {
        MainWindowFixture main;
        QVERIFY(QTest::qWaitForWindowActive(&main.window));
        auto splash = StartedSplash();
        main.block.SetCurrentSplash(splash.get());
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 0);
        // Destroyed without CloseSplash(). The block must notice that the splash is gone, or the
        // main window would stay locked for good.
        splash.reset();
        QVERIFY(!main.block.Blocking());
        QVERIFY(main.Activate());
        QCOMPARE(main.SendEveryInput(), 8);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::SplashWindowTest)
#include "splash_window_test.moc"
