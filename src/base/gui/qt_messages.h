#pragma once
// Message boxes of the desktop program. Callable from any thread: a call from a worker runs on
// the GUI thread and the worker waits for the answer.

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
    MessageAnswer Show(const Message& message) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace bidmoor
