#pragma once
// Message boxes of the desktop program. On the GUI thread a box is modal and gives the user's
// answer; from any other thread it is posted to the GUI thread and the caller goes on at once.

#include "base/messages.h"

#include <QPointer>
#include <QWidget>

namespace bidmoor {

class QtMessages final : public Messages {
public:
    // `owner` may be null (the desktop); a box whose owner has gone stands on the desktop. GUI
    // thread.
    explicit QtMessages(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }
    // Off the GUI thread: returns MessageAnswer::Ok at once, the box showing later; without an
    // application object nothing is shown.
    MessageAnswer Show(const Message& message) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace bidmoor
