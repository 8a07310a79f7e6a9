#pragma once
// Start-up and shutdown steps that need no window.

#include "base/messages.h"
#include "marketplace/settings.h"

#include <optional>
#include <string>

namespace bidmoor {

inline constexpr const char* kAlreadyRunningMessage = "Error - Program Already Running!";
inline constexpr const char* kServerDownMessage =
    "Error - There is either no internet connection or the Bidmoor server is temporarily down "
    "(Please wait and try again later).";

// The connectivity probe: the vendor web site, else the fallback. Returns the vendor server base
// URL that answered; when neither does, shows the error message, with the two addresses tried and
// the settings file they came from, and returns nothing.
std::optional<std::string> SettleVendorBaseUrl(const Settings& settings, Messages& messages);

// The message shown when neither address answers.
std::string ServerDownText(const Settings& settings);

// Files removed from the working directory at shutdown; a missing file is ignored.
void RemoveShutdownFiles(const std::string& directory = ".");

} // namespace bidmoor
