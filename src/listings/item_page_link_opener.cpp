#include "listings/item_page_link_opener.h"

namespace bidmoor {

ItemPageLinkOpener::~ItemPageLinkOpener() {
    StopAndWait();
}

void ItemPageLinkOpener::Run() {
    if (connection_ == nullptr) {
        return;
    }
    Fetch(*connection_, itemUrl_, options_, [this](const FetchResult& page) {
        if (Stopping()) {
            return;
        }
        link_ = FindItemPageLink(page.text, kind_);
        if (!link_.empty() && open_) {
            open_(link_);
        }
    });
}

} // namespace bidmoor
