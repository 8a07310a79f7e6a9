/*
 * Builds the settings in two layers: compiled-in defaults first, then the values an INI file
 * supplies on top. Each Read overload leaves its target alone when it finds no usable value, so a
 * partial file changes just the keys it names. FindSettingsFile picks the path separately, and a
 * caller that gets none can use Defaults instead.
 */
#include "web/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdlib>

namespace bidmoor {

Settings Settings::Defaults() {
    Settings s;
    s.vendor.webSite = "http://www.vendor.example";
    s.vendor.fallback = "http://backup.vendor.example";
    s.vendor.ftpHost = "ftp.vendor.example";
    s.vendor.ftpUser = "banners";
    s.vendor.ftpPassword = "";
    s.vendor.supportEmail = "support@vendor.example";
    // Filled by position in the order SiteSettings declares its fields; all five are strings, so a
    // reordered field would compile and land in the wrong place.
    s.usa = {"http://listings.ebay.com", "ebay.com", "http://search.ebay.com/",
             "http://cgi.ebay.com", "http://cgi1.ebay.com"};
    s.uk = {"http://listings.ebay.co.uk", "ebay.co.uk", "http://search.ebay.co.uk/",
            "http://cgi.ebay.co.uk", "http://cgi1.ebay.co.uk"};
    s.suggestionUrl = "http://inventory.overture.com";
    s.browserCommand = "xdg-open";
    return s;
}

namespace {

// QSettings splits an unquoted value at commas; a setting is always one text.
void Read(QSettings& ini, const char* key, std::string& into) {
    const QVariant value = ini.value(QString::fromLatin1(key));
    // A missing key keeps the default, but a key present with no value replaces it with an empty
    // text.
    if (!value.isValid()) {
        return;
    }
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    into = text.toStdString();
}

void Read(QSettings& ini, const char* key, long& into) {
    const QVariant value = ini.value(QString::fromLatin1(key));
    bool ok = false;
    const long parsed = value.toString().toLong(&ok);
    // Text that is no number, zero, negative or too large for a long keeps the default: 45
    // replaces 30, while 0 or 45s does not.
    if (value.isValid() && ok && parsed > 0) {
        into = parsed;
    }
}

void ReadSite(QSettings& ini, const char* section, SiteSettings& site) {
    // Groups nest, so each must be closed before the next opens; otherwise uk would be looked up
    // as usa/uk.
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
    Settings s = Defaults();
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        return s;
    }
    QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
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
    Read(ini, "connect_timeout", s.network.connectTimeoutSeconds);
    Read(ini, "stall_timeout", s.network.stallTimeoutSeconds);
    ini.endGroup();
    ini.beginGroup("browser");
    Read(ini, "command", s.browserCommand);
    ini.endGroup();
    return s;
}

std::optional<std::string> FindSettingsFile() {
    // A path from the environment is returned without a check that it exists; Load then falls back
    // to the defaults. An empty variable counts as unset.
    if (const char* env = std::getenv("BIDMOOR_SETTINGS"); env != nullptr && *env != '\0') {
        return std::string(env);
    }
    if (QFileInfo::exists(QStringLiteral("bidmoor.ini"))) {
        return QDir::current().absoluteFilePath(QStringLiteral("bidmoor.ini")).toStdString();
    }
    const QString home = QDir::homePath() + QStringLiteral("/.config/bidmoor/bidmoor.ini");
    if (QFileInfo::exists(home)) {
        return home.toStdString();
    }
    return std::nullopt;
}

} // namespace bidmoor
