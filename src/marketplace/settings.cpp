#include "marketplace/settings.h"

#include "text/numbers.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace bidmoor {

// The network limits are not set here; they keep the initialisers of NetworkSettings.
Settings Settings::Defaults() {
    Settings s;
    s.vendor.webSite = "http://www.vendor.example";
    s.vendor.fallback = "http://backup.vendor.example";
    s.vendor.ftpHost = "ftp.vendor.example";
    s.vendor.ftpUser = "banners";
    s.vendor.ftpPassword = "";
    s.vendor.supportEmail = "support@vendor.example";
    s.usa = {"http://listings.ebay.com", "ebay.com", "http://search.ebay.com/",
             "http://cgi.ebay.com", "http://cgi1.ebay.com"};
    s.uk = {"http://listings.ebay.co.uk", "ebay.co.uk", "http://search.ebay.co.uk/",
            "http://cgi.ebay.co.uk", "http://cgi1.ebay.co.uk"};
    s.suggestionUrl = "http://inventory.overture.com";
    s.browserCommand = "xdg-open";
    return s;
}

// With a range of 1 to 86400, " 90 " gives 90 and Ok, "0" gives 1 and Clamped, and "90s" gives the
// fallback, since the number covers only two of its three characters. The fallback itself is
// returned without being clamped.
SettingNumber ReadSettingNumber(std::string_view text, long fallback, long min, long max) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {fallback, SettingNumber::Status::NotANumber};
    }
    // A non-blank character is known to exist here, so find_last_not_of cannot return npos. For "
    // 90 " the first is at 1 and the last at 2, which gives length 2.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    // The number is the whole text; it saturates instead of overflowing, so a number of any
    // length is still a number.
    const LeadingNumber number = ReadLeadingNumber(text);
    if (number.length == 0 || number.length != text.size()) {
        return {fallback, SettingNumber::Status::NotANumber};
    }
    if (number.value < min) {
        return {min, SettingNumber::Status::Clamped};
    }
    if (number.value > max) {
        return {max, SettingNumber::Status::Clamped};
    }
    // The cast cannot lose anything: the value now lies between two bounds that are themselves
    // long.
    return {static_cast<long>(number.value), SettingNumber::Status::Ok};
}

namespace {

// QSettings splits an unquoted value at commas; a setting is always one text.
std::optional<std::string> Text(QSettings& ini, const char* key) {
    // An absent key gives nullopt, which callers must keep apart from a key with an empty value.
    const QVariant value = ini.value(QString::fromLatin1(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // An unquoted "a,b" arrives as a list of two texts and is joined back to "a,b".
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    return text.toStdString();
}

// An absent key leaves `into` alone, which is how the default survives; a key that is present but
// empty overwrites it.
void Read(QSettings& ini, const char* key, std::string& into) {
    if (auto text = Text(ini, key)) {
        into = std::move(*text);
    }
}

// Says what was wrong with the file or one of its values, once, on one line.
class Warnings {
public:
    // Both the stream and the path are held by reference, so they must outlive this object.
    Warnings(std::ostream& out, const std::string& path) : out_(out), path_(path) {}
    void File(const std::string& what) {
        out_ << "bidmoor: settings file " << path_ << ": " << what
             << "; using the built-in defaults\n";
    }
    void Value(const QSettings& ini, const char* key, const std::string& text,
               const SettingNumber& number, long min, long max) {
        // The section name is taken from the group currently open, so this has to run before
        // endGroup.
        out_ << "bidmoor: settings file " << path_ << ": [" << ini.group().toStdString() << "] "
             << key << "=" << text;
        if (number.status == SettingNumber::Status::NotANumber) {
            out_ << " is not a number";
        } else {
            out_ << " is outside " << min << " to " << max;
        }
        out_ << "; using " << number.value << '\n';
    }

private:
    std::ostream& out_;
    const std::string& path_;
};

// `into` is both the fallback and the target, so it must hold the default on entry. For example,
// connect_timeout=0 is reported as outside 1 to 86400 and stores 1, while "abc" is reported as not
// a number and keeps 30.
void Read(QSettings& ini, Warnings& warnings, const char* key, long& into, long min, long max) {
    const auto text = Text(ini, key);
    if (!text) {
        return;
    }
    const SettingNumber number = ReadSettingNumber(*text, into, min, max);
    if (number.status != SettingNumber::Status::Ok) {
        warnings.Value(ini, key, *text, number, min, max);
    }
    into = number.value;
}

// Why the file cannot be the settings, or nothing when it can be read.
std::optional<std::string> Unreadable(const QString& path) {
    // QSettings takes a missing file for an empty one without reporting an error, so the file is
    // probed first. The order of the tests lets the warning name the most exact cause.
    const QFileInfo info(path);
    if (!info.exists()) {
        return "does not exist";
    }
    if (info.isDir()) {
        return "is a directory";
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "cannot be read (" + file.errorString().toStdString() + ")";
    }
    return std::nullopt;
}

void ReadSite(QSettings& ini, const char* section, SiteSettings& site) {
    // Groups nest, so each beginGroup needs its endGroup; otherwise the next section would be
    // looked up inside this one.
    ini.beginGroup(QString::fromLatin1(section));
    Read(ini, "listings_url", site.listingsUrl);
    Read(ini, "domain", site.domain);
    Read(ini, "search_url", site.searchUrl);
    Read(ini, "item_host", site.itemHost);
    Read(ini, "login_host", site.loginHost);
    ini.endGroup();
}

} // namespace

Settings Settings::Load(const std::string& path) {
    return Load(path, std::cerr);
}

Settings Settings::Load(const std::string& path, std::ostream& warningStream) {
    Settings s = Defaults();
    s.sourceFile = path;
    Warnings warnings(warningStream, path);
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    if (const auto why = Unreadable(name)) {
        warnings.File(*why);
        return s;
    }
    QSettings ini(name, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        warnings.File("is not a settings file");
        return s;
    }
    ini.beginGroup("vendor");
    Read(ini, "web_site", s.vendor.webSite);
    Read(ini, "fallback", s.vendor.fallback);
    Read(ini, "ftp_host", s.vendor.ftpHost);
    Read(ini, "ftp_user", s.vendor.ftpUser);
    Read(ini, "ftp_password", s.vendor.ftpPassword);
    Read(ini, "support_email", s.vendor.supportEmail);
    ini.endGroup();
    ReadSite(ini, "usa", s.usa);
    ReadSite(ini, "uk", s.uk);
    ini.beginGroup("suggestion");
    Read(ini, "url", s.suggestionUrl);
    ini.endGroup();
    ini.beginGroup("network");
    NetworkSettings& net = s.network;
    for (const auto& [key, value] : {std::pair{"connect_timeout", &net.connectTimeoutSeconds},
                                     std::pair{"stall_timeout", &net.stallTimeoutSeconds},
                                     std::pair{"total_timeout", &net.totalTimeoutSeconds}}) {
        Read(ini, warnings, key, *value, kMinTimeoutSeconds, kMaxTimeoutSeconds);
    }
    Read(ini, warnings, "max_page_mb", net.maxPageMb, kMinPageMb, kMaxPageMb);
    Read(ini, warnings, "max_parallel", net.maxParallel, kMinParallel, kMaxParallel);
    // Unset, the per-host bound follows the overall one.
    net.maxPerHost = net.maxParallel;
    Read(ini, warnings, "max_per_host", net.maxPerHost, kMinParallel, kMaxParallel);
    ini.endGroup();
    ini.beginGroup("research");
    Read(ini, warnings, "max_pages", s.research.maxPages, kMinResearchPages, kMaxResearchPages);
    ini.endGroup();
    ini.beginGroup("browser");
    Read(ini, "command", s.browserCommand);
    ini.endGroup();
    return s;
}

namespace {

// Why what is at `path` may have been written by someone else; nothing when only we could.
std::optional<std::string> WritableByOthers(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::string(std::strerror(errno));
    }
    if (info.st_uid != ::geteuid()) {
        return std::string("it belongs to another user");
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::string("other users can write to it");
    }
    return std::nullopt;
}

// A candidate that exists and is safe to read; one warning line for one that is not.
bool Usable(const std::string& file, const std::string& directory, std::ostream& warnings) {
    std::optional<std::string> why = WritableByOthers(file);
    if (!why && !directory.empty()) {
        if (const auto dir = WritableByOthers(directory)) {
            why = "its directory \"" + directory + "\": " + *dir;
        }
    }
    if (why) {
        warnings << "bidmoor: settings file " << file << ": skipped, " << *why << "\n";
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> FindSettingsFile() {
    return FindSettingsFile(std::cerr);
}

std::optional<std::string> FindSettingsFile(std::ostream& warnings) {
    if (const char* env = std::getenv("BIDMOOR_SETTINGS"); env != nullptr && *env != '\0') {
        // A missing one is reported by Load.
        if (!QFileInfo::exists(QString::fromLocal8Bit(env)) || Usable(env, {}, warnings)) {
            return std::string(env);
        }
    }
    if (QFileInfo::exists(QStringLiteral("bidmoor.ini"))) {
        const QDir here = QDir::current();
        const std::string file = here.absoluteFilePath(QStringLiteral("bidmoor.ini")).toStdString();
        if (Usable(file, here.absolutePath().toStdString(), warnings)) {
            return file;
        }
    }
    const QString home = QDir::homePath() + QStringLiteral("/.config/bidmoor/bidmoor.ini");
    if (QFileInfo::exists(home) && Usable(home.toStdString(), {}, warnings)) {
        return home.toStdString();
    }
    return std::nullopt;
}

} // namespace bidmoor
