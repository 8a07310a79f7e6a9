#include "pages/listing_cuts.h"

#include "text/clean_text.h"
#include "text/search.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace bidmoor {

namespace {

// How common a byte is in page markup: markup characters and common letters are looked up last.
constexpr std::array<unsigned char, 256> kCommonness = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = c >= 'A' && c <= 'Z' ? 0 : 1;
    }
    for (char c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = 2;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        table[static_cast<unsigned char>(c)] = 3;
    }
    for (const char c : std::string_view("etaoinsrhlc")) {
        table[static_cast<unsigned char>(c)] = 4;
    }
    for (const char c : std::string_view("<>/\"= ")) {
        table[static_cast<unsigned char>(c)] = 5;
    }
    return table;
}();

// Needles longer than this may come from the page itself and go to glibc's memmem, which stays
// linear whatever the needle.
constexpr std::size_t kShortNeedle = 96;

// A text to search for, found by its least common byte: one memchr stride per candidate, and few
// candidates.
struct Needle {
    std::string_view text;
    std::size_t anchor = 0;

    constexpr explicit Needle(std::string_view what) : text(what) {
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (kCommonness[static_cast<unsigned char>(text[i])] <
                kCommonness[static_cast<unsigned char>(text[anchor])]) {
                anchor = i;
            }
        }
    }
    // A text that begins with `prefix`, found by the prefix's anchor.
    constexpr Needle(std::string_view what, const Needle& prefix)
        : text(what), anchor(prefix.anchor < what.size() ? prefix.anchor : 0) {}
    constexpr operator std::string_view() const { return text; }
};

// The first `needle` that lies wholly within [from, end), or -1; a negative start finds nothing.
Pos Search(std::string_view page, const Needle& needle, Pos from, Pos end) {
    const std::string_view what = needle.text;
    if (from < 0 || what.empty()) {
        return -1;
    }
    end = std::min(end, static_cast<Pos>(page.size()));
    const auto length = static_cast<Pos>(what.size());
    if (end - from < length) {
        return -1;
    }
    const char* const base = page.data();
    if (length == 1) {
        const void* at = memchr(base + from, what[0], static_cast<std::size_t>(end - from));
        return at == nullptr ? -1 : static_cast<const char*>(at) - base;
    }
    if (what.size() > kShortNeedle) {
        const void* at =
            memmem(base + from, static_cast<std::size_t>(end - from), what.data(), what.size());
        return at == nullptr ? -1 : static_cast<const char*>(at) - base;
    }
    const auto anchor = static_cast<Pos>(needle.anchor);
    const char key = what[needle.anchor];
    // The anchor of a match lies in [from + anchor, end - length + anchor].
    const char* at = base + from + anchor;
    const char* const last = base + end - length + anchor;
    while (at <= last) {
        at = static_cast<const char*>(memchr(at, key, static_cast<std::size_t>(last - at + 1)));
        if (at == nullptr) {
            return -1;
        }
        const char* start = at - anchor;
        if (std::memcmp(start, what.data(), what.size()) == 0) {
            return start - base;
        }
        ++at;
    }
    return -1;
}

// A row takes a few hundred bytes of markup: room for one row per this many bytes saves most of
// the moves while the rows are added.
constexpr std::size_t kBytesPerRowAtLeast = 512;

constexpr Needle kQuote{"\""};
constexpr Needle kTagOpen{"<"};
constexpr Needle kTagClose{">"};
constexpr Needle kLinkEnd{"</a>"};
constexpr Needle kCell{"<td"};
constexpr Needle kCellEnd{"</td>"};
constexpr Needle kDollar{"$"};
constexpr Needle kFontEnd{"</font>"};
constexpr Needle kSpanEnd{"</span>"};

// USA layout.
constexpr Needle kUsaTitle{"ebcTtl"};
constexpr Needle kUsaPrice{"ebcPr"};
constexpr Needle kUsaBids{"ebcBid"};
constexpr Needle kUsaTime{"ebcTim"};
constexpr Needle kUsaNext{"ebNext"};
constexpr Pos kUsaCellText = 8; // from the class name to the cell's text: `ebcBid">`

// UK layout.
constexpr std::string_view kUkPictureRow = "Listing has pictures";
constexpr std::string_view kUkTitleAttribute = "title=";
constexpr std::string_view kUkAltAttribute = "alt=";
constexpr Needle kUkBidsCell{"<td align=\"center\""};
constexpr Needle kUkPrice{">\xA3"};
constexpr Needle kUkContinue{"title=\"Continue\""};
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

std::string TimeLeft(std::string text) {
    if (text.find('&') != std::string::npos) {
        ReplaceAll(text, "&lt;", "");
        ReplaceAll(text, "&gt;", "");
    }
    const std::string_view trimmed = TrimmedView(text);
    return trimmed.size() == text.size() ? text : std::string(trimmed);
}

// The text from `offset` after a marker up to the next "<" before `end`; nothing when the marker
// or the "<" is missing.
std::string TextUpToTag(std::string_view page, Pos marker, Pos offset, Pos end) {
    if (marker < 0) {
        return {};
    }
    return Substring(page, marker + offset, Search(page, kTagOpen, marker + 1, end));
}

// A price cell: from its "$" to the next tag, else its two pieces of markup (a currency word
// closed by "</font>", an amount closed by "</span>"), each after the last ">" before its close.
std::string UsaPrice(std::string_view page, Pos cell, Pos cellEnd) {
    if (cell < 0 || cellEnd < 0) {
        return {};
    }
    if (const Pos k = Search(page, kDollar, cell, cellEnd); k >= 0) {
        return Substring(page, k, Search(page, kTagOpen, k, cellEnd));
    }
    const auto piece = [&](const Needle& closing) {
        const Pos end = Search(page, closing, cell, cellEnd);
        if (end < 0) {
            return std::string();
        }
        const std::string_view before =
            page.substr(static_cast<std::size_t>(cell), static_cast<std::size_t>(end - cell));
        const auto gt = before.rfind('>');
        const Pos start = gt == std::string_view::npos ? cell : cell + static_cast<Pos>(gt) + 1;
        return Substring(page, start, end);
    };
    return piece(kFontEnd) + piece(kSpanEnd);
}

// A next-page link is read only from a link tag before its marker; any other tag would make an
// address of the page's markup.
bool IsLinkTag(std::string_view page, Pos tag, Pos before) {
    return tag >= 0 && tag < before &&
           page.substr(static_cast<std::size_t>(tag)).starts_with(kLinkTag);
}

// The start of the first top-level category link (a bold link followed by its item count) that
// begins after `after`, or -1.
Pos NextTopLevelLink(std::string_view page, Pos after) {
    for (Pos m = Find(page, kCategoryEnd, after); m >= 0; m = Find(page, kCategoryEnd, m + 1)) {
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
    const Pos size = static_cast<Pos>(page.size());
    const Needle marker(itemLinkMarker);
    cut.items.reserve(page.size() / kBytesPerRowAtLeast);
    // The first title marker belongs to the column heading.
    const Pos heading = Search(page, kUsaTitle, 0, size);
    Pos link =
        Search(page, marker, heading < 0 ? -1 : Search(page, kUsaTitle, heading + 1, size), size);
    while (link >= 0) {
        ListingRow row;
        const Pos quote = Search(page, kQuote, link, size);
        row.itemUrl = ItemUrl(Substring(page, link, quote));
        const Pos closed = Search(page, kLinkEnd, quote, size);
        const Pos opened = Search(page, kTagClose, quote, closed);
        row.title =
            opened < 0 ? std::string() : CleanedText(SubstringView(page, opened + 1, closed));

        // The row's cells lie between its title and the next row's title.
        const Pos nextTitle = closed < 0 ? -1 : Search(page, kUsaTitle, closed, size);
        const Pos rowEnd = nextTitle < 0 ? size : nextTitle;
        const Pos priceCell = Search(page, kUsaPrice, closed, rowEnd);
        row.price = UsaPrice(page, priceCell, Search(page, kCellEnd, priceCell, rowEnd));
        row.bids = TextUpToTag(page, Search(page, kUsaBids, closed, rowEnd), kUsaCellText, rowEnd);
        row.timeLeft = TimeLeft(
            TextUpToTag(page, Search(page, kUsaTime, closed, rowEnd), kUsaCellText, rowEnd));
        cut.items.push_back(std::move(row));

        link = Search(page, marker, nextTitle, size);
    }
    if (!cut.items.empty()) {
        cut.nextPage = UsaNextPage(page, listingsUrl);
    }
    return cut;
}

std::string UsaNextPage(std::string_view page, std::string_view listingsUrl) {
    const Pos size = static_cast<Pos>(page.size());
    const Pos next = Search(page, kUsaNext, 0, size);
    if (next < 0) {
        return {};
    }
    const Pos tag = FindLastBefore(page, kTagOpen, next);
    if (!IsLinkTag(page, tag, next)) {
        return {};
    }
    const std::string path =
        Substring(page, tag + kLinkTagLength, Search(page, kQuote, tag + kLinkTagLength + 1, size));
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
    const Pos size = static_cast<Pos>(page.size());
    const Needle marker(itemLinkMarker);
    cut.items.reserve(page.size() / kBytesPerRowAtLeast);
    Pos link = Search(page, marker, 0, size);
    Pos opened = Search(page, kTagClose, link, size);
    Pos continuation = -1;
    while (link >= 0) {
        ListingRow row;
        // The next item begins after the second cell that follows this item's link; without it
        // this item is the last of the page.
        const Pos firstCell = Search(page, kCell, opened, size);
        continuation = firstCell < 0 ? -1 : Search(page, kCell, firstCell + 4, size);
        const Pos nextLink = Search(page, marker, continuation, size);
        const Pos nextOpened = Search(page, kTagClose, nextLink, size);
        // This item's cells lie before the next item.
        const Pos rowEnd = nextLink < 0 ? size : nextLink;

        const std::string address = Substring(page, link, opened - 1);
        const Pos closed = Search(page, kLinkEnd, opened, rowEnd);
        Pos cells = Search(page, kCell, closed, rowEnd);
        std::string title = closed < 0 ? std::string() : Substring(page, opened + 1, closed);
        if (Contains(title, kUkPictureRow)) {
            // The first link of the row is the picture; the title is the second link to the item.
            const Pos second =
                address.empty() ? -1 : Search(page, Needle(address, marker), cells, rowEnd);
            if (second < 0) {
                title.clear();
                cells = -1;
            } else {
                const Pos text = second + static_cast<Pos>(address.size()) + 1;
                const Pos end = Search(page, kLinkEnd, text, rowEnd);
                title = end < 0 ? std::string() : Substring(page, text + 1, end);
                cells = text;
            }
        } else if (Contains(title, kUkTitleAttribute)) {
            title = Substring(title, Find(title, kUkTitleAttribute) + 7,
                              Find(title, kUkAltAttribute) - 2);
        }
        row.title = CleanedText(std::move(title));
        row.itemUrl = ItemUrl(address);

        const Pos bidsOpened =
            Search(page, kTagClose, Search(page, kUkBidsCell, cells, rowEnd), rowEnd);
        const Pos bidsClosed = Search(page, kTagOpen, bidsOpened, rowEnd);
        row.bids = bidsClosed < 0 ? std::string() : Substring(page, bidsOpened + 1, bidsClosed);

        // The time is two cells after the bids; an empty first text is read after one more tag.
        const Pos priceCell = Search(page, kCell, bidsClosed, rowEnd);
        const Pos timeCell = priceCell < 0 ? -1 : Search(page, kCell, priceCell + 3, rowEnd);
        const Pos timeOpened = Search(page, kTagClose, timeCell, rowEnd);
        std::string time = TextUpToTag(page, timeOpened, 1, rowEnd);
        if (time.empty() && timeOpened >= 0) {
            time = TextUpToTag(page, Search(page, kTagClose, timeOpened + 1, rowEnd), 1, rowEnd);
        }
        row.timeLeft = TimeLeft(std::move(time));

        const Pos pound = Search(page, kUkPrice, cells, rowEnd);
        row.price = TextUpToTag(page, pound, 1, rowEnd);
        cut.items.push_back(std::move(row));

        link = nextLink;
        opened = nextOpened;
    }
    if (!cut.items.empty()) {
        cut.nextPage = UkNextPage(page, continuation, listingsUrl);
    }
    return cut;
}

std::string UkNextPage(std::string_view page, long from, std::string_view listingsUrl) {
    const Pos marker = Find(page, kUkContinue, from);
    if (marker <= 0) {
        return {};
    }
    const Pos next = FindLastBefore(page, kUkNext, marker);
    if (next <= 0 || next >= marker) {
        return {};
    }
    const Pos tag = FindLastBefore(page, kLinkTag, next);
    if (!IsLinkTag(page, tag, next)) {
        return {};
    }
    std::string path = Substring(page, tag, Find(page, kTagClose, tag) - 1);
    ReplaceAll(path, kLinkTag, "");
    if (path.empty()) {
        return {};
    }
    return std::string(listingsUrl) + path;
}

ListingPage CutListingPage(const MarketplaceSite& site, std::string_view page) {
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
    const Pos size = static_cast<Pos>(overviewPage.size());
    Pos q = Find(overviewPage, listingsHost, Search(overviewPage, Needle(categoryKey), 0, size));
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
            sectionEnd = NextTopLevelLink(overviewPage, s);
        } else if (sectionEnd >= 0 && s >= sectionEnd) {
            break;
        }
        const Pos e = Find(overviewPage, kTagClose, s);
        if (e < 0) {
            break;
        }
        std::string address = Substring(overviewPage, s + kLinkTagLength, e - 1);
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

ListingAddressWalk::ListingAddressWalk(std::string address, long pageDepth)
    : address_(std::move(address)), pageDepth_(pageDepth), read_{address_} {}

std::optional<std::string> ListingAddressWalk::Read(ListingPage page,
                                                    const ListingWalkHooks& hooks) {
    end_ = WalkEnd::Done;
    if (page.items.empty()) {
        return std::nullopt;
    }
    for (ListingRow& item : page.items) {
        if (!hooks.queryRunning()) {
            end_ = WalkEnd::Stopped;
            return std::nullopt;
        }
        if (pagesRead_ >= pageDepth_) {
            return std::nullopt;
        }
        hooks.item(std::move(item));
    }
    hooks.searchedPage();
    if (page.nextPage.empty()) {
        return std::nullopt;
    }
    if (!hooks.queryRunning()) {
        end_ = WalkEnd::Stopped;
        return std::nullopt;
    }
    ++pagesRead_;
    if (pagesRead_ >= pageDepth_ || !read_.insert(page.nextPage).second) {
        return std::nullopt;
    }
    return std::move(page.nextPage);
}

WalkEnd WalkListingAddress(const std::string& address, long pageDepth,
                           const ListingWalkHooks& hooks) {
    ListingAddressWalk walk(address, pageDepth);
    std::optional<std::string> next = address;
    while (next) {
        next = walk.Read(hooks.cut(hooks.fetch(*next)), hooks);
    }
    return walk.end();
}

WalkEnd WalkListingAddresses(const std::vector<std::string>& addresses, long pageDepth,
                             const ListingWalkHooks& hooks) {
    for (const std::string& address : addresses) {
        if (!hooks.queryRunning()) {
            return WalkEnd::Stopped;
        }
        if (WalkListingAddress(address, pageDepth, hooks) == WalkEnd::Stopped) {
            return WalkEnd::Stopped;
        }
    }
    return WalkEnd::Done;
}

} // namespace bidmoor
