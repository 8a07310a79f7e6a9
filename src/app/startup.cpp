/*
 * Picks the vendor address to use by probing, words the error for when neither answers, and
 * deletes two named files at shutdown.
 */
#include "app/startup.h"

#include "net/probe.h"

#include <filesystem>

namespace bidmoor {

std::string ServerDownText(const Settings& settings) {
    std::string text = kServerDownMessage;
    text += "\n\nAddresses tried: " + settings.vendor.webSite + ", then " +
            settings.vendor.fallback + "\nSettings file: ";
    text += settings.sourceFile.empty() ? "none (built-in defaults)" : settings.sourceFile;
    return text;
}

std::optional<std::string> SettleVendorBaseUrl(const Settings& settings, Messages& messages) {
    const VendorSettings& vendor = settings.vendor;
    if (ProbeUrl(vendor.webSite, settings.network)) {
        return vendor.webSite;
    }
    // Probed only after the first address has failed, so the web site wins when both would answer.
    if (ProbeUrl(vendor.fallback, settings.network)) {
        return vendor.fallback;
    }
    messages.Show({ServerDownText(settings), "", MessageButtons::Ok, MessageIcon::Error, true});
    return std::nullopt;
}

void RemoveShutdownFiles(const std::string& directory) {
    for (const char* name : {"HotItemList.txt", "BidmoorBanners.txt"}) {
        // The error_code overload reports failure without throwing, so one file that cannot be
        // removed does not keep the other from being tried.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(directory) / name, ignored);
    }
}

} // namespace bidmoor
