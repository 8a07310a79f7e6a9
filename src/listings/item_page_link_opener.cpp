/*
 * Run fetches the page and opens the link found; the destructor waits because Run uses the
 * members.
 */
#include "listings/item_page_link_opener.h"

namespace bidmoor {

ItemPageLinkOpener::~ItemPageLinkOpener() {
    Wait();
}

void ItemPageLinkOpener::Run() {
    if (!fetch_) {
        return;
    }
    const FetchResult page = fetch_(itemUrl_);
    link_ = FindItemPageLink(page.text, kind_);
    if (!link_.empty() && open_) {
        open_(link_);
    }
}

} // namespace bidmoor
