#pragma once
// The banner loader's services in the desktop program: the banner link the main window opens on a
// click, and the banner picture control at the window's top right corner.

#include "app/banner_rotation.h"
#include "base/main_window_services.h"

#include <QPointer>

#include <memory>
#include <string>

namespace bidmoor {

class PictureView;

class GuiBannerServices final : public BannerServices {
public:
    // `banner` is a child of the main window; made on the GUI thread.
    GuiBannerServices(std::string vendorBaseUrl, std::shared_ptr<BannerLink> link,
                      PictureView* banner);

    const std::string& VendorBaseUrl() const override { return vendorBaseUrl_; }
    void SetBannerLink(const std::string& link) override;
    // Any thread: posted to the GUI thread, returning at once; nothing once the control has gone.
    void ShowBanner(const std::string& picturePath) override;

private:
    std::string vendorBaseUrl_;
    std::shared_ptr<BannerLink> link_;
    QPointer<PictureView> banner_; // dereferenced on the GUI thread only
};

// Shows the picture file in the banner control, placed at its parent's top right corner:
// left = the parent's client width - the picture's width, top 0. GUI thread.
void ShowBannerPicture(PictureView& banner, const QString& picturePath);

} // namespace bidmoor
