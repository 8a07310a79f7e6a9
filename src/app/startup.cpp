#include "app/startup.h"

#include "web/page_fetch.h"

#include <filesystem>

namespace bidmoor {

std::optional<std::string> SettleVendorBaseUrl(const VendorSettings& vendor,
                                               const NetworkSettings& network, Messages& messages) {
    if (ProbeUrl(vendor.webSite, network)) {
        return vendor.webSite;
    }
    if (ProbeUrl(vendor.fallback, network)) {
        return vendor.fallback;
    }
    messages.Show({kServerDownMessage, "", MessageButtons::Ok, MessageIcon::Error, true});
    return std::nullopt;
}

void RemoveShutdownFiles(const std::string& directory) {
    for (const char* name : {"HotItemList.txt", "BidmoorBanners.txt"}) {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(directory) / name, ignored);
    }
}

} // namespace bidmoor
