/*
 * Produces the text files and HTML pages of the sample marketplace from a seed, a size and a port.
 * The constructor builds one category tree per site, indexes both by category number and renders
 * the keyword files, overviews, wholesale list and banner list once. Later calls look up that data
 * and put together listing, search, item and supplier pages on request. Addresses carry the port,
 * so it must be final before construction. The index points into the two trees, which therefore
 * have to stay unchanged for the life of the object.
 */
#include "sample_content.h"

#include "sample_listings.h"
#include "sample_search.h"
#include "sample_suggestions.h"

#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>

namespace bidmoor::sample {

namespace {

// Closes each field rather than only standing between two, so a name and its address are written
// as "name~|~address~|~".
constexpr std::string_view kSep = "~|~";
constexpr std::string_view kNoKeywords = "*** No Known Keywords ***";

// One row becomes a ~CAT~ line of the wholesale file, with a ~SUBCAT~ line for each part of subs
// and a line of suppliers after each of these, or after the category itself when subs is empty.
struct WholesaleSeed {
    const char* name;
    const char* trade; // word used in supplier names
    const char* subs;  // ";"-separated; empty: suppliers hang on the category itself
};

// All rows draw from one random sequence in RenderWholesale, so a row inserted or moved changes
// the suppliers of the rows after it for the same seed.
constexpr WholesaleSeed kWholesale[] = {
    {"Apparel & Accessories", "Apparel",
     "Men's Clothing;Women's Clothing;Children's Clothing;Shoes & Boots"},
    {"Computers & Electronics", "Electronics",
     "Computer Parts;Mobile Phone Accessories;Audio & Video"},
    {"Health & Beauty", "Beauty", "Cosmetics;Fragrances;Hair Care"},
    {"Home & Garden", "Home", "Kitchenware;Garden Supplies;Home Decor"},
    {"Jewellery & Watches", "Jewellery", "Fashion Jewellery;Watches"},
    {"Toys & Games", "Toys", "Plush Toys;Educational Toys;Party Supplies"},
    {"Sporting Goods", "Sports", "Fitness;Camping & Outdoor"},
    {"Gifts & Novelties", "Gifts", ""},
    {"Collectibles", "Collectables", "Figurines;Coins & Stamps"},
    {"Books & Media", "Media", "DVDs;Books;Video Games"},
    {"Crafts & Hobbies", "Crafts", "Beads;Yarn & Fabric"},
    {"Closeouts & Job Lots", "Surplus", ""},
    {"Automotive", "Auto", "Car Care;Car Accessories"},
};

constexpr const char* kSupplierPrefixes[] = {
    "Northgate", "Atlas",    "Bluewater", "Summit", "Pioneer",  "Harbour",    "Crown",
    "Redwood",   "Eastside", "Meridian",  "Apex",   "Lakeland", "Silverline", "Keystone",
    "Orchard",   "Granite",  "Beacon",    "Unity",  "Westway",  "Primrose",
};
constexpr const char* kSupplierSuffixes[] = {"Ltd",    "Inc.",   "Trading Co.",  "Wholesale",
                                             "Supply", "Direct", "Distributors", "Imports"};

// "Fitness;Camping & Outdoor" gives two parts and an empty text gives none, which RenderWholesale
// uses to detect a category without subcategories. The parts are views into the argument, so its
// characters must outlive them.
std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto end = text.find(';');
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return parts;
}

// Most search words have their blanks as "-"; some keep them, as the vendor's files do.
std::string SearchWord(std::string_view keyword) {
    // The choice hangs on the keyword alone, so within one run the same keyword gets the same form
    // wherever it appears.
    const bool keepBlanks = std::hash<std::string_view>{}(keyword) % 6 == 0;
    std::string word(keyword);
    if (!keepBlanks) {
        for (char& c : word) {
            if (c == ' ') {
                c = '-';
            }
        }
    }
    return word;
}

// Escapes the title but inserts the body as it is, because the body holds markup. Callers have to
// pass any text from a request through HtmlText first.
std::string Page(std::string_view title, std::string_view body) {
    std::string page = "<html>\n<head><title>";
    page += HtmlText(title);
    page += "</title></head>\n<body>\n";
    page += body;
    page += "\n</body>\n</html>\n";
    return page;
}

// The titles stand in the order of kViewSegments, and the index is not checked, so a view added
// there needs a title at the same place here.
std::string_view ViewTitle(std::size_t view) {
    constexpr std::string_view kTitles[] = {"Current", "New Today", "Ending Today",
                                            "Going, Going, Gone"};
    return kTitles[view];
}

} // namespace

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Decodes in a single pass: "%2F" becomes 2 * 16 + 15 = 47, a slash, while "%2541" becomes "%41"
// and is not decoded again. A "%" without two hex digits after it is kept as it stands, and so is
// "+".
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Mixes the seed into the starting value, then folds in one byte at a time; the multiplication
// wraps around at 64 bits, which is well defined for unsigned numbers. The cast keeps bytes above
// 127 from being sign-extended where char is signed.
std::uint64_t WordHash(std::string_view word, std::uint64_t seed) {
    std::uint64_t hash = 1469598103934665603ULL ^ seed;
    for (const char c : word) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

// Expects plain text, since text that is already escaped would be escaped again, "&amp;" turning
// into "&amp;amp;". Double quotes pass through unchanged, so the result is meant for element text
// and not for a double-quoted attribute.
std::string HtmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

SampleContent::SampleContent(unsigned seed, int size, int port, int listingRows, int searchRows)
    : port_(port), seed_(seed), listingRows_(listingRows < 1 ? 1 : listingRows),
      searchRows_(searchRows < 1 ? 1 : searchRows), usa_(BuildCatalog(Site::USA, seed, size)),
      uk_(BuildCatalog(Site::UK, seed, size)) {
    // Runs after both trees are complete, because the index keeps the addresses of their
    // categories.
    Index(Site::USA, usa_.top);
    Index(Site::UK, uk_.top);
    usaKeywords_ = RenderKeywordFile(usa_);
    ukKeywords_ = RenderKeywordFile(uk_);
    usaOverview_ = RenderOverview(usa_);
    ukOverview_ = RenderOverview(uk_);
    // Also fills suppliers_, so SupplierPage knows its hosts only after this call.
    wholesale_ = RenderWholesale(seed, size);
    banners_ = RenderBanners();
}

// Walks the tree to any depth and stores pointers to the categories in place. Each site has its
// own map because category numbers are unique only within one site.
void SampleContent::Index(Site site, const std::vector<CatalogCategory>& categories) {
    for (const auto& category : categories) {
        (site == Site::USA ? usaById_ : ukById_)[category.id] = &category;
        Index(site, category.children);
    }
}

// Ends without a slash, so callers append a path that starts with one.
std::string SampleContent::Url(std::string_view host) const {
    return "http://" + std::string(host) + ":" + std::to_string(port_);
}

std::string SampleContent::ListingsUrl(Site site) const {
    return Url(site == Site::USA ? hosts::kListingsUSA : hosts::kListingsUK);
}

// The closing slash lets RenderKeywordFile append a search word directly.
std::string SampleContent::SearchUrl(Site site) const {
    return Url(site == Site::USA ? hosts::kSearchUSA : hosts::kSearchUK) + "/";
}

std::string SampleContent::RenderKeywordFile(const SiteCatalog& catalog) const {
    // The line end differs by site: CR LF for the USA file, a bare LF for the UK file.
    const std::string eol = catalog.site == Site::USA ? "\r\n" : "\n";
    const std::string listings = ListingsUrl(catalog.site);
    const std::string search = SearchUrl(catalog.site);
    std::string file = "Category keywords for the " +
                       std::string(catalog.site == Site::USA ? "USA" : "UK") + " site" + eol;

    // Writes two lines for each category, first the marker with name and address, then "~KEYWORD~"
    // with pairs of keyword and search address.
    const auto category = [&](std::string_view marker, const CatalogCategory& c) {
        file += marker;
        file += c.name;
        file += kSep;
        file += listings + c.path;
        file += kSep;
        file += eol;
        file += "~KEYWORD~";
        // A category without keywords still gets one pair, the fixed text and the bare search
        // address, so its keyword line is never empty.
        if (c.keywords.empty()) {
            file += kNoKeywords;
            file += kSep;
            file += search;
            file += kSep;
        }
        for (const std::string& keyword : c.keywords) {
            file += keyword;
            file += kSep;
            // The visible keyword keeps its blanks; only the address takes the form SearchWord
            // gives it.
            file += search + SearchWord(keyword);
            file += kSep;
        }
        file += eol;
    };
    // Nesting shows only in the marker, and a category comes directly after its parent or that
    // parent's earlier descendants. Levels below the third are not written, although Index does
    // reach them.
    for (const auto& top : catalog.top) {
        category("~CAT~", top);
        for (const auto& sub : top.children) {
            category("~SUBCAT~", sub);
            for (const auto& child : sub.children) {
                category("~SUBOFSUBCAT~", child);
            }
        }
    }
    return file;
}

std::string SampleContent::RenderOverview(const SiteCatalog& catalog) const {
    const bool usa = catalog.site == Site::USA;
    const std::string listings = ListingsUrl(catalog.site);
    const std::string www = Url(usa ? hosts::kWwwUSA : hosts::kWwwUK);
    std::string page = "<html>\n<head><title>All Categories</title></head>\n<body>\n";
    page += "<table width=\"100%\"><tr><td><a href=\"" + www + "/\">Home</a> | <a href=\"" + www +
            "/help/\">Help</a> | <a href=\"" + listings +
            "/\">All Categories</a></td></tr></table>\n";
    page += "<h2>All Categories</h2>\n";
    page += "<p>Choose a category. The number after each one is the number of items listed in it "
            "now.</p>\n";
    page += "<table width=\"100%\"><tr>\n<td valign=\"top\" width=\"33%\">\n";
    // Rounds up to fill at most three columns: 13 top categories give (13 + 2) / 3 = 5, so new
    // columns start at 5 and 10 and hold 5, 5 and 3. With no categories this is 0, but the loop
    // that divides by it does not run.
    const std::size_t perColumn = (catalog.top.size() + 2) / 3;
    for (std::size_t i = 0; i < catalog.top.size(); ++i) {
        if (i > 0 && i % perColumn == 0) {
            page += "</td>\n<td valign=\"top\" width=\"33%\">\n";
        }
        const CatalogCategory& top = catalog.top[i];
        page += "<p><a href=\"" + listings + top.path + "\"><b>" + HtmlText(top.name) +
                "</b></a> (" + std::to_string(top.count) + ")<br>\n";
        for (const auto& sub : top.children) {
            page += "<a href=\"" + listings + sub.path + "\">" + HtmlText(sub.name) + "</a> (" +
                    std::to_string(sub.count) + ")<br>\n";
        }
        // A link of the site that is no listing link closes the section.
        page += "<a href=\"" + www + "/help/categories.html#c" + std::to_string(top.id) +
                "\">See all " + HtmlText(top.name) + " categories...</a></p>\n";
    }
    page += "</td>\n</tr></table>\n";
    // The pound sign is the single Latin-1 byte A3, not UTF-8. The literal is split after it
    // because a hex escape takes every hex digit that follows and would swallow the "0".
    page += usa ? "<p>Listing fees start at $0.30 per item.</p>\n"
                : "<p>Insertion fees start at \xA3"
                  "0.15 per item.</p>\n";
    page += "</body>\n</html>\n";
    return page;
}

std::string SampleContent::RenderWholesale(unsigned seed, int size) {
    // The sequence is started from the seed alone. The size changes how many suppliers are drawn,
    // and with that also which names later categories get.
    Rng rng(static_cast<std::uint64_t>(seed) * 0xD1B54A32D192ED03ULL + 7);
    const std::string vendor = Url(hosts::kVendor);
    std::set<std::string> taken;
    std::string file = "Wholesale suppliers\r\n";

    const auto suppliers = [&](const char* trade) {
        // Size 1 gives 3 to 6 suppliers and each further step adds two, so size 3 gives 7 to 10. A
        // size below 1 counts as 1.
        const long n = rng.Range(3, 6) + 2L * (size < 1 ? 0 : size - 1);
        std::string line = "~KEYWORD~";
        for (long i = 0; i < n; ++i) {
            std::string company =
                std::string(kSupplierPrefixes[rng.Range(0, std::size(kSupplierPrefixes) - 1)]) +
                " " + trade + " " +
                kSupplierSuffixes[rng.Range(0, std::size(kSupplierSuffixes) - 1)];
            std::string host = "www." + Slug(company) + ".localhost";
            for (int again = 2; taken.count(host) != 0; ++again) {
                host = "www." + Slug(company) + "-" + std::to_string(again) + ".localhost";
            }
            taken.insert(host);
            // The key is the host without a port, whereas the address written to the file has one.
            suppliers_[host] = company;
            line += company;
            line += kSep;
            line += Url(host) + "/";
            line += kSep;
        }
        file += line + "\r\n";
    };

    for (const WholesaleSeed& category : kWholesale) {
        file += "~CAT~" + std::string(category.name) + std::string(kSep) + vendor + "/wholesale/" +
                Slug(category.name) + ".html" + std::string(kSep) + "\r\n";
        const auto subs = SplitList(category.subs);
        // Suppliers follow the category line directly only here; otherwise each subcategory gets
        // its own supplier line, all using the category's trade word.
        if (subs.empty()) {
            suppliers(category.trade);
        }
        for (std::string_view sub : subs) {
            file += "~SUBCAT~" + std::string(sub) + std::string(kSep) + vendor + "/wholesale/" +
                    Slug(category.name) + "/" + Slug(sub) + ".html" + std::string(kSep) + "\r\n";
            suppliers(category.trade);
        }
    }
    return file;
}

std::string SampleContent::RenderBanners() const {
    const std::string vendor = Url(hosts::kVendor);
    constexpr std::string_view kOffers[] = {"research", "wholesale", "hot-items"};
    constexpr int kMinutes[] = {2, 1, 1};
    std::string list;
    // Goes through kBannerFiles, kOffers and kMinutes in parallel, so kBannerFiles must not have
    // more than three entries. A line reads number, offer address and file name, each closed by
    // "|". The offer names have to match those VendorOffer answers to.
    for (std::size_t i = 0; i < std::size(kBannerFiles); ++i) {
        list += std::to_string(kMinutes[i]) + "|" + vendor + "/offers/" + std::string(kOffers[i]) +
                ".html|" + std::string(kBannerFiles[i]) + "|\r\n";
    }
    return list;
}

// Returns nullptr for an unknown number. Otherwise the pointer leads into this object's own tree,
// so it must not be used after the object is gone.
const CatalogCategory* SampleContent::CategoryById(Site site, long id) const {
    const auto& byId = site == Site::USA ? usaById_ : ukById_;
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

// Reads the category number from the path, then requires the path to start with one of that
// category's four view addresses. A right number under a different path gives nullopt, as do an
// unknown category and a page out of range.
std::optional<std::string> SampleContent::CategoryPage(Site site, std::string_view path) const {
    const auto at = path.find("QQsacatZ");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    // The 8 skips the marker just found. atol stops at the first character that is no digit, so
    // the "QQ" closing the number ends it: "123QQ" gives 123.
    const CatalogCategory* found =
        CategoryById(site, std::atol(std::string(path.substr(at + 8, 12)).c_str()));
    if (found == nullptr) {
        return std::nullopt;
    }
    const CatalogCategory& category = *found;
    const std::string listings = ListingsUrl(site);
    // Relies on the category path containing "list/"; the other three views differ from it only in
    // that segment.
    const auto viewPath = [&](std::size_t view) {
        std::string p = category.path;
        const auto list = p.find(kViewSegments[0]);
        p.replace(list, kViewSegments[0].size(), kViewSegments[view]);
        return p;
    };
    // One past the last view stands for no match yet and is tested after the loop.
    std::size_t view = std::size(kViewSegments);
    for (std::size_t v = 0; v < std::size(kViewSegments); ++v) {
        // Compares only the beginning, so a sort suffix or page number may follow the category's
        // address.
        if (path.substr(0, viewPath(v).size()) == viewPath(v)) {
            view = v;
        }
    }
    if (view == std::size(kViewSegments)) {
        return std::nullopt;
    }
    // Further pages carry their number at the end; page 1 is the address as the overview links
    // it, with or without the query's sort suffix.
    std::string_view firstPage = path;
    int page = 1;
    if (const auto suffix = path.rfind(kPageSuffix); suffix != std::string_view::npos) {
        // Cuts off the page number so the renderer receives the address of page 1, with any query
        // before the number kept.
        firstPage = path.substr(0, suffix);
        page = std::atoi(std::string(path.substr(suffix + kPageSuffix.size())).c_str());
    }
    const int pageCount = ListingPageCount(category);
    // Also catches a suffix without a readable number, which atoi turns into 0.
    if (page < 1 || page > pageCount) {
        return std::nullopt;
    }

    std::string header = "<p><a href=\"" + listings + "/\">All Categories</a> &gt; " +
                         HtmlText(category.name) + "</p>\n";
    header += "<h1>" + HtmlText(category.name) + "</h1>\n";
    header += "<p>" + std::to_string(category.count) + " items found in " +
              HtmlText(category.name) + " (" + std::string(ViewTitle(view)) + ")</p>\n<p>";
    for (std::size_t v = 0; v < std::size(kViewSegments); ++v) {
        header +=
            "<a href=\"" + listings + viewPath(v) + "\">" + std::string(ViewTitle(v)) + "</a> ";
    }
    header += "</p>\n";
    if (!category.children.empty()) {
        header += "<ul>\n";
        for (const auto& child : category.children) {
            header += "<li><a href=\"" + listings + child.path + "\">" + HtmlText(child.name) +
                      "</a> (" + std::to_string(child.count) + ")</li>\n";
        }
        header += "</ul>\n";
    }
    ListingPageParts parts;
    parts.listingsUrl = listings;
    parts.itemHost = Url(site == Site::USA ? hosts::kCgiUSA : hosts::kCgiUK);
    parts.pagePath = std::string(firstPage);
    parts.header = std::move(header);
    return RenderListingPage(site, category,
                             MakeListings(site, category, page, seed_, listingRows_), page,
                             pageCount, parts);
}

// Answers only for hosts that RenderWholesale registered; any other host gives nullopt, leaving
// the reply to the caller.
std::optional<std::string> SampleContent::SupplierPage(std::string_view host) const {
    const auto found = suppliers_.find(host);
    if (found == suppliers_.end()) {
        return std::nullopt;
    }
    return Page(found->second, "<h1>" + HtmlText(found->second) +
                                   "</h1>\n<p>Wholesale prices for registered resellers. Minimum "
                                   "order 12 units.</p>");
}

std::string SampleContent::VendorHome() const {
    return Page("Bidmoor", "<h1>Bidmoor</h1>\n<p>Research tools for marketplace sellers.</p>\n"
                           "<p><a href=\"/offers/research.html\">Research</a> | "
                           "<a href=\"/offers/wholesale.html\">Wholesale directory</a> | "
                           "<a href=\"/offers/hot-items.html\">Hot items</a></p>");
}

std::optional<std::string> SampleContent::VendorOffer(std::string_view path) const {
    constexpr std::string_view kPrefix = "/offers/";
    if (path.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    // The rest of the path must match in full, so "/offers/research.html" is found, but the same
    // address with a query after it is not.
    for (std::string_view offer : {"research", "wholesale", "hot-items"}) {
        if (path.substr(kPrefix.size()) == std::string(offer) + ".html") {
            return Page("Bidmoor offers", "<h1>Bidmoor: " + std::string(offer) +
                                              "</h1>\n<p>Find out what sells before you list "
                                              "it.</p>");
        }
    }
    return std::nullopt;
}

// Has no unknown address: whatever path comes in is shown back, escaped, on a page that links to
// the overview.
std::string SampleContent::SitePage(Site site, std::string_view path) const {
    const std::string listings = ListingsUrl(site);
    return Page(site == Site::USA ? "Marketplace USA" : "Marketplace UK",
                "<h1>Marketplace</h1>\n<p>" + HtmlText(path) + "</p>\n<p><a href=\"" + listings +
                    "/\">All Categories</a></p>");
}

std::string SampleContent::SearchPage(Site site, std::string_view target) const {
    return RenderSearchPage(site, ParseSearchTarget(target), seed_,
                            Url(site == Site::USA ? hosts::kCgiUSA : hosts::kCgiUK), searchRows_);
}

std::string SampleContent::CgiPage(Site site, std::string_view target) const {
    const std::string itemHost = Url(site == Site::USA ? hosts::kCgiUSA : hosts::kCgiUK);
    // The name is passed with its "=", and the value runs up to the next "&" or the end: "item="
    // in "?ViewItem&item=42&x=1" gives "42". A missing parameter gives an empty view. The value is
    // not percent-decoded.
    const auto parameter = [target](std::string_view name) {
        const auto at = target.find(name);
        if (at == std::string_view::npos) {
            return std::string_view();
        }
        const std::string_view value = target.substr(at + name.size());
        return value.substr(0, value.find('&'));
    };
    if (target.find("?ViewItem") != std::string_view::npos) {
        const long long number = std::atoll(std::string(parameter("item=")).c_str());
        std::optional<SampleListing> listing;
        // An item number carries category, page and row. Category and page are checked against
        // this site's tree, and the row against the rows per page, before a listing is picked.
        if (const auto item = DecodeItemNumber(number)) {
            if (const CatalogCategory* category = CategoryById(site, item->categoryId);
                category != nullptr && item->page <= ListingPageCount(*category) &&
                item->row < listingRows_) {
                // Builds the whole listing page again with the same arguments as CategoryPage, so
                // the item page shows the data the listing showed and no items need to be stored.
                listing = MakeListings(site, *category, item->page, seed_,
                                       listingRows_)[static_cast<std::size_t>(item->row)];
            }
        }
        // A number that leads to no listing still gets a page; the null pointer tells the renderer
        // that there is none.
        return RenderItemPage(itemHost, number, listing ? &*listing : nullptr);
    }
    if (target.find("?ViewBids") != std::string_view::npos) {
        return Page("Bid History", "<h1>Bid History</h1>\n<p>Bids on item " +
                                       HtmlText(parameter("item=")) + "</p>");
    }
    if (target.find("?ViewFeedback") != std::string_view::npos) {
        return Page("Feedback", "<h1>Feedback for " + HtmlText(parameter("userid=")) +
                                    "</h1>\n<p>100% positive.</p>");
    }
    if (target.find("?ViewListedItems") != std::string_view::npos) {
        return Page("Items for sale",
                    "<h1>Items for sale by " + HtmlText(parameter("userid=")) + "</h1>");
    }
    // Reached when none of the known commands follows the "?"; the target is shown back, escaped.
    return Page("Marketplace", "<h1>" + std::string(site == Site::USA ? "USA" : "UK") +
                                   "</h1>\n<p>" + HtmlText(target) + "</p>");
}

std::string SampleContent::SuggestPage(std::string_view target) const {
    return SuggestionPage(Url(hosts::kSuggest), target, seed_);
}

} // namespace bidmoor::sample
