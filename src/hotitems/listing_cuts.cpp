/*
 * Cuts item rows, next-page links and category listing addresses out of marketplace pages by
 * searching for fixed pieces of markup, and walks from page to page with them. ListingAddresses
 * takes the addresses from an overview page; WalkListingAddresses visits them in order, and
 * WalkListingAddress fetches, cuts and hands on each page through the caller's hooks.
 * CutListingPage picks the cutter for the site's layout. Positions are signed, and a negative one
 * means that a search failed, so they are tested before being used as an index.
 */
#include "hotitems/listing_cuts.h"

#include "web/text.h"

#include <unordered_set>
#include <utility>

namespace bidmoor {

namespace {

constexpr std::string_view kQuote = "\"";
constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kTagClose = ">";
constexpr std::string_view kLinkEnd = "</a>";
constexpr std::string_view kCell = "<td";
constexpr std::string_view kCellEnd = "</td>";

// USA layout.
constexpr std::string_view kUsaTitle = "ebcTtl";
constexpr std::string_view kUsaPrice = "ebcPr";
constexpr std::string_view kUsaBids = "ebcBid";
constexpr std::string_view kUsaTime = "ebcTim";
constexpr std::string_view kUsaNext = "ebNext";
constexpr Pos kUsaCellText = 8; // from the class name to the cell's text: `ebcBid">`

// UK layout.
constexpr std::string_view kUkPictureRow = "Listing has pictures";
constexpr std::string_view kUkTitleAttribute = "title=";
constexpr std::string_view kUkAltAttribute = "alt=";
constexpr std::string_view kUkBidsCell = "<td align=\"center\"";
constexpr std::string_view kUkPrice = ">\xA3";
constexpr std::string_view kUkContinue = "title=\"Continue\"";
constexpr std::string_view kUkNext = "Next";

// Overview page.
constexpr std::string_view kLinkTag = "<a href=\"";
constexpr Pos kLinkTagLength = 9;
constexpr std::string_view kCategoryEnd = "</b></a> (";
constexpr std::string_view kBold = "<b>";
constexpr std::string_view kListingPage = "ListingItemList";

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

std::string ItemUrl(std::string link) {
    ReplaceAll(link, "&amp;", "&");
    return link;
}

// The escaped angle brackets go before the trimming, since removing them can leave spaces at the
// ends.
std::string TimeLeft(std::string text) {
    ReplaceAll(text, "&lt;", "");
    ReplaceAll(text, "&gt;", "");
    return Trimmed(text);
}

// The text from `start` to the next "<", or nothing when `start` comes from a failed search.
std::string TextUpToTag(std::string_view page, Pos marker, Pos offset) {
    if (marker < 0) {
        return {};
    }
    return Substring(page, marker + offset, Find(page, kTagOpen, marker + 1));
}

// A dollar price runs from the $ to the next tag. Without a $, the text just before the first
// closing font tag is joined to the text just before the first closing span tag: EUR in a font tag
// and 5.00 in a span give EUR5.00. A piece whose closing tag is absent is empty.
std::string UsaPrice(std::string_view cell) {
    if (const Pos k = Find(cell, "$"); k >= 0) {
        return Substring(cell, k, Find(cell, kTagOpen, k));
    }
    const auto piece = [cell](std::string_view closing) {
        const Pos end = Find(cell, closing);
        if (end <= 0) {
            return std::string();
        }
        return Substring(cell, FindLastBefore(cell, kTagClose, end) + 1, end);
    };
    return piece("</font>") + piece("</span>");
}

// A next-page link is read only from a link tag before its marker; any other tag would make an
// address of the page's markup.
bool IsLinkTag(std::string_view page, Pos tag, Pos before) {
    // The sign test must come first: a negative tag cast to size_t would become a huge position,
    // and substr would throw.
    return tag >= 0 && tag < before &&
           page.substr(static_cast<std::size_t>(tag)).starts_with(kLinkTag);
}

// The start of the first top-level category link (a bold link followed by its item count) that
// begins after `after`, or -1.
Pos NextTopLevelLink(std::string_view page, Pos after) {
    for (Pos m = Find(page, kCategoryEnd, after); m >= 0; m = Find(page, kCategoryEnd, m + 1)) {
        // From the end of a category heading the search goes back to its bold tag, and from there
        // to its link. A heading whose link starts at or before the given position is passed over,
        // so the section being read does not end itself.
        const Pos bold = FindLastBefore(page, kBold, m);
        if (bold < 0 || bold >= m) {
            continue;
        }
        const Pos link = FindLastBefore(page, kLinkTag, bold);
        if (link < 0 || link >= bold) {
            continue;
        }
        if (link > after) {
            return link;
        }
    }
    return -1;
}

} // namespace

ListingPage CutUsaListingPage(std::string_view page, std::string_view itemLinkMarker,
                              std::string_view listingsUrl) {
    ListingPage cut;
    if (itemLinkMarker.empty()) {
        return cut;
    }
    // The first title marker belongs to the column heading.
    const Pos heading = Find(page, kUsaTitle);
    // Starting one past the heading finds the second title marker, and the first item link is
    // looked for only from there.
    Pos link = Find(page, itemLinkMarker, Find(page, kUsaTitle, heading < 0 ? -1 : heading + 1));
    while (link >= 0) {
        ListingRow row;
        const Pos quote = Find(page, kQuote, link);
        row.itemUrl = ItemUrl(Substring(page, link, quote));
        const Pos opened = Find(page, kTagClose, quote);
        const Pos closed = Find(page, kLinkEnd, quote);
        row.title = CleanedText(Substring(page, opened + 1, closed));

        const Pos priceCell = Find(page, kUsaPrice, closed);
        if (priceCell >= 0) {
            row.price = UsaPrice(Substring(page, priceCell, Find(page, kCellEnd, priceCell)));
        }
        row.bids = TextUpToTag(page, Find(page, kUsaBids, closed), kUsaCellText);
        const Pos time = Find(page, kUsaTime, closed);
        row.timeLeft = TimeLeft(TextUpToTag(page, time, kUsaCellText));
        cut.items.push_back(std::move(row));

        // The next row's title comes after this row's time; without a time the page ends.
        link = Find(page, itemLinkMarker, Find(page, kUsaTitle, time));
    }
    if (!cut.items.empty()) {
        cut.nextPage = UsaNextPage(page, listingsUrl);
    }
    return cut;
}

std::string UsaNextPage(std::string_view page, std::string_view listingsUrl) {
    const Pos next = Find(page, kUsaNext);
    if (next < 0) {
        return {};
    }
    // The marker is expected inside the link's own tag, so the last tag opening before it must be
    // that link. The address is appended to listingsUrl as it stands, with no separator added.
    const Pos tag = FindLastBefore(page, kTagOpen, next);
    if (!IsLinkTag(page, tag, next)) {
        return {};
    }
    const std::string path =
        Substring(page, tag + kLinkTagLength, Find(page, kQuote, tag + kLinkTagLength + 1));
    if (path.empty()) {
        return {};
    }
    return std::string(listingsUrl) + path;
}

ListingPage CutUkListingPage(std::string_view page, std::string_view itemLinkMarker,
                             std::string_view listingsUrl) {
    ListingPage cut;
    if (itemLinkMarker.empty()) {
        return cut;
    }
    Pos link = Find(page, itemLinkMarker);
    Pos opened = Find(page, kTagClose, link);
    Pos continuation = -1;
    while (link >= 0) {
        ListingRow row;
        // The end at opened - 1 leaves out the quote that closes the address just before the tag's
        // closing bracket.
        const std::string address = Substring(page, link, opened - 1);
        const Pos closed = Find(page, kLinkEnd, opened);
        Pos cells = Find(page, kCell, closed);
        std::string title = Substring(page, opened + 1, closed);
        if (Contains(title, kUkPictureRow)) {
            // The first link of the row is the picture; the title is the second link to the item.
            const Pos second = address.empty() ? -1 : Find(page, address, cells);
            if (second < 0) {
                title.clear();
                cells = -1;
            } else {
                // This is the tag's closing bracket: the address and its closing quote have been
                // stepped over.
                const Pos text = second + static_cast<Pos>(address.size()) + 1;
                title = Substring(page, text + 1, Find(page, kLinkEnd, text));
                cells = text;
            }
        } else if (Contains(title, kUkTitleAttribute)) {
            // In title="Red lamp" alt= the name starts at 7, past the attribute and its quote;
            // alt= is at 17, so 17 - 2 = 15 is the closing quote and Red lamp is cut out.
            title = Substring(title, Find(title, kUkTitleAttribute) + 7,
                              Find(title, kUkAltAttribute) - 2);
        }
        row.title = CleanedText(std::move(title));
        row.itemUrl = ItemUrl(address);

        const Pos bidsOpened = Find(page, kTagClose, Find(page, kUkBidsCell, cells));
        const Pos bidsClosed = Find(page, kTagOpen, bidsOpened);
        row.bids = Substring(page, bidsOpened + 1, bidsClosed);

        // The time is two cells after the bids; an empty first text is read after one more tag.
        const Pos priceCell = Find(page, kCell, bidsClosed);
        const Pos timeCell = priceCell < 0 ? -1 : Find(page, kCell, priceCell + 3);
        const Pos timeOpened = Find(page, kTagClose, timeCell);
        std::string time = TextUpToTag(page, timeOpened, 1);
        if (time.empty() && timeOpened >= 0) {
            time = TextUpToTag(page, Find(page, kTagClose, timeOpened + 1), 1);
        }
        row.timeLeft = TimeLeft(std::move(time));

        const Pos firstCell = Find(page, kCell, opened);
        // The next row is looked for from the second cell after this link. That carries the search
        // beyond the title link of a picture row, which would otherwise count as a row of its own.
        continuation = firstCell < 0 ? -1 : Find(page, kCell, firstCell + 4);
        const Pos nextLink = Find(page, itemLinkMarker, continuation);
        const Pos nextOpened = Find(page, kTagClose, nextLink);

        const Pos pound = Find(page, kUkPrice, cells);
        if (pound >= 0) {
            row.price = Substring(page, pound + 1, Find(page, kTagOpen, pound));
        }
        cut.items.push_back(std::move(row));

        link = nextLink;
        opened = nextOpened;
    }
    if (!cut.items.empty()) {
        // The last continuation belongs to the last row, so a Continue marker earlier in the page
        // is not considered.
        cut.nextPage = UkNextPage(page, continuation, listingsUrl);
    }
    return cut;
}

std::string UkNextPage(std::string_view page, long from, std::string_view listingsUrl) {
    const Pos marker = Find(page, kUkContinue, from);
    if (marker <= 0) {
        return {};
    }
    // The search runs backwards from the Continue marker: to the last Next before it, then to the
    // last link before that.
    const Pos next = FindLastBefore(page, kUkNext, marker);
    if (next <= 0 || next >= marker) {
        return {};
    }
    const Pos tag = FindLastBefore(page, kLinkTag, next);
    if (!IsLinkTag(page, tag, next)) {
        return {};
    }
    // The slice still begins with the link tag and stops short of the closing quote; removing the
    // tag text leaves the bare address.
    std::string path = Substring(page, tag, Find(page, kTagClose, tag) - 1);
    ReplaceAll(path, kLinkTag, "");
    if (path.empty()) {
        return {};
    }
    return std::string(listingsUrl) + path;
}

ListingPage CutListingPage(const CMarketplaceSite& site, std::string_view page) {
    // Every site other than USA is cut with the UK layout.
    return site.id() == SiteId::USA
               ? CutUsaListingPage(page, site.itemLinkMarker(), site.listingsUrl())
               : CutUkListingPage(page, site.itemLinkMarker(), site.listingsUrl());
}

std::vector<std::string> ListingAddresses(std::string_view overviewPage,
                                          std::string_view categoryKey,
                                          std::string_view listingsHost,
                                          std::string_view domainSuffix) {
    std::vector<std::string> addresses;
    // An empty key or host would "occur" at the top of every page.
    if (categoryKey.empty() || listingsHost.empty() || domainSuffix.empty()) {
        return addresses;
    }
    std::unordered_set<std::string> listed;
    // The host serves only to reach the first link after the key; later links are found by the
    // domain suffix alone, searched from the end of the link before.
    Pos q = Find(overviewPage, listingsHost, Find(overviewPage, categoryKey));
    Pos previousEnd = -1;
    Pos sectionEnd = -1;
    while (q >= 0) {
        const Pos d = Find(overviewPage, domainSuffix, q);
        if (d < 0) {
            break;
        }
        const Pos s = FindLastBefore(overviewPage, kTagOpen, d);
        // A tag that does not start after the previous link would give that link again.
        if (s < 0 || s >= d || s <= previousEnd) {
            break;
        }
        if (previousEnd < 0) {
            // Set once, at the first link, to where the next top-level category begins. With -1
            // there is no such limit, and one of the other stops ends the list.
            sectionEnd = NextTopLevelLink(overviewPage, s);
        } else if (sectionEnd >= 0 && s >= sectionEnd) {
            break;
        }
        const Pos e = Find(overviewPage, kTagClose, s);
        if (e < 0) {
            break;
        }
        std::string address = Substring(overviewPage, s + kLinkTagLength, e - 1);
        // The first link that is not a listing page ends the list; it is not skipped.
        if (!Contains(address, kListingPage)) {
            break;
        }
        if (listed.insert(address).second) {
            addresses.push_back(HotItemListingPage(address));
        }
        previousEnd = e;
        q = e;
    }
    return addresses;
}

WalkEnd WalkListingAddress(const std::string& address, long pageDepth,
                           const ListingWalkHooks& hooks) {
    // Seeded with the first address, so a next link that leads back to a page already read ends
    // the walk instead of looping.
    std::unordered_set<std::string> read{address};
    std::string page = hooks.fetch(address);
    long pagesRead = 0;
    for (;;) {
        ListingPage cut = hooks.cut(page);
        if (cut.items.empty()) {
            return WalkEnd::Done;
        }
        for (ListingRow& item : cut.items) {
            if (!hooks.queryRunning()) {
                return WalkEnd::Stopped;
            }
            // This can hold only on the first page, for a depth of 0 or less: that page is fetched
            // but none of its items is handed on.
            if (pagesRead >= pageDepth) {
                return WalkEnd::Done;
            }
            hooks.item(std::move(item));
        }
        hooks.searchedPage();
        if (cut.nextPage.empty()) {
            return WalkEnd::Done;
        }
        if (!hooks.queryRunning()) {
            return WalkEnd::Stopped;
        }
        // With a pageDepth of 2, pagesRead is 0 on the first page, becomes 1 and lets the second
        // be fetched, then becomes 2 and ends the walk.
        ++pagesRead;
        if (pagesRead >= pageDepth || !read.insert(cut.nextPage).second) {
            return WalkEnd::Done;
        }
        page = hooks.fetch(cut.nextPage);
    }
}

WalkEnd WalkListingAddresses(const std::vector<std::string>& addresses, long pageDepth,
                             const ListingWalkHooks& hooks) {
    for (const std::string& address : addresses) {
        if (!hooks.queryRunning()) {
            return WalkEnd::Stopped;
        }
        // Done at one address lets the next begin with the full page depth of its own; Stopped
        // ends them all.
        if (WalkListingAddress(address, pageDepth, hooks) == WalkEnd::Stopped) {
            return WalkEnd::Stopped;
        }
    }
    return WalkEnd::Done;
}

} // namespace bidmoor
