/*
 * Makes category listings from a few numbers and renders them as pages. MakeListings seeds one Rng
 * from seed, category and page and draws each row's fields in a fixed order, so the same arguments
 * give the same rows and nothing has to be stored. Category, page and row are packed into the item
 * number; DecodeItemNumber unpacks them, so a caller can remake the listing behind an item link.
 * The Render functions turn rows into a table, the page around it or a single item page.
 */
#include "sample_listings.h"

#include "sample_content.h"

#include <iterator>

namespace bidmoor::sample {

namespace {

// An item number is category * kCategoryFactor + page * kPageFactor + row + 1, so category 1234,
// page 2, seventh row gives 123400200007. The parts stay apart only while the page is below 1000
// and a page has fewer than 100,000 rows.
constexpr long long kCategoryFactor = 100'000'000;
constexpr long long kPageFactor = 100'000;

constexpr const char* kAdjectives[] = {
    "Vintage", "Antique", "New",   "Rare",      "Boxed",  "Signed",  "Original", "Lot of 3",
    "Large",   "Small",   "Red",   "Blue",      "Silver", "Gold",    "Handmade", "Retro",
    "Genuine", "Classic", "Mint",  "Victorian", "1950s",  "Limited", "Deluxe",   "Set of 6",
    "Unusual", "Pretty",  "Black", "Wooden",    "Brass",  "Sealed",  "Used",     "Spare",
};
constexpr const char* kNouns[] = {
    "Lamp",    "Shade",  "Clock",  "Vase",    "Figurine", "Mirror", "Print", "Book",
    "Camera",  "Watch",  "Brooch", "Jug",     "Teapot",   "Poster", "Doll",  "Radio",
    "Guitar",  "Record", "Stamp",  "Coin",    "Bowl",     "Jacket", "Shoes", "Bag",
    "Lantern", "Tin",    "Sign",   "Compass", "Kettle",   "Puzzle", "Chair", "Candle",
};
constexpr const char* kExtras[] = {
    "& Stand", "- Free P&P", "with Box", "L@@K", "NR", "(Working)", "It's Lovely", "x2",
};

// Changing the length of a table changes which words the same seed picks.
template <typename T, std::size_t N> const char* Pick(Rng& rng, const T (&items)[N]) {
    return items[rng.Range(0, static_cast<long>(N) - 1)];
}

// Commas go in from the right, so positions still to come stay valid: 1234 gets one at index 1 and
// reads 1,234. The index is signed because it can fall below zero, which ends the loop.
std::string Money(long whole, long cents, bool grouped) {
    std::string digits = std::to_string(whole);
    if (grouped) {
        for (long at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3) {
            digits.insert(static_cast<std::size_t>(at), ",");
        }
    }
    return digits + "." + (cents < 10 ? "0" : "") + std::to_string(cents);
}

// The roll is compared with cumulative limits. Of 100 values on the USA site, 8 give a grouped
// four-digit dollar price, 6 C $, 5 GBP, 4 EUR, 4 AU $ and the other 73 a plain dollar price; on
// the UK site 8 give the grouped price and 92 the plain one.
std::string Price(Rng& rng, Site site) {
    const long cents = rng.Chance(30) ? 0 : rng.Range(1, 99);
    const long roll = rng.Range(0, 99);
    if (site == Site::UK) {
        if (roll < 8) {
            return "\xA3" + Money(rng.Range(1000, 4999), cents, true);
        }
        return "\xA3" + Money(rng.Range(0, 250), cents, false);
    }
    if (roll < 8) {
        return "$" + Money(rng.Range(1000, 4999), cents, true);
    }
    if (roll < 14) {
        return "C $" + Money(rng.Range(1, 90), cents, false);
    }
    if (roll < 19) {
        return "GBP " + Money(rng.Range(1, 90), cents, false);
    }
    if (roll < 23) {
        return "EUR " + Money(rng.Range(1, 90), cents, false);
    }
    if (roll < 27) {
        return "AU $" + Money(rng.Range(1, 90), cents, false);
    }
    return "$" + Money(rng.Range(0, 300), cents, false);
}

// Of 100 rolls, 4 give an empty text and 8 the under-a-minute text. Otherwise leading zero units
// are left out, but hours stay once days are shown, as in 2d 0h 5m. Minutes start at 1, so the
// text never reads just 0m.
std::string TimeLeft(Rng& rng) {
    const long roll = rng.Range(0, 99);
    if (roll < 4) {
        return "";
    }
    if (roll < 12) {
        return "<1m";
    }
    const long days = rng.Range(0, 9);
    const long hours = rng.Range(0, 23);
    const long minutes = rng.Range(1, 59);
    if (days > 0) {
        return std::to_string(days) + "d " + std::to_string(hours) + "h " +
               std::to_string(minutes) + "m";
    }
    if (hours > 0) {
        return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
    }
    return std::to_string(minutes) + "m";
}

// The words are joined unescaped. category.name goes into about 40 titles in 100, which is also
// how RenderSearchPage gets its keyword into the results.
std::string Title(Rng& rng, const CatalogCategory& category) {
    std::string title = Pick(rng, kAdjectives);
    title += " ";
    if (rng.Chance(40)) {
        title += category.name + " ";
    }
    title += Pick(rng, kNouns);
    if (rng.Chance(35)) {
        title += " ";
        title += Pick(rng, kExtras);
    }
    return title;
}

// The title as markup: entities for "&" and "'", and sometimes its first word in bold.
std::string TitleMarkup(const SampleListing& row) {
    if (!row.boldFirstWord) {
        return HtmlText(row.title);
    }
    // Without a blank the first piece is the whole title and nothing follows. Otherwise the second
    // piece keeps the blank, so the words stay apart: Lot of 3 Lamp puts only Lot in bold.
    const auto blank = row.title.find(' ');
    return "<b>" + HtmlText(row.title.substr(0, blank)) + "</b>" +
           (blank == std::string::npos ? "" : HtmlText(row.title.substr(blank)));
}

std::string NextPagePath(const ListingPageParts& parts, int page) {
    return parts.pagePath + std::string(kPageSuffix) + std::to_string(page + 1);
}

void UsaRow(std::string& out, const SampleListing& row, const std::string& link) {
    out += "<tr>";
    if (row.picture == SampleListing::Picture::Linked) {
        out += "<td class=\"ebcPic\"><a href=\"" + link + "\"><img src=\"/pics/" +
               std::to_string(row.itemNumber) +
               ".jpg\" width=\"64\" height=\"48\" border=\"0\" alt=\"Picture\"></a></td>";
    } else {
        out += "<td class=\"ebcPic\">&nbsp;</td>";
    }
    out += "<td class=\"ebcTtl\"><a href=\"" + link + "\">" + TitleMarkup(row) + "</a></td>";
    const auto blank = row.price.find(' ');
    // A price with a blank but no dollar sign is split at the blank, so GBP 8.50 becomes two
    // elements; C $12.00 has a blank too but stays whole because of its dollar sign.
    if (row.price.find('$') == std::string::npos && blank != std::string::npos) {
        out += "<td class=\"ebcPr\"><font size=\"-1\">" + row.price.substr(0, blank) +
               "</font> <span class=\"ebcCvt\">" + row.price.substr(blank + 1) + "</span></td>";
    } else {
        out += "<td class=\"ebcPr\"><span>" + row.price + "</span></td>";
    }
    out += "<td class=\"ebcBid\">" + row.bids + "</td>";
    out += "<td class=\"ebcTim\">" + HtmlText(row.timeLeft) + "</td></tr>\n";
}

void UkRow(std::string& out, const SampleListing& row, const std::string& link, bool boldPrice) {
    out += "<tr>";
    const std::string picture = "<img src=\"/pics/" + std::to_string(row.itemNumber) + ".jpg\" ";
    switch (row.picture) {
    case SampleListing::Picture::None:
        out += "<td class=\"pic\">&nbsp;</td><td class=\"title\"><a href=\"" + link + "\">" +
               TitleMarkup(row) + "</a></td>";
        break;
    case SampleListing::Picture::Linked:
        out += "<td class=\"pic\"><a href=\"" + link + "\">" + picture +
               "border=\"0\" alt=\"Listing has pictures\"></a></td><td class=\"title\"><a href=\"" +
               link + "\">" + TitleMarkup(row) + "</a></td>";
        break;
    case SampleListing::Picture::TitleAttribute:
        out += "<td class=\"pic\"><a href=\"" + link + "\">" + picture + "border=\"0\" title=\"" +
               HtmlText(row.title) + "\" alt=\"Picture\"></a></td><td class=\"title\">" +
               HtmlText(row.title) + "</td>";
        break;
    }
    // Bids come before the price here, the reverse of UsaRow; the order has to match the header
    // row in RenderListingTable.
    out += "<td align=\"center\">" + row.bids + "</td>";
    out += boldPrice ? "<td><b>" + row.price + "</b></td>" : "<td>" + row.price + "</td>";
    // The empty test must come first, since front() on an empty string is undefined. A leading
    // less-than sign marks the one form from TimeLeft that needs escaping.
    if (row.timeLeft.empty()) {
        out += "<td></td>";
    } else if (row.timeLeft.front() == '<') {
        out += "<td><font color=\"red\">" + HtmlText(row.timeLeft) + "</font></td>";
    } else {
        out += "<td>" + row.timeLeft + "</td>";
    }
    out += "</tr>\n";
}

} // namespace

int ListingPageCount(const CatalogCategory& category) {
    return 2 + static_cast<int>(category.id % 3);
}

std::vector<SampleListing> MakeListings(Site site, const CatalogCategory& category, int page,
                                        unsigned seed, int rowsPerPage) {
    // The factor 1009 keeps the sums of neighbouring categories apart while pages stay below 1009.
    // All rows share this generator, so asking for fewer rows gives the start of the same list.
    Rng rng(static_cast<std::uint64_t>(seed) * 0xA24BAED4963EE407ULL +
            static_cast<std::uint64_t>(category.id) * 1009 + static_cast<std::uint64_t>(page));
    std::vector<SampleListing> rows;
    rows.reserve(static_cast<std::size_t>(rowsPerPage));
    for (int i = 0; i < rowsPerPage; ++i) {
        SampleListing row;
        row.itemNumber = category.id * kCategoryFactor + page * kPageFactor + i + 1;
        // The draws from here to the seller must keep their order: adding, removing or moving one
        // changes the fields and rows after it for the same seed.
        row.title = Title(rng, category);
        row.boldFirstWord = rng.Chance(10);
        // Below 40 is a linked picture on both sites; 40 to 54 is the title attribute form on the
        // UK site but no picture on the USA site.
        const long picture = rng.Range(0, 99);
        row.picture = picture < 40                       ? SampleListing::Picture::Linked
                      : picture < 55 && site == Site::UK ? SampleListing::Picture::TitleAttribute
                                                         : SampleListing::Picture::None;
        row.price = Price(rng, site);
        row.bids = rng.Chance(12) ? "-" : std::to_string(rng.Range(0, 40));
        row.timeLeft = TimeLeft(rng);
        row.seller = "seller" + std::to_string(rng.Range(100, 999));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Only undoes the arithmetic: 123400200007 gives category 1234, page 2 and row 6, counted from
// zero. Numbers below kPageFactor, such as the watch items, have page 0 and give nothing. Whether
// the category, page and row exist is left to the caller.
std::optional<ListedItem> DecodeItemNumber(long long itemNumber) {
    if (itemNumber <= 0) {
        return std::nullopt;
    }
    ListedItem item;
    item.categoryId = static_cast<long>(itemNumber / kCategoryFactor);
    const long long rest = itemNumber % kCategoryFactor;
    item.page = static_cast<int>(rest / kPageFactor);
    item.row = static_cast<int>(rest % kPageFactor) - 1;
    if (item.page < 1 || item.row < 0) {
        return std::nullopt;
    }
    return item;
}

// The result is already escaped for an attribute; HtmlText would escape its ampersands a second
// time.
std::string ItemLink(std::string_view itemHost, long categoryId, long long itemNumber) {
    return std::string(itemHost) +
           "/ws/eBayISAPI.dll?ViewItem&amp;category=" + std::to_string(categoryId) +
           "&amp;item=" + std::to_string(itemNumber);
}

std::string RenderListingTable(Site site, long categoryId, const std::vector<SampleListing>& rows,
                               std::string_view itemHost) {
    std::string out;
    if (site == Site::USA) {
        out += "<table class=\"ebItemlist\" width=\"100%\">\n<tr><th class=\"ebcPic\">Picture</th>"
               "<th class=\"ebcTtl\">Item Title</th><th class=\"ebcPr\">Price</th>"
               "<th class=\"ebcBid\">Bids</th><th class=\"ebcTim\">Time Left</th></tr>\n";
        for (const SampleListing& row : rows) {
            UsaRow(out, row, ItemLink(itemHost, categoryId, row.itemNumber));
        }
    } else {
        out += "<table class=\"results\" width=\"100%\">\n<tr><th>Picture</th><th>Item Title</th>"
               "<th>Bids</th><th>Price</th><th>Time Left</th></tr>\n";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rows at index 3, 8, 13 and so on get a bold price, so a page of four or more rows
            // has both forms.
            UkRow(out, rows[i], ItemLink(itemHost, categoryId, rows[i].itemNumber), i % 5 == 3);
        }
    }
    out += "</table>\n";
    return out;
}

std::string RenderListingPage(Site site, const CatalogCategory& category,
                              const std::vector<SampleListing>& rows, int page, int pageCount,
                              const ListingPageParts& parts) {
    // A page at or past the count gets no next link, which ends a walk along the pages.
    const bool last = page >= pageCount;
    std::string out = "<html>\n<head><title>" + HtmlText(category.name) +
                      "</title></head>\n<body>\n" + parts.header;
    out += RenderListingTable(site, category.id, rows, parts.itemHost);
    if (site == Site::USA) {
        out += "<p class=\"ebPager\">Page " + std::to_string(page) + " of " +
               std::to_string(pageCount);
        if (!last) {
            out += " <a href=\"" + NextPagePath(parts, page) + "\" class=\"ebNext\">Next &gt;</a>";
        }
        out += "</p>\n";
    } else {
        out += "<table class=\"pager\"><tr><td>Page " + std::to_string(page) + " of " +
               std::to_string(pageCount) + "</td>";
        if (!last) {
            const std::string next = NextPagePath(parts, page);
            out += "<td><a href=\"" + next + "\">Next</a> <a href=\"" + next +
                   "\"><img src=\"/pics/next.gif\" border=\"0\" title=\"Continue\" "
                   "alt=\"next page\"></a></td>";
        }
        out += "</tr></table>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

// listing may be null: the page then has the bare number as heading, seller100 as seller, 0 bids
// and no price or time row, but the same links.
std::string RenderItemPage(std::string_view itemHost, long long itemNumber,
                           const SampleListing* listing) {
    const std::string number = std::to_string(itemNumber);
    const std::string seller = listing != nullptr ? listing->seller : "seller100";
    const std::string cgi = std::string(itemHost) + "/ws/eBayISAPI.dll?";
    std::string out = "<html>\n<head><title>Item " + number + "</title></head>\n<body>\n";
    out += "<h1>" + (listing != nullptr ? HtmlText(listing->title) : "Item " + number) + "</h1>\n";
    out += "<p>Item number: " + number + "</p>\n<table>\n";
    if (listing != nullptr) {
        out += "<tr><td>Current bid:</td><td><b>" + listing->price + "</b></td></tr>\n";
        out += "<tr><td>Time left:</td><td>" + HtmlText(listing->timeLeft) + "</td></tr>\n";
    }
    out += "<tr><td>History:</td><td><a href=\"" + cgi + "ViewBids&amp;item=" + number + "\">" +
           (listing != nullptr ? listing->bids : "0") + " bids</a></td></tr>\n</table>\n";
    out += "<p>Seller: <a href=\"" + cgi + "ViewFeedback&amp;userid=" + seller + "\">" + seller +
           "</a> (<a href=\"" + cgi + "ViewFeedback&amp;userid=" + seller +
           "\">Read feedback comments</a>)</p>\n";
    out += "<p><a href=\"" + cgi + "ViewListedItems&amp;userid=" + seller +
           "&amp;include=0\"><b>View seller's other items</b></a></p>\n";
    out += "</body>\n</html>\n";
    return out;
}

} // namespace bidmoor::sample
