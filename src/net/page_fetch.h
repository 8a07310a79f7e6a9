#pragma once
// The one HTTP GET of the program, and the FTP download of banner pictures, over libcurl.

#include "marketplace/settings.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// A connection object: one per owner (the main window, each loader thread, the watch dialog,
// short-lived ones for the probe and the banner list). Safe to fetch through from several
// threads at once; a connection that failed is dropped and the next fetch opens a fresh one.
class Connection {
public:
    explicit Connection(NetworkSettings network = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const NetworkSettings& network() const { return network_; }

    // Internal: a libcurl easy handle for one fetch, kept for keep-alive when it ends well.
    void* Acquire();
    void Release(void* handle, bool healthy);

private:
    NetworkSettings network_;
    std::mutex mutex_;
    std::vector<void*> idle_;
};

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
    // Every line is also written to this local file, with no line breaks between them.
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
};

inline constexpr std::string_view kAborted = "ABORTED";

FetchResult PageFetch(Connection& connection, std::string_view url,
                      const FetchOptions& options = {});

// Any answer of the server, whatever its status, counts as reachable. The probe keeps to at most
// these limits, whatever the settings say: it runs before any window is shown.
inline constexpr long kProbeConnectTimeoutSeconds = 5;
inline constexpr long kProbeTotalTimeoutSeconds = 10;
bool ProbeUrl(std::string_view url, const NetworkSettings& network = {});

// A URL with every blank, control byte and byte above 0x7E percent-encoded; nothing else changes.
std::string EncodeUnsafeUrlBytes(std::string_view url);

struct FtpAccount {
    std::string host; // host or host:port
    std::string user;
    std::string password;
};

struct FtpResult {
    bool ok = false;
    std::string error;
};

// Errors of a download refused before any connection is made.
inline constexpr const char* kRefusedRemoteName = "Refused remote file name";
inline constexpr const char* kInvalidFtpHost = "Invalid FTP host";

// Downloads `remoteName` (relative to the account's start directory) in binary, active mode into
// `localPath`, which is replaced only when the whole file has arrived.
FtpResult FtpDownload(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network = {});

} // namespace bidmoor
