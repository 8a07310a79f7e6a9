#pragma once
// The one HTTP GET of the program, over libcurl.

#include "net/connection.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

namespace bidmoor {

enum class FailurePolicy {
    // Return the text read before the failure (main window, watch and hot item pages).
    ReturnPartial,
    // Return nothing and hand no line to the caller (keyword files, wholesale file, banner list,
    // related search pages).
    DiscardAll,
};

struct FetchOptions {
    std::size_t readBufferSize = 4096;
    // Line form: each line is handed here instead of being joined into the page text.
    std::function<void(std::string_view line)> onLine;
    // Run after every line; when it says stop, the fetch ends with the text "ABORTED".
    std::function<bool()> stop;
    // Once stop is requested the transfer is cancelled at once and ends as "ABORTED".
    std::stop_token stopToken;
    // Every line is also written to this local file, with no line breaks between them. The copy
    // replaces the file only once the page has come whole with no error status; a symlink of
    // that name is replaced, not followed.
    std::string copyToFile;
    FailurePolicy failurePolicy = FailurePolicy::ReturnPartial;
    // Line form with DiscardAll: the complete body, without its carriage returns and with a line
    // feed after every line, is handed here before its lines; the lines are then views of it,
    // valid as long as it is kept.
    std::function<void(std::shared_ptr<const std::string> body)> onBody;
};

struct FetchResult {
    std::string text; // page text (empty in line form)
    // Could not resolve, connect, send or receive; no byte for the stall time, over the total
    // time, or more than the page limit.
    bool failed = false;
    bool aborted = false;
    std::string error; // the failure's description, at most 260 characters
    long status = 0;   // the HTTP status of the last answer, 0 when none came
};

using FetchDone = std::function<void(FetchResult result)>;

inline constexpr std::string_view kAborted = "ABORTED";

// The page through the connection's engine. A server answering 429 or 503 is asked once more,
// after its Retry-After (at most 60 s; a longer wait fails the page).
//
// The asynchronous form returns at once; `done` runs through `executor` once the page has ended,
// after the held lines of DiscardAll have been handed over on the same thread. What a line's
// handling throws is thrown again there, in place of calling `done`.
TransferId FetchPageAsync(Connection& connection, std::string_view url, FetchOptions options,
                          Executor executor, FetchDone done);
// The blocking form: the lines are handed over on the engine's thread (immediate) or on the
// calling thread (held); what their handling throws is thrown from here.
FetchResult PageFetch(Connection& connection, std::string_view url,
                      const FetchOptions& options = {});

// A URL with every blank, control byte and byte above 0x7E percent-encoded; nothing else changes.
std::string EncodeUnsafeUrlBytes(std::string_view url);

} // namespace bidmoor
