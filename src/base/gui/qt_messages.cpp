#include "base/gui/qt_messages.h"

#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"

#include <QMessageBox>

namespace bidmoor {

namespace {

MessageAnswer ShowOnGuiThread(QWidget* owner, const Message& message) {
    QMessageBox box(owner);
    box.setWindowTitle(ToDisplay(message.title.empty() ? "Bidmoor" : message.title));
    box.setText(ToDisplay(message.text));
    switch (message.icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (message.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // Application-modal blocks input to the program's other windows; window-modal blocks the
    // owner's window and its parents.
    box.setWindowModality(message.systemModal ? Qt::ApplicationModal : Qt::WindowModal);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return MessageAnswer::Ok;
    }
}

} // namespace

MessageAnswer QtMessages::Show(const Message& message) {
    if (OnGuiThread()) {
        return ShowOnGuiThread(owner_.data(), message);
    }
    // A task never waits for the GUI thread: its box is posted and the task goes on. Tasks only
    // show messages with an OK button, so the answer is known before the user gives it.
    // Without a GUI to show it on, the message counts as cancelled.
    const bool posted =
        PostToGuiThread([owner = owner_, message] { ShowOnGuiThread(owner.data(), message); });
    return posted ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

} // namespace bidmoor
