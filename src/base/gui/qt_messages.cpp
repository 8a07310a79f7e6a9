#include "base/gui/qt_messages.h"

#include "base/gui/display_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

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
    auto* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ShowOnGuiThread(owner_, message);
    }
    MessageAnswer answer = MessageAnswer::Cancel;
    QPointer<QWidget> owner(owner_);
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowOnGuiThread(owner.data(), message); },
        Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace bidmoor
