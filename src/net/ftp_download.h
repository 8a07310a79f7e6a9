#pragma once
// The FTP download of banner pictures, over libcurl.

#include "marketplace/settings.h"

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
FtpResult FtpDownload(const FtpAccount& account, std::string_view remoteName,
                      const std::string& localPath, const NetworkSettings& network = {});

} // namespace bidmoor
