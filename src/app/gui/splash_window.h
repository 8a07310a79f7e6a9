#pragma once
// The loading picture in the middle of the screen while the program loads, and the block of the
// main window's mouse buttons and keys while it stands there.
//
// Every widget lives on the GUI thread, so the splash stays painted because the GUI thread is
// never busy: the loading work runs on worker threads. `SplashSequence` keeps the shape of a
// thread of its own (created, given its picture, started, closed by `CloseSplash` from whichever
// thread completes the load) without owning one.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>

namespace bidmoor {

// A frameless top-most window of the picture's size, centred on the screen. A close request
// (Alt+F4 included) is ignored until closing is allowed.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    // A null picture gives a window of 1 x 1 pixels that shows nothing.
    explicit SplashWindow(const QImage& picture, QWidget* parent = nullptr);

    bool ClosingAllowed() const { return closingAllowed_; }
    void SetClosingAllowed(bool allowed) { closingAllowed_ = allowed; }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QImage picture_;
    bool closingAllowed_ = false;
};

class SplashSequence : public QObject {
    Q_OBJECT
public:
    enum class State {
        Starting, // created, window not yet made
        Shown,    // window shown, closing not allowed
        Closing,  // closing allowed, close request on its way
        Ended,    // window gone (or never made because the load had completed)
    };

    // Lives on the GUI thread wherever it is made.
    explicit SplashSequence(QObject* parent = nullptr);
    ~SplashSequence() override;
    SplashSequence(const SplashSequence&) = delete;
    SplashSequence& operator=(const SplashSequence&) = delete;

    // The picture: ":/pictures/" + name. Before Start.
    void SetPictureResource(const char* name);
    // The picture from a file instead. Before Start.
    void SetPictureFile(const QString& fileName);
    // When set, the object deletes itself (deleteLater) once it has ended.
    void SetAutoDelete(bool on) { autoDelete_ = on; }

    // Makes and shows the window: at once on the GUI thread, else queued to it. Once only.
    void Start();

    // Any thread.
    bool ClosingAllowed() const { return closingAllowed_.load(); }
    State state() const { return state_.load(); }

    // Any thread, never waits: closing is allowed at once, and the window closes on the GUI
    // thread (at once when called there). Before the window exists it is never shown.
    void CloseSplash();

    // GUI thread only; null before the window is made and after it is gone.
    SplashWindow* Window() const { return window_.data(); }

signals:
    void WindowShown();
    void Ended();

private:
    void CreateWindow();
    void CloseWindow();
    void End();

    QString pictureFile_;
    bool autoDelete_ = false;
    std::atomic<bool> started_{false};
    std::atomic<bool> closingAllowed_{false};
    std::atomic<State> state_{State::Starting};
    QPointer<SplashWindow> window_;
};

// Discards mouse button presses (left, middle, right, double clicks), key presses and context
// menus addressed to the main window or a control inside it while the current splash does not
// allow closing. Installed on the application for its lifetime; GUI thread only.
class SplashInputBlock : public QObject {
    Q_OBJECT
public:
    explicit SplashInputBlock(QObject* parent = nullptr);
    ~SplashInputBlock() override;

    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // The splash of the latest load (a refresh replaces it); null for none.
    void SetCurrentSplash(SplashSequence* splash) { splash_ = splash; }
    SplashSequence* CurrentSplash() const { return splash_.data(); }
    bool Blocking() const { return splash_ && !splash_->ClosingAllowed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mainWindow_;
    QPointer<SplashSequence> splash_;
};

} // namespace bidmoor
