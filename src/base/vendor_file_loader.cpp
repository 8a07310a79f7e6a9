/*
 * Starts one transfer whose body, lines and end go to the derived loader's hooks; Run returns
 * without waiting for it.
 */
#include "base/vendor_file_loader.h"

#include "marketplace/marketplace_site.h"
#include "net/page_fetch.h"

namespace bidmoor {

void VendorFileLoader::Run() {
    if (services_ == nullptr || !BeginFile()) {
        return;
    }
    Connection connection(network_);
    FetchOptions options;
    options.readBufferSize = 4096;
    options.failurePolicy = FailurePolicy::DiscardAll;
    options.onBody = [this](std::shared_ptr<const std::string> body) { FileBody(std::move(body)); };
    options.onLine = [this](std::string_view line) { FileLine(line); };
    // The result is not passed on: EndFile can tell a failed fetch only by FileBody not having
    // been called.
    Fetch(connection, VendorFile(services_->VendorBaseUrl(), fileName_), std::move(options),
          [this](const FetchResult&) {
              // Stopped: the views are going, nothing more is shown.
              if (!Stopping()) {
                  EndFile();
              }
          });
}

void VendorFileLoader::ReportFinished(LoadTicket load) {
    // Run ends quietly without services, so they may be null here too.
    if (services_ != nullptr) {
        services_->LoaderFinished(load);
    }
}

} // namespace bidmoor
