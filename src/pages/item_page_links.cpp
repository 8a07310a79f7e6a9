/*
 * Cuts addresses out of an item page, and an item number out of an item address, by text search
 * alone. Each link is found from a fixed phrase and the link tag nearest to it.
 */
#include "pages/item_page_links.h"

#include "marketplace/marketplace_site.h"
#include "text/search.h"

namespace bidmoor {

namespace {

constexpr std::string_view kLinkTag = "<a href=";

} // namespace

std::string FindItemPageLink(std::string_view page, ItemPageLinkKind kind) {
    Pos tag = -1;
    switch (kind) {
    case ItemPageLinkKind::BidHistory:
        // This link follows its word; the other two kinds search backwards because their tag
        // stands before the phrase.
        tag = Find(page, kLinkTag, Find(page, "History"));
        break;
    case ItemPageLinkKind::SellersOtherItems: {
        const Pos marker = Find(page, "<b>View seller's other items</b>");
        tag = marker < 0 ? -1 : FindLastBefore(page, kLinkTag, marker);
        break;
    }
    case ItemPageLinkKind::Feedback: {
        const Pos marker = Find(page, "Read feedback comments");
        tag = marker < 0 ? -1 : FindLastBefore(page, kLinkTag, marker);
        break;
    }
    }
    // A missing marker gives no link at all rather than a cut from the top of the page.
    if (tag < 0) {
        return {};
    }
    const Pos close = Find(page, ">", tag);
    if (close < 0) {
        return {};
    }
    // The 1 added and the 1 taken off drop the quotes: with the tag at 0 and its ">" at 11, the
    // address is the text from 9 up to 10.
    return ItemPageLink(Substring(page, tag + static_cast<Pos>(kLinkTag.size()) + 1, close - 1));
}

std::string ItemNumberOf(std::string_view itemUrl) {
    constexpr std::string_view kItem = "&item=";
    const std::size_t at = itemUrl.find(kItem);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = itemUrl.substr(at + kItem.size());
    // With no further "&", find gives npos and substr keeps the whole rest.
    return std::string(rest.substr(0, rest.find('&')));
}

} // namespace bidmoor
