#pragma once
// Messages that are recorded instead of shown, answered with a fixed answer.

#include "base/messages.h"

#include <mutex>
#include <vector>

namespace bidmoor::test {

class RecordingMessages final : public Messages {
public:
    explicit RecordingMessages(MessageAnswer answer = MessageAnswer::Ok) : answer_(answer) {}
    MessageAnswer Show(const Message& message) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(message);
        return answer_;
    }
    std::vector<Message> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    MessageAnswer answer_;
    mutable std::mutex mutex_;
    std::vector<Message> shown_;
};

} // namespace bidmoor::test
