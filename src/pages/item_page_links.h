#pragma once
// The links on an item's own page that the results list's commands open, and an item address's
// item number.

#include <string>
#include <string_view>

namespace bidmoor {

enum class ItemPageLinkKind { BidHistory, SellersOtherItems, Feedback };

// The address of the link on an item page, with every "amp;" removed; empty when its marker is
// not on the page (a page that failed to arrive, for instance), so that nothing is opened.
std::string FindItemPageLink(std::string_view page, ItemPageLinkKind kind);

// The item number of an item address: from just after the first "&item=" up to the next "&",
// or to the end; empty without "&item=".
std::string ItemNumberOf(std::string_view itemUrl);

} // namespace bidmoor
