#include "net/page_fetch.h"

#include "net/line_reader.h"
#include "net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

namespace bidmoor {

namespace {

constexpr std::size_t kReceiveBufferBytes = 256 * 1024;

struct FetchState {
    CURL* curl;
    TransferWatch& watch;
    LineReader& reader;
    bool started = false;
};

std::size_t WriteLines(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<FetchState*>(user);
    const std::size_t bytes = size * count;
    if (!state->watch.AcceptBody(bytes)) {
        return 0;
    }
    // No exception may unwind through libcurl: the transfer ends here instead.
    try {
        if (!state->started) {
            state->started = true;
            curl_off_t length = -1;
            curl_easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            if (length > 0) {
                state->reader.Reserve(
                    static_cast<std::size_t>(std::min(length, state->watch.limit())));
            }
        }
        return state->reader.Feed(data, bytes) ? bytes : 0;
    } catch (...) {
        state->reader.SetFailure(std::current_exception());
        return 0;
    }
}

} // namespace

std::string EncodeUnsafeUrlBytes(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        } else {
            encoded.push_back(c);
        }
    }
    return encoded;
}

FetchResult PageFetch(Connection& connection, std::string_view url, const FetchOptions& options) {
    FetchResult result;
    auto* curl = static_cast<CURL*>(connection.Acquire());
    if (curl == nullptr) {
        result.failed = true;
        result.error = "Out of memory";
        return result;
    }

    const std::string address = EncodeUnsafeUrlBytes(url);
    const RequestHeaders headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    LineReader reader(options);
    TransferWatch watch(curl, connection.network());
    FetchState state{curl, watch, reader};

    SetHttpOptions(curl, address, headers, connection.network(), errorBuffer, watch);
    // The caller's size is a floor: a larger receive buffer reads a large file in far fewer
    // calls, and what the caller is handed stays the same.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE,
                     static_cast<long>(std::max(options.readBufferSize, kReceiveBufferBytes)));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteLines);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);

    CURLcode code = curl_easy_perform(curl);
    try {
        if (reader.failure()) {
            std::rethrow_exception(reader.failure());
        }
        if (code == CURLE_OK && !reader.Finish()) {
            code = CURLE_WRITE_ERROR; // stopped on the last line
        }
    } catch (...) {
        connection.Release(curl, false);
        throw;
    }

    if (reader.aborted()) {
        // The transfer was cut short on purpose; drop the connection rather than drain it.
        connection.Release(curl, false);
        result.aborted = true;
        result.text = kAborted;
        return result;
    }
    if (code != CURLE_OK) {
        connection.Release(curl, false);
        result.failed = true;
        // The error may quote the address, and with it a password written into it.
        result.error = WithoutSecret(FailureText(code, errorBuffer, watch), UrlPassword(url));
        if (options.failurePolicy == FailurePolicy::ReturnPartial && !options.onLine) {
            // Everything read so far, the unfinished line included.
            result.text = std::move(reader.text());
        }
        return result;
    }
    connection.Release(curl, true);
    if (options.onLine && options.failurePolicy == FailurePolicy::DiscardAll) {
        reader.DeliverHeldLines();
    }
    result.text = std::move(reader.text());
    return result;
}

} // namespace bidmoor
