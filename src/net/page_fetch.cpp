#include "net/page_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace bidmoor {

namespace {

constexpr std::size_t kMaxErrorLength = 260;
constexpr long kMaxRedirects = 10;
constexpr std::size_t kReceiveBufferBytes = 256 * 1024;

void GlobalInit() {
    // Thread-safe once: function-local statics are initialised exactly once.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

// The two request header lines of every GET. Replacing "Accept" also drops libcurl's own
// "Accept: */*"; libcurl sends no User-Agent unless told, so ours is the only one.
class RequestHeaders {
public:
    RequestHeaders() {
        list_ = curl_slist_append(list_, "Accept: text/plain, text/html, text/htm");
        list_ = curl_slist_append(list_, "User-Agent: HTML Get Sample");
    }
    ~RequestHeaders() { curl_slist_free_all(list_); }
    RequestHeaders(const RequestHeaders&) = delete;
    RequestHeaders& operator=(const RequestHeaders&) = delete;
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

std::string ErrorText(CURLcode code, const char* buffer) {
    std::string text = buffer[0] != '\0' ? buffer : curl_easy_strerror(code);
    if (text.size() > kMaxErrorLength) {
        text.resize(kMaxErrorLength);
    }
    return text;
}

long Clamped(long seconds) {
    return std::clamp(seconds, kMinTimeoutSeconds, kMaxTimeoutSeconds);
}

curl_off_t PageLimitBytes(const NetworkSettings& network) {
    return static_cast<curl_off_t>(std::clamp(network.maxPageMb, kMinPageMb, kMaxPageMb)) * 1024 *
           1024;
}

// Watches one transfer for the rules libcurl does not keep itself: no byte for the stall time
// (libcurl's low-speed limit averages over several seconds, so it sees a stall late) and a body
// larger than the page limit (a server may send no length). Says why it stopped the transfer.
class TransferWatch {
public:
    using Clock = std::chrono::steady_clock;

    TransferWatch(CURL* curl, const NetworkSettings& network)
        : curl_(curl), stall_(std::chrono::seconds(Clamped(network.stallTimeoutSeconds))),
          stallSeconds_(Clamped(network.stallTimeoutSeconds)),
          maxPageMb_(std::clamp(network.maxPageMb, kMinPageMb, kMaxPageMb)),
          limit_(PageLimitBytes(network)) {}

    // Any byte of the answer, head or body.
    void Arrived() { lastByte_ = Clock::now(); }

    // False once the body passes the page limit.
    bool AcceptBody(std::size_t bytes) {
        Arrived();
        body_ += static_cast<curl_off_t>(bytes);
        if (body_ > limit_) {
            TooLarge();
            return false;
        }
        return true;
    }

    // libcurl calls this at least once a second while the transfer runs; nonzero ends it.
    int Check() {
        if (!requestSent_) {
            // Connecting is the connect time-out's business; the stall clock starts once the
            // request has gone out.
            curl_off_t pretransfer = 0;
            curl_easy_getinfo(curl_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
            if (pretransfer <= 0) {
                return 0;
            }
            requestSent_ = true;
            lastByte_ = std::max(lastByte_, Clock::now());
        }
        if (Clock::now() - lastByte_ >= stall_) {
            reason_ = "No data received for " + std::to_string(stallSeconds_) +
                      " s ([network] stall_timeout)";
            return 1;
        }
        return 0;
    }

    void TooLarge() {
        reason_ = "Larger than " + std::to_string(maxPageMb_) + " MB ([network] max_page_mb)";
    }

    curl_off_t limit() const { return limit_; }

    // Empty unless the watch ended the transfer.
    const std::string& reason() const { return reason_; }

private:
    CURL* curl_;
    Clock::duration stall_;
    long stallSeconds_;
    long maxPageMb_;
    curl_off_t limit_;
    curl_off_t body_ = 0;
    bool requestSent_ = false;
    Clock::time_point lastByte_{};
    std::string reason_;
};

int CheckTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferWatch*>(user)->Check();
}

std::size_t CountHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<TransferWatch*>(user)->Arrived();
    return size * count;
}

// Options shared by the fetch, the probe and the FTP download: direct connections only, no
// signals (we run on worker threads), and limits so that no server can hold a worker for ever.
void SetTransportOptions(CURL* curl, const NetworkSettings& network, char* errorBuffer,
                         TransferWatch& watch) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // The environment's proxy variables must not route us anywhere.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, Clamped(network.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, Clamped(network.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, PageLimitBytes(network));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckTransfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CountHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &watch);
}

// The password of "scheme://user:password@host...", or nothing.
std::string_view UrlPassword(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view user = authority.substr(0, at);
    const auto colon = user.find(':');
    return colon == std::string_view::npos ? std::string_view() : user.substr(colon + 1);
}

std::string WithoutSecret(std::string text, std::string_view secret) {
    if (secret.empty()) {
        return text;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "***");
        at += 3;
    }
    return text;
}

// Why a transfer failed: our own reason when the watch ended it, else libcurl's.
std::string FailureText(CURLcode code, const char* buffer, TransferWatch& watch) {
    if (code == CURLE_FILESIZE_EXCEEDED) {
        watch.TooLarge();
    }
    return watch.reason().empty() ? ErrorText(code, buffer) : watch.reason();
}

void SetHttpOptions(CURL* curl, const std::string& url, const RequestHeaders& headers,
                    const NetworkSettings& network, char* errorBuffer, TransferWatch& watch) {
    SetTransportOptions(curl, network, errorBuffer, watch);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
}

// Splits the body into lines as it arrives and hands each one on. Each received block is cut at
// its line feeds with memchr and copied at most once, without its carriage returns, into the one
// buffer of what it is for: the page text, the held body, or a line that spans two blocks.
class LineReader {
public:
    explicit LineReader(const FetchOptions& options) : options_(options) {
        if (!options_.copyToFile.empty()) {
            copy_ = std::fopen(options_.copyToFile.c_str(), "wb");
        }
    }
    ~LineReader() {
        if (copy_ != nullptr) {
            std::fclose(copy_);
        }
    }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Returns false when the stop test said stop.
    bool Feed(const char* data, std::size_t size) {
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

    // The body has ended: a last line without a line feed is still a line.
    bool Finish() {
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

    // Room for a body of the announced length, so that the page is not copied as it grows.
    void Reserve(std::size_t bytes) {
        if (Holding()) {
            held_.reserve(bytes + 1); // a last line without a line feed gets one
        } else if (!options_.onLine) {
            text_.reserve(bytes);
        }
    }

    bool aborted() const { return aborted_; }
    // What a line's handling threw inside libcurl's callback, to be thrown again outside it.
    void SetFailure(std::exception_ptr failure) { failure_ = std::move(failure); }
    const std::exception_ptr& failure() const { return failure_; }
    // The page text so far, an unfinished last line included.
    std::string& text() { return text_; }

    // Line form with every line held back: hand them over now that the body is complete, as
    // views of the one buffer, which is released afterwards.
    void DeliverHeldLines() {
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

private:
    bool Holding() const {
        return options_.onLine && options_.failurePolicy == FailurePolicy::DiscardAll;
    }
    bool Immediate() const { return options_.onLine && !Holding(); }
    // Held lines with neither a stop test nor a copy: nothing happens per line on the way in.
    bool WholeBlocks() const { return Holding() && !options_.stop && copy_ == nullptr; }

    // Where the bytes of the current line go; the line is what follows lineStart_ there.
    std::string& Sink() {
        if (!options_.onLine) {
            return text_;
        }
        return Holding() ? held_ : line_;
    }

    void AppendWithoutCr(const char* at, const char* end) {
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

    bool EndLine(std::string_view line) {
        if (copy_ != nullptr && !line.empty()) {
            std::fwrite(line.data(), 1, line.size(), copy_);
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

    const FetchOptions& options_;
    std::FILE* copy_ = nullptr;
    std::string line_;          // line form: a line that began in an earlier block
    std::size_t lineStart_ = 0; // where the current line begins in Sink()
    bool tailOpen_ = false;     // bytes have arrived since the last line feed
    std::string text_;
    std::string held_;
    bool aborted_ = false;
    std::exception_ptr failure_;
};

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

// --- Connection -------------------------------------------------------------------------------

Connection::Connection(NetworkSettings network) : network_(network) {
    GlobalInit();
}

Connection::~Connection() {
    for (void* handle : idle_) {
        curl_easy_cleanup(static_cast<CURL*>(handle));
    }
}

void* Connection::Acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            void* handle = idle_.back();
            idle_.pop_back();
            return handle;
        }
    }
    return curl_easy_init();
}

void Connection::Release(void* handle, bool healthy) {
    if (handle == nullptr) {
        return;
    }
    auto* curl = static_cast<CURL*>(handle);
    if (!healthy) {
        // A failed connection is never reused: the next fetch starts on a fresh one.
        curl_easy_cleanup(curl);
        return;
    }
    // Reset drops our options and callbacks but keeps the live connection for keep-alive.
    curl_easy_reset(curl);
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

// --- PageFetch --------------------------------------------------------------------------------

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

// --- Probe ------------------------------------------------------------------------------------

namespace {

// The probe reads nothing: the first header line (the status line) is answer enough.
std::size_t StopAtStatusLine(char*, std::size_t, std::size_t, void* user) {
    *static_cast<bool*>(user) = true;
    return 0;
}

std::size_t RefuseBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

} // namespace

bool ProbeUrl(std::string_view url, const NetworkSettings& network) {
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    const std::string address = EncodeUnsafeUrlBytes(url);
    const RequestHeaders headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool answered = false;
    // Only reachability is tested, before any window shows: short limits of its own.
    NetworkSettings limits = network;
    limits.connectTimeoutSeconds =
        std::min(Clamped(network.connectTimeoutSeconds), kProbeConnectTimeoutSeconds);
    limits.totalTimeoutSeconds =
        std::min(Clamped(network.totalTimeoutSeconds), kProbeTotalTimeoutSeconds);
    TransferWatch watch(curl, limits);

    SetHttpOptions(curl, address, headers, limits, errorBuffer, watch);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &StopAtStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answered);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RefuseBody);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return code == CURLE_OK || (answered && status > 0);
}

// --- FTP download -----------------------------------------------------------------------------

namespace {

// The name comes from a list on a remote server: keep it inside the account's start directory.
bool SafeRemoteName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool SafeHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':' ||
                        c == '[' || c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool HasPort(std::string_view host) {
    if (host.front() == '[') {
        const auto close = host.find(']');
        return close != std::string_view::npos && close + 1 < host.size() && host[close + 1] == ':';
    }
    return host.find(':') != std::string_view::npos;
}

// Path segments of an FTP URL are percent-decoded by libcurl, so everything but the plain
// characters and the directory separator is encoded.
std::string EncodePath(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    return encoded;
}

// A temporary file beside the target, so that the rename stays on one file system.
int CreateTemporaryBeside(const std::string& target, std::string& path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = target + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

struct FileSink {
    int fd = -1;
    TransferWatch& watch;
    bool failed = false;
};

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<FileSink*>(user);
    const std::size_t bytes = size * count;
    if (!sink->watch.AcceptBody(bytes)) {
        return 0;
    }
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(sink->fd, data + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            sink->failed = true;
            return 0;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

} // namespace

FtpResult FtpDownload(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network) {
    FtpResult result;
    if (!SafeRemoteName(remoteName)) {
        result.error = kRefusedRemoteName;
        return result;
    }
    if (!SafeHost(account.host)) {
        result.error = kInvalidFtpHost;
        return result;
    }
    GlobalInit();

    std::string url = "ftp://" + account.host;
    if (!HasPort(account.host)) {
        url += ":21";
    }
    url += '/';
    url += EncodePath(remoteName);

    std::string temporary;
    const int fd = CreateTemporaryBeside(localPath, temporary);
    if (fd < 0) {
        result.error = std::string("Cannot create local file: ") + std::strerror(errno);
        return result;
    }

    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        ::close(fd);
        ::unlink(temporary.c_str());
        result.error = "Out of memory";
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The picture is read whole into memory to be shown, so the page limit holds for it too.
    TransferWatch watch(curl, network);
    FileSink sink{fd, watch};
    SetTransportOptions(curl, network, errorBuffer, watch);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // Credentials as options, never inside the URL text.
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active mode, from the control address
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS,
                     Clamped(network.connectTimeoutSeconds) * 1000L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl_easy_perform(curl);
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_cleanup(curl);
    const bool closed = ::close(sink.fd) == 0;

    if (code != CURLE_OK || sink.failed || !closed) {
        ::unlink(temporary.c_str());
        if (sink.failed || !closed) {
            result.error = "Cannot write local file";
        } else {
            // libcurl's error buffer keeps the first message of the transfer, which for FTP is
            // often a harmless note from the data connection set-up; the code says what failed.
            if (code == CURLE_FILESIZE_EXCEEDED) {
                watch.TooLarge();
            }
            if (!watch.reason().empty()) {
                result.error = watch.reason();
            } else {
                result.error = curl_easy_strerror(code);
                if (reply > 0) {
                    result.error += " (server reply " + std::to_string(reply) + ")";
                }
            }
            result.error = WithoutSecret(std::move(result.error), account.password);
        }
        return result;
    }
    if (::rename(temporary.c_str(), localPath.c_str()) != 0) {
        result.error = std::string("Cannot replace local file: ") + std::strerror(errno);
        ::unlink(temporary.c_str());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace bidmoor
