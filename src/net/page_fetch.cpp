/*
 * Runs one HTTP GET as an engine transfer and hands the outcome to a callback. Prepare sets up the
 * curl handle, Write passes received blocks to a LineReader, and Ended or Cancelled settles the
 * result. Both finish through Report, which wraps the callback in a job for the executor. Options,
 * reader and result live in a shared PageOutcome, so that job can run after the transfer is gone.
 * The blocking form starts the same transfer and waits for its job.
 */
#include "net/page_fetch.h"

#include "net/line_reader.h"
#include "net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bidmoor {

namespace {

// With the default readBufferSize of 4096 the larger value, 262144 bytes, is what libcurl gets.
constexpr std::size_t kReceiveBufferBytes = 256 * 1024;
// Without a Retry-After, an overloaded server is asked again after this long.
constexpr std::chrono::seconds kDefaultRetryAfter{1};

bool Overloaded(long status) {
    return status == 429 || status == 503;
}

// What a page's outcome job needs after the transfer has gone: the options the reader refers to
// and the reader with the body it holds.
struct PageOutcome {
    // Declared before the reader, which keeps a reference to it: members are destroyed in reverse
    // order, so the reader goes first.
    FetchOptions options;
    std::unique_ptr<LineReader> reader;
    FetchResult result;
    // Set by Conclude for a complete page in held line form. On a failure it stays false, so the
    // job hands over no line.
    bool deliverHeld = false;
    std::exception_ptr failure;
};

class PageTransfer final : public EngineTransfer {
public:
    PageTransfer(std::string url, FetchOptions options, const NetworkSettings& network,
                 Executor executor, FetchDone done)
        : url_(std::move(url)), address_(EncodeUnsafeUrlBytes(url_)), network_(network),
          executor_(std::move(executor)), done_(std::move(done)),
          outcome_(std::make_shared<PageOutcome>()) {
        outcome_->options = std::move(options);
    }

    std::string HostKey() const override { return HostKeyOf(address_); }

    // Gives each attempt a new reader and clears the per-attempt flags, so nothing of a swallowed
    // answer leaks into the page. retried_ is deliberately left alone: it has to survive into the
    // second attempt.
    void Prepare(CURL* curl) override {
        curl_ = curl;
        errorBuffer_[0] = '\0';
        started_ = false;
        swallowing_ = false;
        outcome_->reader = std::make_unique<LineReader>(outcome_->options);
        watch_.emplace(curl, network_);
        SetHttpOptions(curl, address_, headers_, network_, errorBuffer_, *watch_);
        // The caller's size is a floor: a larger receive buffer reads a large file in far fewer
        // calls, and what the caller is handed stays the same.
        curl_easy_setopt(
            curl, CURLOPT_BUFFERSIZE,
            static_cast<long>(std::max(outcome_->options.readBufferSize, kReceiveBufferBytes)));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PageTransfer::Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    }

    bool Stopped() const override { return outcome_->options.stopToken.stop_requested(); }

    // Returning true asks for the transfer to end. stopped_ lets Conclude tell a stop request from
    // a limit of the watch.
    bool Tick() override {
        if (outcome_->options.stopToken.stop_requested()) {
            stopped_ = true;
            return true;
        }
        return watch_->Check() != 0;
    }

    After Ended(CURL* curl, CURLcode code) override {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (swallowing_) {
            curl_off_t wait = 0;
            curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &wait);
            // With a limit of 60, a Retry-After of 120 fails the page at once instead of blocking
            // the caller for two minutes.
            if (wait > TransferEngine::kMaxRetryAfter.count()) {
                FetchResult& result = outcome_->result;
                result.failed = true;
                result.status = status;
                result.error = "HTTP " + std::to_string(status) + ": the server asks to wait " +
                               std::to_string(wait) + " s";
                Report();
                return {.backOff = true};
            }
            retried_ = true;
            // libcurl gives 0 when there was no Retry-After. A wait of 30 becomes 30000 ms, a wait
            // of 0 becomes 1000 ms.
            const std::chrono::milliseconds delay =
                wait > 0 ? std::chrono::seconds(wait) : kDefaultRetryAfter;
            return {.retry = true, .delay = delay, .backOff = true};
        }
        Conclude(code, status);
        Report();
        return {.backOff = Overloaded(status)};
    }

    // Clears whatever an attempt has left, so the job neither rethrows nor delivers held lines and
    // the caller gets just the aborted result.
    void Cancelled() override {
        outcome_->result = {};
        outcome_->result.aborted = true;
        outcome_->result.text = kAborted;
        outcome_->failure = nullptr;
        outcome_->deliverHeld = false;
        Report();
    }

private:
    // Any return value other than the block's size makes libcurl end the transfer with a write
    // error; Conclude finds the real cause in the reader.
    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<PageTransfer*>(user);
        const std::size_t bytes = size * count;
        if (!self->started_) {
            // The headers are in by the time the first body block arrives, so status and length
            // can be read here, once per attempt.
            self->started_ = true;
            long status = 0;
            curl_easy_getinfo(self->curl_, CURLINFO_RESPONSE_CODE, &status);
            // The first busy answer is asked again; its body is no page.
            self->swallowing_ = Overloaded(status) && !self->retried_;
            if (!self->swallowing_) {
                curl_off_t length = -1;
                curl_easy_getinfo(self->curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
                // The length is -1 when the server announced none; the buffer then grows as
                // needed. An announced length is capped at the watch's limit, so a huge one cannot
                // claim memory for a body that would be refused anyway.
                if (length > 0) {
                    self->outcome_->reader->Reserve(
                        static_cast<std::size_t>(std::min(length, self->watch_->limit())));
                }
            }
        }
        // Comes before the swallowing test, so the body of a busy answer is held to the watch's
        // rules too.
        if (!self->watch_->AcceptBody(bytes)) {
            return 0;
        }
        if (self->swallowing_) {
            // Reported as taken, so the transfer runs on to Ended, which plans the retry.
            return bytes;
        }
        // No exception may unwind through libcurl: the transfer ends here instead.
        try {
            return self->outcome_->reader->Feed(data, bytes) ? bytes : 0;
        } catch (...) {
            self->outcome_->reader->SetFailure(std::current_exception());
            return 0;
        }
    }

    // The order of the tests matters. An exception or a stop also ends the transfer with a curl
    // error, so both are examined before the code; otherwise they would be reported as failed
    // downloads.
    void Conclude(CURLcode code, long status) {
        PageOutcome& outcome = *outcome_;
        LineReader& reader = *outcome.reader;
        FetchResult& result = outcome.result;
        result.status = status;
        try {
            if (reader.failure()) {
                // Thrown again only to reach the catch below, which also takes what the last
                // line's handling throws in Finish.
                std::rethrow_exception(reader.failure());
            }
            // Finish runs only after a complete transfer, since a cut-off last line must not be
            // passed on as a whole one. It also has to precede CommitCopy, because it writes that
            // line to the copy.
            if (code == CURLE_OK && !reader.Finish()) {
                code = CURLE_WRITE_ERROR; // stopped on the last line
            }
        } catch (...) {
            outcome.failure = std::current_exception();
            return;
        }
        if (reader.aborted() || stopped_) {
            result.aborted = true;
            result.text = kAborted;
            return;
        }
        if (code != CURLE_OK) {
            result.failed = true;
            // The error may quote the address, and with it a password written into it.
            result.error =
                WithoutSecret(FailureText(code, errorBuffer_, *watch_), UrlPassword(url_));
            if (outcome.options.failurePolicy == FailurePolicy::ReturnPartial &&
                !outcome.options.onLine) {
                // Everything read so far, the unfinished line included.
                result.text = std::move(reader.text());
            }
            return;
        }
        if (status < 400) {
            reader.CommitCopy(); // an error page is no copy of the page
        }
        // The held lines are not delivered here but in the job, so that they reach the caller on
        // the executor's thread.
        outcome.deliverHeld =
            outcome.options.onLine && outcome.options.failurePolicy == FailurePolicy::DiscardAll;
        if (!outcome.deliverHeld) {
            result.text = std::move(reader.text());
        }
    }

    // Hands the outcome to the caller, once.
    void Report() {
        if (!done_) {
            return;
        }
        // Captures the shared outcome and the callback but not this, as the transfer may be
        // destroyed before the job runs.
        auto job = [outcome = outcome_, done = std::move(done_)] {
            if (outcome->failure) {
                std::rethrow_exception(outcome->failure);
            }
            if (outcome->deliverHeld) {
                outcome->reader->DeliverHeldLines();
                outcome->result.text = std::move(outcome->reader->text());
            }
            // Destroying the reader removes the temporary file of an uncommitted copy before the
            // caller learns of the end.
            outcome->reader.reset();
            done(std::move(outcome->result));
        };
        // A moved-from std::function has an unspecified state; the explicit null is what makes a
        // second Report return early.
        done_ = nullptr;
        if (executor_) {
            executor_(std::move(job));
        } else {
            job();
        }
    }

    // The address as given, kept to find a password to blank out of error texts. It must stay
    // declared before address_, which is initialised from it.
    std::string url_;
    std::string address_;
    NetworkSettings network_;
    Executor executor_;
    FetchDone done_;
    std::shared_ptr<PageOutcome> outcome_;
    RequestHeaders headers_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    // Kept for Write, since libcurl does not pass the handle to a write callback.
    CURL* curl_ = nullptr;
    std::optional<TransferWatch> watch_;
    bool started_ = false;
    bool swallowing_ = false;
    bool retried_ = false;
    bool stopped_ = false;
};

} // namespace

// A percent sign stays as it is, so an address already encoded is not encoded twice. "a b" becomes
// "a%20b", and the UTF-8 bytes C3 A9 become "%C3%A9".
std::string EncodeUnsafeUrlBytes(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        // char may be signed: without the cast a byte such as 0xC3 would be negative and index
        // outside kHex.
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

TransferId FetchPageAsync(Connection& connection, std::string_view url, FetchOptions options,
                          Executor executor, FetchDone done) {
    return connection.engine().Add(
        std::make_unique<PageTransfer>(std::string(url), std::move(options), connection.network(),
                                       std::move(executor), std::move(done)));
}

FetchResult PageFetch(Connection& connection, std::string_view url, const FetchOptions& options) {
    FetchResult result;
    RunAndWait([&](Executor executor) {
        // Writes into this stack frame, which holds because RunAndWait keeps the frame alive until
        // the job has run.
        FetchPageAsync(connection, url, options, std::move(executor),
                       [&result](FetchResult page) { result = std::move(page); });
    });
    return result;
}

} // namespace bidmoor
