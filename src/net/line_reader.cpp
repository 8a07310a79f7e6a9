#include "net/line_reader.h"

#include <string.h>

#include <cstring>
#include <memory>

namespace bidmoor {

LineReader::LineReader(const FetchOptions& options) : options_(options) {
    if (!options_.copyToFile.empty()) {
        copy_.Open(options_.copyToFile);
    }
}

LineReader::~LineReader() = default;

void LineReader::CommitCopy() {
    if (copy_.IsOpen()) {
        copy_.Commit();
    }
}

bool LineReader::Feed(const char* data, std::size_t size) {
    if (WholeBlocks()) {
        // Nothing to do per line until the body is complete: the block goes in whole.
        if (size > 0) {
            const auto* lastFeed = static_cast<const char*>(::memrchr(data, '\n', size));
            tailOpen_ = lastFeed == nullptr ? true : lastFeed + 1 < data + size;
            AppendWithoutCr(data, data + size);
        }
        return true;
    }
    const char* at = data;
    const char* const end = data + size;
    while (at < end) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* lineEnd = feed != nullptr ? feed : end;
        if (lineEnd > at) {
            tailOpen_ = true;
        }
        if (feed != nullptr && Immediate() && line_.empty() &&
            std::memchr(at, '\r', lineEnd - at) == nullptr) {
            // The whole line is in this block: handed over where it lies.
            if (!EndLine(std::string_view(at, lineEnd - at))) {
                return false;
            }
        } else {
            AppendWithoutCr(at, lineEnd);
            if (feed == nullptr) {
                break;
            }
            if (!EndLine(std::string_view(Sink()).substr(lineStart_))) {
                return false;
            }
        }
        at = lineEnd + 1;
    }
    return true;
}

bool LineReader::Finish() {
    if (!tailOpen_) {
        return true;
    }
    if (WholeBlocks()) {
        held_ += '\n';
        tailOpen_ = false;
        return true;
    }
    return EndLine(std::string_view(Sink()).substr(lineStart_));
}

void LineReader::Reserve(std::size_t bytes) {
    if (Holding()) {
        held_.reserve(bytes + 1); // a last line without a line feed gets one
    } else if (!options_.onLine) {
        text_.reserve(bytes);
    }
}

void LineReader::DeliverHeldLines() {
    // Moved, not copied: the caller may keep the body and the views of it.
    const auto body = std::make_shared<const std::string>(std::move(held_));
    std::string().swap(held_);
    if (options_.onBody) {
        options_.onBody(body);
    }
    const char* at = body->data();
    const char* const end = at + body->size();
    while (at < end) {
        const auto* feed = static_cast<const char*>(std::memchr(at, '\n', end - at));
        options_.onLine(std::string_view(at, feed - at));
        at = feed + 1;
    }
}

std::string& LineReader::Sink() {
    if (!options_.onLine) {
        return text_;
    }
    return Holding() ? held_ : line_;
}

void LineReader::AppendWithoutCr(const char* at, const char* end) {
    std::string& sink = Sink();
    while (at < end) {
        const auto* cr = static_cast<const char*>(std::memchr(at, '\r', end - at));
        const char* partEnd = cr != nullptr ? cr : end;
        sink.append(at, partEnd);
        if (cr == nullptr) {
            break;
        }
        at = cr + 1;
    }
}

bool LineReader::EndLine(std::string_view line) {
    if (copy_.IsOpen()) {
        copy_.Write(line);
    }
    if (Holding()) {
        // One buffer of every line, each ended by a line feed: near the size of the body,
        // where a string per line would cost tens of bytes for every empty line.
        held_ += '\n';
        lineStart_ = held_.size();
    } else if (options_.onLine) {
        options_.onLine(line);
        line_.clear();
    } else {
        lineStart_ = text_.size();
    }
    tailOpen_ = false;
    if (options_.stop && options_.stop()) {
        aborted_ = true;
        return false;
    }
    return true;
}

} // namespace bidmoor
