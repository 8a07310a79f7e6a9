#pragma once
// A one-line progress on standard error while it is a terminal ("Searched 37 pages"): each Show
// rewrites the line in place, Finish blanks it out again; nothing at all goes to a stream that is
// no terminal, so piped and logged output stays as it was.

#include "base/messages.h"

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace bidmoor {

// Whether `err` is the process's standard error and that is a terminal.
bool IsTerminalStandardError(const std::ostream& err);

class TerminalProgress {
public:
    // Shows on `err` only when `terminal` is true (IsTerminalStandardError(err) for the usual).
    TerminalProgress(std::ostream& err, bool terminal);
    explicit TerminalProgress(std::ostream& err)
        : TerminalProgress(err, IsTerminalStandardError(err)) {}
    ~TerminalProgress() { Finish(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // Any thread. The line replaces the one shown; the same line again writes nothing.
    void Show(std::string_view line);
    // A whole line of other output (a message) while the progress stands: the progress is blanked,
    // `text` and a line end written, and the progress shown again below it.
    void Print(std::string_view text);
    // Blanks the line and leaves the cursor at its start; later Shows write nothing.
    void Finish();

private:
    void Blank();

    std::ostream& err_;
    const bool terminal_;
    std::mutex mutex_;
    std::string shown_;
    bool finished_ = false;
};

// Message boxes as lines on standard error, below the progress line.
class ProgressMessages final : public Messages {
public:
    explicit ProgressMessages(TerminalProgress& progress) : progress_(progress) {}
    MessageAnswer Show(const Message& message) override {
        progress_.Print(message.text);
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    TerminalProgress& progress_;
};

} // namespace bidmoor
