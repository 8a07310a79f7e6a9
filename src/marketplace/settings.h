#pragma once
// Read-only program settings from an INI file. Every key has a built-in default; nothing is ever
// written back.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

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
    long stallTimeoutSeconds = 60; // no byte for this long fails the fetch
    long totalTimeoutSeconds = 300;
    long maxPageMb = 64;   // a larger page fails as a broken connection does
    long maxParallel = 64; // transfers of the whole program in flight at once
    long maxPerHost = 64;  // of them, to one host (scheme, host and port)
};

struct ResearchSettings {
    // Result pages a related keywords search reads at most, whatever count its probe page claims.
    long maxPages = 1000;
};

// What a number of the settings file may be: time-outs from one second to one day, pages up to
// 4 GB (a page is held whole in memory).
inline constexpr long kMinTimeoutSeconds = 1;
inline constexpr long kMaxTimeoutSeconds = 24 * 60 * 60;
inline constexpr long kMinPageMb = 1;
inline constexpr long kMaxPageMb = 4096;
// Transfers in flight at once, overall and to one host.
inline constexpr long kMinParallel = 1;
inline constexpr long kMaxParallel = 1024;
// Result pages of one related keywords search.
inline constexpr long kMinResearchPages = 1;
inline constexpr long kMaxResearchPages = 100000;

struct SettingNumber {
    enum class Status {
        Ok,
        Clamped,    // a number outside [min, max]: the nearest bound is used
        NotANumber, // the fallback is used
    };
    long value = 0;
    Status status = Status::Ok;
};

// A decimal whole number (blanks around it allowed, an optional sign), clamped into [min, max];
// anything else gives the fallback. Numbers of any length are read without overflow.
SettingNumber ReadSettingNumber(std::string_view text, long fallback, long min, long max);

struct Settings {
    VendorSettings vendor;
    SiteSettings usa;
    SiteSettings uk;
    std::string suggestionUrl;
    NetworkSettings network;
    ResearchSettings research;
    std::string browserCommand;
    // The file these settings came from; empty for the built-in defaults.
    std::string sourceFile;

    // The built-in defaults.
    static Settings Defaults();
    // Defaults overlaid by the keys of the INI file at `path`. A file that is missing, cannot be
    // read or is a directory gives the defaults, and a number that is not one or is out of range
    // gives its default or nearest bound; each with one warning line on `warnings`.
    static Settings Load(const std::string& path);
    static Settings Load(const std::string& path, std::ostream& warnings);
};

// The settings file the desktop program reads: $BIDMOOR_SETTINGS, then bidmoor.ini in the working
// directory, then ~/.config/bidmoor/bidmoor.ini. Empty when none exists. A settings file names a
// command to run, so one that another user could have written is skipped with one warning line
// on `warnings`: it must be ours and writable by no one else, and so must the working directory
// for bidmoor.ini there.
std::optional<std::string> FindSettingsFile();
std::optional<std::string> FindSettingsFile(std::ostream& warnings);

} // namespace bidmoor
