#pragma once
// The page fetch's line reader: the body cut into lines as it arrives. Internal to src/net.

#include "net/page_fetch.h"
#include "net/replacing_file.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace bidmoor {

// Splits the body into lines as it arrives and hands each one on. Each received block is cut at
// its line feeds with memchr and copied at most once, without its carriage returns, into the one
// buffer of what it is for: the page text, the held body, or a line that spans two blocks.
class LineReader {
public:
    explicit LineReader(const FetchOptions& options);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Returns false when the stop test said stop.
    bool Feed(const char* data, std::size_t size);

    // The body has ended: a last line without a line feed is still a line.
    bool Finish();

    // Room for a body of the announced length, so that the page is not copied as it grows.
    void Reserve(std::size_t bytes);

    bool aborted() const { return aborted_; }
    // What a line's handling threw inside libcurl's callback, to be thrown again outside it.
    void SetFailure(std::exception_ptr failure) { failure_ = std::move(failure); }
    const std::exception_ptr& failure() const { return failure_; }
    // The page text so far, an unfinished last line included.
    std::string& text() { return text_; }

    // Line form with every line held back: hand them over now that the body is complete, as
    // views of the one buffer, which is released afterwards.
    void DeliverHeldLines();

    // The page is complete: its copy replaces the copy file. Without this the old file stays.
    void CommitCopy();

private:
    bool Holding() const {
        return options_.onLine && options_.failurePolicy == FailurePolicy::DiscardAll;
    }
    bool Immediate() const { return options_.onLine && !Holding(); }
    // Held lines with neither a stop test nor a copy: nothing happens per line on the way in.
    bool WholeBlocks() const { return Holding() && !options_.stop && !copy_.IsOpen(); }

    // Where the bytes of the current line go; the line is what follows lineStart_ there.
    std::string& Sink();

    void AppendWithoutCr(const char* at, const char* end);

    bool EndLine(std::string_view line);

    const FetchOptions& options_;
    ReplacingFile copy_;
    std::string line_;          // line form: a line that began in an earlier block
    std::size_t lineStart_ = 0; // where the current line begins in Sink()
    bool tailOpen_ = false;     // bytes have arrived since the last line feed
    std::string text_;
    std::string held_;
    bool aborted_ = false;
    std::exception_ptr failure_;
};

} // namespace bidmoor
