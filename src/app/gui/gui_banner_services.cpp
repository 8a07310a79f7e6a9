#include "app/gui/gui_banner_services.h"

#include "app/gui/picture_view.h"
#include "base/gui/gui_thread.h"

namespace bidmoor {

GuiBannerServices::GuiBannerServices(std::string vendorBaseUrl, std::shared_ptr<BannerLink> link,
                                     PictureView* banner)
    : vendorBaseUrl_(std::move(vendorBaseUrl)), link_(std::move(link)), banner_(banner) {}

void GuiBannerServices::SetBannerLink(const std::string& link) {
    link_->Set(link);
}

void GuiBannerServices::ShowBanner(const std::string& picturePath) {
    // Dropped once the control has gone; the file is replaced whole by the next download, so the
    // control reads the one picture or the other.
    PostToGuiThread([banner = banner_, path = QString::fromStdString(picturePath)] {
        if (banner) {
            ShowBannerPicture(*banner, path);
        }
    });
}

void ShowBannerPicture(PictureView& banner, const QString& picturePath) {
    // Loading stops the previous banner's animation first.
    banner.Load(picturePath);
    banner.Draw();
    const QSize size = banner.Size();
    const int clientWidth = banner.parentWidget() != nullptr ? banner.parentWidget()->width() : 0;
    // With a parent 800 pixels wide and a picture of 120, the left edge is 680.
    banner.setGeometry(clientWidth - size.width(), 0, size.width(), size.height());
}

} // namespace bidmoor
