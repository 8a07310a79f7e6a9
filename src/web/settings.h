#pragma once
// Read-only program settings from an INI file. Every key has a built-in default; nothing is ever
// written back.

#include <optional>
#include <string>

namespace bidmoor {

struct SiteSettings {
    std::string listingsUrl; // scheme and host, no trailing slash
    std::string domain;      // the site's domain, without the leading dot
    std::string searchUrl;   // ends with "/"
    std::string itemHost;    // scheme and host
    std::string loginHost;   // scheme and host
};

struct VendorSettings {
    std::string webSite;
    std::string fallback;
    std::string ftpHost; // host or host:port
    std::string ftpUser;
    std::string ftpPassword; // never printed, logged or shown
    std::string supportEmail;
};

struct NetworkSettings {
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 60;
};

struct Settings {
    VendorSettings vendor;
    SiteSettings usa;
    SiteSettings uk;
    std::string suggestionUrl;
    NetworkSettings network;
    std::string browserCommand;

    // The built-in defaults.
    static Settings Defaults();
    // Defaults overlaid by the keys of the INI file at `path`; a missing or unreadable file gives
    // the defaults.
    static Settings Load(const std::string& path);
};

// The settings file the desktop program reads: $BIDMOOR_SETTINGS, then bidmoor.ini in the working
// directory, then ~/.config/bidmoor/bidmoor.ini. Empty when none exists.
std::optional<std::string> FindSettingsFile();

} // namespace bidmoor
