#include "app/terminal_progress.h"

#include <unistd.h>

#include <iostream>

namespace bidmoor {

bool IsTerminalStandardError(const std::ostream& err) {
    return &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

TerminalProgress::TerminalProgress(std::ostream& err, bool terminal)
    : err_(err), terminal_(terminal) {}

void TerminalProgress::Blank() {
    // Blanks over the old text rather than an escape sequence: any terminal understands them.
    if (!shown_.empty()) {
        err_ << '\r' << std::string(shown_.size(), ' ') << '\r';
    }
}

void TerminalProgress::Show(std::string_view line) {
    if (!terminal_) {
        return;
    }
    const std::lock_guard lock(mutex_);
    if (finished_ || line == shown_) {
        return;
    }
    err_ << '\r' << line;
    if (line.size() < shown_.size()) {
        // Blank out the end of a longer line, then come back to the end of this one.
        const std::size_t rest = shown_.size() - line.size();
        err_ << std::string(rest, ' ') << std::string(rest, '\b');
    }
    err_.flush();
    shown_ = line;
}

void TerminalProgress::Print(std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (!terminal_ || finished_) {
        err_ << text << '\n';
        err_.flush();
        return;
    }
    Blank();
    err_ << text << '\n';
    if (!shown_.empty()) {
        err_ << shown_;
    }
    err_.flush();
}

void TerminalProgress::Finish() {
    const std::lock_guard lock(mutex_);
    if (finished_) {
        return;
    }
    finished_ = true;
    if (terminal_) {
        Blank();
        err_.flush();
    }
    shown_.clear();
}

} // namespace bidmoor
