#include "net/ftp_download.h"

#include "net/transfer.h"

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <unistd.h>
#include <utility>

namespace bidmoor {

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

class FtpTransfer final : public EngineTransfer {
public:
    FtpTransfer(std::string url, const FtpAccount& account, std::string localPath,
                std::string temporary, int fd, const NetworkSettings& network, std::stop_token stop,
                std::function<void(FtpResult)> done)
        : url_(std::move(url)), account_(account), localPath_(std::move(localPath)),
          temporary_(std::move(temporary)), fd_(fd), network_(network), stop_(std::move(stop)),
          done_(std::move(done)) {}

    ~FtpTransfer() override {
        if (fd_ >= 0) {
            ::close(fd_);
            ::unlink(temporary_.c_str());
        }
    }

    std::string HostKey() const override { return "ftp://" + account_.host; }

    void Prepare(CURL* curl) override {
        watch_.emplace(curl, network_);
        sink_.emplace(FileSink{fd_, *watch_});
        SetTransportOptions(curl, network_, errorBuffer_, *watch_);
        curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        // Credentials as options, never inside the URL text.
        curl_easy_setopt(curl, CURLOPT_USERNAME, account_.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account_.password.c_str());
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"); // active mode, from the control address
        curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS,
                         ClampedSeconds(network_.connectTimeoutSeconds) * 1000L);
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &*sink_);
    }

    bool Stopped() const override { return stop_.stop_requested(); }
    bool Tick() override { return stop_.stop_requested() || watch_->Check() != 0; }

    After Ended(CURL* curl, CURLcode code) override {
        long reply = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
        Report(Conclude(code, reply));
        return {};
    }

    void Cancelled() override { Report({false, "Cancelled"}); }

private:
    FtpResult Conclude(CURLcode code, long reply) {
        FtpResult result;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (stop_.stop_requested()) {
            ::unlink(temporary_.c_str());
            result.error = "Cancelled";
            return result;
        }
        if (code != CURLE_OK || sink_->failed || !closed) {
            ::unlink(temporary_.c_str());
            if (sink_->failed || !closed) {
                result.error = "Cannot write local file";
                return result;
            }
            // libcurl's error buffer keeps the first message of the transfer, which for FTP is
            // often a harmless note from the data connection set-up; the code says what failed.
            if (code == CURLE_FILESIZE_EXCEEDED) {
                watch_->TooLarge();
            }
            if (!watch_->reason().empty()) {
                result.error = watch_->reason();
            } else {
                result.error = curl_easy_strerror(code);
                if (reply > 0) {
                    result.error += " (server reply " + std::to_string(reply) + ")";
                }
            }
            result.error = WithoutSecret(std::move(result.error), account_.password);
            return result;
        }
        if (::rename(temporary_.c_str(), localPath_.c_str()) != 0) {
            result.error = std::string("Cannot replace local file: ") + std::strerror(errno);
            ::unlink(temporary_.c_str());
            return result;
        }
        result.ok = true;
        return result;
    }

    void Report(FtpResult result) {
        if (done_) {
            auto done = std::move(done_);
            done_ = nullptr;
            done(std::move(result));
        }
    }

    std::string url_;
    FtpAccount account_;
    std::string localPath_;
    std::string temporary_;
    int fd_;
    NetworkSettings network_;
    std::stop_token stop_;
    std::function<void(FtpResult)> done_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    std::optional<TransferWatch> watch_;
    std::optional<FileSink> sink_;
};

} // namespace

void FtpDownloadAsync(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network,
                      std::stop_token stop, Executor executor,
                      std::function<void(FtpResult)> done) {
    const auto finish = [&executor, &done](FtpResult result) {
        auto job = [done = std::move(done), result = std::move(result)]() mutable {
            done(std::move(result));
        };
        executor ? executor(std::move(job)) : job();
    };
    if (!SafeRemoteName(remoteName)) {
        finish({false, kRefusedRemoteName});
        return;
    }
    if (!SafeHost(account.host)) {
        finish({false, kInvalidFtpHost});
        return;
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
        finish({false, std::string("Cannot create local file: ") + std::strerror(errno)});
        return;
    }
    TransferEngine::Shared().Add(std::make_unique<FtpTransfer>(
        std::move(url), account, localPath, std::move(temporary), fd, network, std::move(stop),
        [executor, done = std::move(done)](FtpResult result) mutable {
            auto job = [done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
            };
            executor ? executor(std::move(job)) : job();
        }));
}

FtpResult FtpDownload(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network) {
    FtpResult result;
    RunAndWait([&](Executor executor) {
        FtpDownloadAsync(account, remoteName, localPath, network, {}, std::move(executor),
                         [&result](FtpResult outcome) { result = std::move(outcome); });
    });
    return result;
}

} // namespace bidmoor
