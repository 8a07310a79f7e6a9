/*
 * Lets a dialog swap its window for a tray icon and back without ending a modal run. Mouse
 * activations of the icon reach the dialog through callbacks stored in the host, and iconShown_
 * records whether the host has taken the icon. With minimiseToTray_ on, a minimise, requested
 * directly or seen as a window state change, leads to HideToTray, which shows the icon before it
 * hides the window; a double click on the icon goes the other way. The background picture is
 * independent of this and is drawn in paintEvent.
 */
#include "app/gui/tray_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>

namespace bidmoor {

namespace {

class SystemTrayIconHost : public TrayIconHost {
public:
    explicit SystemTrayIconHost(QObject* parent) : icon_(new QSystemTrayIcon(parent)) {
        // The icon is also the context object of the connection, so the lambda and its captured
        // this are dropped with the icon, which the destructor deletes.
        QObject::connect(icon_, &QSystemTrayIcon::activated, icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    }
    // If the QObject parent has deleted the icon already, the QPointer is null and the delete does
    // nothing. Otherwise deleting it here takes it off the parent's list of children, so it is not
    // deleted twice.
    ~SystemTrayIconHost() override { delete icon_.data(); }

    bool Add(const QIcon& icon, const QString& tip) override {
        if (!icon_ || !QSystemTrayIcon::isSystemTrayAvailable()) {
            return false;
        }
        icon_->setIcon(icon);
        icon_->setToolTip(tip);
        icon_->show();
        return true;
    }

    bool Remove() override {
        if (!icon_) {
            return false;
        }
        icon_->hide();
        return true;
    }

    bool ShowMessage(const QString& title, const QString& text) override {
        if (!icon_ || !icon_->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable()) {
            return false;
        }
        icon_->showMessage(title, text, icon_->icon());
        return true;
    }

    void SetCallbacks(Callbacks callbacks) override { callbacks_ = std::move(callbacks); }

private:
    void Activated(QSystemTrayIcon::ActivationReason reason) const {
        const std::function<void(QPoint)>* callback = nullptr;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            callback = &callbacks_.leftButtonDown;
            break;
        case QSystemTrayIcon::DoubleClick:
            callback = &callbacks_.leftButtonDoubleClick;
            break;
        case QSystemTrayIcon::Context:
            callback = &callbacks_.rightButtonDown;
            break;
        default:
            break;
        }
        // Other reasons, such as a middle click, leave the pointer null. The function behind it is
        // tested too, because calling an empty std::function throws. The activated signal carries
        // no position, so the cursor's current one is passed on.
        if (callback && *callback) {
            (*callback)(QCursor::pos());
        }
    }

    QPointer<QSystemTrayIcon> icon_;
    Callbacks callbacks_;
};

} // namespace

std::unique_ptr<TrayIconHost> MakeSystemTrayIconHost(QObject* parent) {
    return std::make_unique<SystemTrayIconHost>(parent);
}

TrayDialog::TrayDialog(QWidget* parent, std::unique_ptr<TrayIconHost> host)
    : QDialog(parent), host_(std::move(host)) {
    if (!host_) {
        host_ = MakeSystemTrayIconHost(this);
    }
    // The lambdas call virtual handlers, so a subclass changes the reaction to a click by
    // overriding them, without setting callbacks of its own.
    TrayIconHost::Callbacks callbacks;
    callbacks.leftButtonDown = [this](QPoint point) { OnTrayLButtonDown(point); };
    callbacks.leftButtonDoubleClick = [this](QPoint point) { OnTrayLButtonDblClk(point); };
    callbacks.rightButtonDown = [this](QPoint point) { OnTrayRButtonDown(point); };
    host_->SetCallbacks(std::move(callbacks));
}

TrayDialog::~TrayDialog() {
    if (iconShown_) {
        HideTrayIcon();
    }
    // The host's callbacks point at this dialog; no icon message may reach it from here on.
    host_->SetCallbacks({});
}

// Only stores the icon, as SetTrayTip does the text: the host receives both in the next
// ShowTrayIcon that adds the icon. A null icon is refused and the earlier one kept.
bool TrayDialog::SetTrayIcon(const QIcon& icon) {
    if (icon.isNull()) {
        return false;
    }
    icon_ = icon;
    return true;
}

void TrayDialog::SetTrayTip(const QString& tip) {
    tip_ = tip.left(kTipLength);
}

void TrayDialog::SetTrayMenu(QMenu* menu) {
    menu_ = menu;
}

void TrayDialog::SetDefaultItem(int position) {
    defaultItem_ = position;
}

bool TrayDialog::ShowTrayIcon() {
    // An icon already shown is not added twice, and a refusal leaves iconShown_ false, so that a
    // later call tries again.
    if (iconShown_ || !host_->Add(icon_, tip_)) {
        return false;
    }
    iconShown_ = true;
    return true;
}

bool TrayDialog::HideTrayIcon() {
    // When the host fails to remove the icon, iconShown_ stays true and the dialog goes on
    // treating the icon as present.
    if (!iconShown_ || !host_->Remove()) {
        return false;
    }
    iconShown_ = false;
    return true;
}

bool TrayDialog::ShowTrayMessage(const QString& title, const QString& text) {
    return iconShown_ && isHidden() && host_->ShowMessage(title, text);
}

void TrayDialog::SetBackgroundPicture(const QImage& picture, PictureMode mode) {
    background_ = picture;
    mode_ = mode;
    update();
}

// ShowTrayIcon returns false both for a refused icon and for one already shown; iconShown_ tells
// the two apart. The icon comes first because a window hidden without one would leave the user no
// way back to it.
bool TrayDialog::HideToTray() {
    // A minimise while the icon already stands for the window only keeps the window hidden.
    if (!ShowTrayIcon() && !iconShown_) {
        return false;
    }
    // hide() calls setVisible(false) before it returns, so the flag marks just this one hide as a
    // move to the tray.
    hidingToTray_ = true;
    hide();
    hidingToTray_ = false;
    return true;
}

void TrayDialog::MinimiseRequested() {
    if (minimiseToTray_) {
        HideToTray();
    } else {
        showMinimized();
    }
}

void TrayDialog::setVisible(bool visible) {
    // QWidget's version skips the QDialog code that quits the event loop of exec() when the dialog
    // is hidden. An ordinary hide still goes through that code.
    if (!visible && hidingToTray_) {
        QWidget::setVisible(false);
        return;
    }
    QDialog::setVisible(visible);
}

void TrayDialog::done(int result) {
    if (!isHidden() || !iconShown_) {
        QDialog::done(result);
        return;
    }
    // QDialog ends its modal run only when it hides a shown window: show it off the screen first.
    const bool offScreen = testAttribute(Qt::WA_DontShowOnScreen);
    // With this attribute the dialog counts as shown, which QDialog::done needs, but nothing
    // flashes up on the desktop.
    setAttribute(Qt::WA_DontShowOnScreen, true);
    QDialog::setVisible(true);
    QDialog::done(result);
    // Left on, the attribute would keep the next real show of this dialog invisible.
    setAttribute(Qt::WA_DontShowOnScreen, offScreen);
}

void TrayDialog::closeEvent(QCloseEvent* event) {
    if (isHidden() && iconShown_) {
        // QDialog accepts the close of a hidden dialog without ending its modal run.
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(event);
}

void TrayDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // While a call is pending, further state changes are ignored, so one minimise does not queue
    // several moves to the tray.
    if (event->type() != QEvent::WindowStateChange || !minimiseToTray_ ||
        !(windowState() & Qt::WindowMinimized) || minimisePending_) {
        return;
    }
    // Acted on once the state change is over: showMinimized() shows the window again right after
    // changing its state.
    minimisePending_ = true;
    // With this as context, the queued call is dropped if the dialog is destroyed first. The
    // lambda tests the state again because the window may have been restored, or the option
    // switched off, before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            minimisePending_ = false;
            if (!(windowState() & Qt::WindowMinimized) || !minimiseToTray_) {
                return;
            }
            // Undo the minimise either way: the window either stays visible (icon refused) or
            // comes back normal from the tray.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            HideToTray();
        },
        Qt::QueuedConnection);
}

void TrayDialog::OnTrayLButtonDblClk(QPoint) {
    // The option is tested first so that the icon is not removed when it is off. If the removal
    // fails, the window stays as it is and the icon remains for another try.
    if (minimiseToTray_ && HideTrayIcon()) {
        showNormal();
        raise();
        activateWindow();
    }
}

// Separators count as positions but cannot be the default: in a menu of Open, separator, Exit,
// position 2 marks Exit and position 1 marks nothing.
void TrayDialog::MarkDefaultItem(QMenu& menu) const {
    const QList<QAction*> actions = menu.actions();
    QAction* defaultAction = nullptr;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        const bool isDefault = i == defaultItem_ && !action->isSeparator();
        QFont font = action->font();
        // Set for the other items as well, which clears the bold of an earlier default after
        // SetDefaultItem has changed the position.
        font.setBold(isDefault);
        action->setFont(font);
        if (isDefault) {
            defaultAction = action;
        }
    }
    // Null when the position matched no usable item, which clears the menu's default action.
    menu.setDefaultAction(defaultAction);
}

void TrayDialog::OnTrayRButtonDown(QPoint point) {
    if (!menu_) {
        return;
    }
    MarkDefaultItem(*menu_);
    // The size hint depends on the style and font, which a menu that was never shown may not have
    // received yet.
    menu_->ensurePolished();
    const QSize size = menu_->sizeHint();
    // Opens upwards from the cursor: for a click at y = 1060 and a menu 200 high, the top is at
    // 860.
    menu_->popup(QPoint(point.x(), point.y() - size.height()));
}

void TrayDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Besides having nothing to draw, a null picture measures 0 by 0, and the steps of the tile
    // loops would never advance.
    if (background_.isNull()) {
        return;
    }
    QPainter painter(this);
    const QRect client = rect();
    const QSize picture = background_.size();
    switch (mode_) {
    case PictureMode::Tile:
        // A client 250 wide and a picture 100 wide give columns at 0, 100 and 200; the last is
        // clipped at the edge.
        for (int y = 0; y < client.height(); y += picture.height()) {
            for (int x = 0; x < client.width(); x += picture.width()) {
                painter.drawImage(QPoint(x, y), background_);
            }
        }
        break;
    case PictureMode::Centre: {
        // A client 400 wide and a picture 100 wide give x = 150. A picture larger than the client
        // would give a negative offset; it is held at 0, so the top left corner stays visible.
        const int x = std::max(0, (client.width() - picture.width()) / 2);
        const int y = std::max(0, (client.height() - picture.height()) / 2);
        painter.drawImage(QPoint(x, y), background_);
        break;
    }
    case PictureMode::Stretch:
        // Scales to the whole client area without keeping the picture's proportions.
        painter.drawImage(client, background_);
        break;
    }
}

} // namespace bidmoor
