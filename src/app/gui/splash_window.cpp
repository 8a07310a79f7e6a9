/*
 * Shows a picture while a load runs and discards the main window's input meanwhile. Start and
 * CloseSplash pass their work to the thread the sequence lives on, so window_ is used there, and
 * atomics carry the state other threads may read. An accepted close deletes the window, whose
 * destroyed signal leads to End and the Ended signal. SplashInputBlock follows the same closing
 * flag, so input passes again once CloseSplash has set it, even before the window is gone.
 */
#include "app/gui/splash_window.h"

#include "app/gui/pictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>

#include <algorithm>

namespace bidmoor {

SplashWindow::SplashWindow(const QImage& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      picture_(picture) {
    setCursor(Qt::ArrowCursor);
    // A window of no size cannot be mapped; a missing picture still gives a (tiny) window.
    const QSize size = picture_.isNull() ? QSize(1, 1) : picture_.size();
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an area 1920 wide starting at 0, a picture 400 wide gets x = 760. For a picture
        // larger than the area the offset is negative, and max keeps its top left corner visible.
        move(std::max(area.x(), area.x() + (area.width() - size.width()) / 2),
             std::max(area.y(), area.y() + (area.height() - size.height()) / 2));
    }
}

void SplashWindow::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), picture_);
}

void SplashWindow::closeEvent(QCloseEvent* event) {
    if (closingAllowed_) {
        event->accept();
    } else {
        event->ignore();
    }
}

SplashSequence::SplashSequence(QObject* parent) : QObject(parent) {
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    // Qt cannot move an object that has a parent to another thread, so only one without a parent
    // is moved.
    if (!parent && gui && thread() != gui) {
        moveToThread(gui);
    }
}

SplashSequence::~SplashSequence() {
    if (window_) {
        // Deleting the window emits destroyed, which would otherwise run End on a sequence already
        // being destroyed.
        disconnect(window_, nullptr, this, nullptr);
        delete window_.data();
    }
}

void SplashSequence::SetPictureResource(const char* name) {
    pictureFile_ = ResourcePicture(QString::fromLatin1(name));
}

void SplashSequence::SetPictureFile(const QString& fileName) {
    pictureFile_ = fileName;
}

void SplashSequence::Start() {
    // exchange returns the earlier value, so of two simultaneous calls just one goes on to make
    // the window.
    if (started_.exchange(true)) {
        return;
    }
    if (QThread::currentThread() == thread()) {
        CreateWindow();
    } else {
        QMetaObject::invokeMethod(this, &SplashSequence::CreateWindow, Qt::QueuedConnection);
    }
}

void SplashSequence::CreateWindow() {
    // The load completed before the window could be made: it is never shown.
    if (closingAllowed_.load()) {
        End();
        return;
    }
    const QImage picture = pictureFile_.isEmpty() ? QImage() : QImage(pictureFile_);
    auto* window = new SplashWindow(picture);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, &SplashSequence::End);
    window_ = window;
    state_.store(State::Shown);
    window->show();
    emit WindowShown();
}

void SplashSequence::CloseSplash() {
    // Set before any work is queued, which covers both orders: a CreateWindow that runs later sees
    // the flag and ends, and one that has already passed its check leaves a window for CloseWindow
    // to find.
    closingAllowed_.store(true);
    if (QThread::currentThread() == thread()) {
        CloseWindow();
    } else {
        QMetaObject::invokeMethod(this, &SplashSequence::CloseWindow, Qt::QueuedConnection);
    }
}

void SplashSequence::CloseWindow() {
    if (!window_) {
        // Not made yet: CreateWindow sees closing allowed and ends instead.
        return;
    }
    state_.store(State::Closing);
    // Must come before close(), because closeEvent ignores the request until closing is allowed.
    window_->SetClosingAllowed(true);
    window_->close();
}

void SplashSequence::End() {
    // Makes Ended go out once, whether End is reached from CreateWindow or from the window's
    // destruction.
    if (state_.exchange(State::Ended) == State::Ended) {
        return;
    }
    emit Ended();
    if (autoDelete_) {
        deleteLater();
    }
}

SplashInputBlock::SplashInputBlock(QObject* parent) : QObject(parent) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

SplashInputBlock::~SplashInputBlock() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

// Returning true discards the event; false lets it go on to its target. Button releases and
// buttons other than left, middle and right pass through.
bool SplashInputBlock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::LeftButton && button != Qt::MiddleButton && button != Qt::RightButton) {
            return false;
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    if (!Blocking() || !mainWindow_ || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf holds only within one window, so a dialog still gets its input even when the
    // main window is its parent.
    if (widget != mainWindow_ && !mainWindow_->isAncestorOf(widget)) {
        return false;
    }
    // An accepted override keeps a shortcut of the main window from firing on this key.
    event->accept();
    return true;
}

} // namespace bidmoor
