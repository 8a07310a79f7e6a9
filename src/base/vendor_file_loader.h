#pragma once
// The skeleton of the loaders of the vendor's files (the category keyword files, the wholesale
// directory): the file is fetched from the vendor server base URL and handed to the loader one
// line at a time on the pool, then the loader tells its views; it reports LoaderFinished on the
// way out, whatever happened. A stopped loader tells its views nothing more.

#include "base/load_task.h"
#include "base/main_window_services.h"
#include "marketplace/settings.h"

#include <memory>
#include <string>
#include <string_view>

namespace bidmoor {

class VendorFileLoader : public LoadTask {
public:
    void SetServices(LoaderServices* services) { services_ = services; }
    void SetNetwork(const NetworkSettings& network) { network_ = network; }

    std::string_view fileName() const { return fileName_; }

protected:
    // `fileName` is the file's path on the vendor server (a constant of
    // marketplace/marketplace_site.h).
    explicit VendorFileLoader(std::string_view fileName) : fileName_(fileName) {}

    LoaderServices* services() const { return services_; }

    // Before the fetch: false when there is nothing to fill, and nothing is fetched or shown.
    virtual bool BeginFile() = 0;
    // The whole file, before its lines, which are views of it; a loader may keep it and the
    // views. Not called when the file could not be fetched whole.
    virtual void FileBody(std::shared_ptr<const std::string> body) { (void)body; }
    // Each line of the file; none when the file could not be fetched whole.
    virtual void FileLine(std::string_view line) = 0;
    // After the fetch, whether it succeeded or not: the views are told. Not called once stopped.
    virtual void EndFile() = 0;

private:
    void Run() final;
    void ReportFinished(LoadTicket load) final;

    std::string_view fileName_;
    LoaderServices* services_ = nullptr;
    NetworkSettings network_;
};

} // namespace bidmoor
