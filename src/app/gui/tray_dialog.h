#pragma once
// A dialog with an icon in the notification area that stands in for the window while it is
// minimised, a menu on that icon, and a background picture drawn behind every control.

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace bidmoor {

// The notification area, as the dialog needs it. The desktop program uses QSystemTrayIcon;
// tests put in their own.
class TrayIconHost {
public:
    virtual ~TrayIconHost() = default;
    // False when the desktop has no notification area or refuses the icon.
    virtual bool Add(const QIcon& icon, const QString& tip) = 0;
    virtual bool Remove() = 0;
    // A message shown from the icon while it is in the notification area; false when none can
    // be (no notification area, no icon shown).
    virtual bool ShowMessage(const QString& /*title*/, const QString& /*text*/) { return false; }
    // Set once by the dialog: the mouse messages of the icon.
    struct Callbacks {
        std::function<void(QPoint)> leftButtonDown;
        std::function<void(QPoint)> leftButtonDoubleClick;
        std::function<void(QPoint)> rightButtonDown;
    };
    virtual void SetCallbacks(Callbacks callbacks) = 0;
};

std::unique_ptr<TrayIconHost> MakeSystemTrayIconHost(QObject* parent);

class TrayDialog : public QDialog {
    Q_OBJECT
public:
    enum class PictureMode { Tile = 0, Centre = 1, Stretch = 2 };
    static constexpr int kTipLength = 63;

    // `host` null: the system notification area.
    explicit TrayDialog(QWidget* parent = nullptr, std::unique_ptr<TrayIconHost> host = {});
    // Removes the icon when it is shown.
    ~TrayDialog() override;

    bool SetTrayIcon(const QIcon& icon);
    // Longer texts are cut to their first 63 characters.
    void SetTrayTip(const QString& tip);
    const QString& TrayTip() const { return tip_; }
    // The menu shown on the icon; the dialog does not take ownership.
    void SetTrayMenu(QMenu* menu);
    QMenu* TrayMenu() const { return menu_; }
    // The item at `position` of the menu (separators count) is drawn as the default (bold).
    void SetDefaultItem(int position);
    int DefaultItem() const { return defaultItem_; }

    bool ShowTrayIcon();
    bool HideTrayIcon();
    bool TrayIconShown() const { return iconShown_; }
    // A message from the icon, only while the window is hidden behind it: a shown window says
    // for itself what is new. True when the notification area took it.
    bool ShowTrayMessage(const QString& title, const QString& text);
    void SetMinimiseToTray(bool on) { minimiseToTray_ = on; }
    bool MinimiseToTray() const { return minimiseToTray_; }

    void SetBackgroundPicture(const QImage& picture, PictureMode mode = PictureMode::Tile);

    // The minimise request: to the tray when it takes the icon, else nothing happens.
    void MinimiseRequested();

    // Hiding to the tray must not end a modal run of the dialog, as QDialog's hiding would.
    void setVisible(bool visible) override;
    // Ends a modal run also while the window is hidden behind the icon.
    void done(int result) override;

protected:
    virtual void OnTrayLButtonDown(QPoint) {}
    // Restores the window.
    virtual void OnTrayLButtonDblClk(QPoint point);
    // Shows the tray menu with the default item in bold.
    virtual void OnTrayRButtonDown(QPoint point);
    virtual void OnTrayRButtonDblClk(QPoint) {}
    virtual void OnTrayMouseMove(QPoint) {}

    // Draws the background picture; a subclass paints its own things after calling this.
    void paintEvent(QPaintEvent* event) override;
    // Minimising to the tray; a subclass that overrides it calls it.
    void changeEvent(QEvent* event) override;
    // Closing while hidden behind the icon; a subclass that overrides it calls it.
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the icon and hides the window; false (window untouched) when the icon is refused.
    bool HideToTray();
    void MarkDefaultItem(QMenu& menu) const;

    std::unique_ptr<TrayIconHost> host_;
    QIcon icon_;
    QString tip_;
    QMenu* menu_ = nullptr;
    int defaultItem_ = 0;
    bool iconShown_ = false;
    bool minimiseToTray_ = true;
    QImage background_;
    PictureMode mode_ = PictureMode::Tile;
    bool hidingToTray_ = false;
    bool minimisePending_ = false;
};

} // namespace bidmoor
