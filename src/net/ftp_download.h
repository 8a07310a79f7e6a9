#pragma once
// The FTP download of banner pictures, over libcurl.

#include "marketplace/settings.h"
#include "net/transfer_engine.h"

#include <functional>
#include <stop_token>

#include <string>
#include <string_view>

namespace bidmoor {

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
// A failed or cancelled download leaves no file behind. The blocking form waits for the outcome;
// the asynchronous one hands it to `done` through `executor` and is cancelled by `stop`.
FtpResult FtpDownload(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network = {});
void FtpDownloadAsync(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network,
                      std::stop_token stop, Executor executor, std::function<void(FtpResult)> done);

} // namespace bidmoor
