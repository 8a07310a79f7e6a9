/*
 * Checks three things: cutting listing pages into rows, scanning overview pages for listing
 * addresses, and walking from page to page. For the cuts and the scan, helper functions build HTML
 * text and the values expected from it, and parameterised suites compare the two case by case. The
 * walk needs no HTML: the Walk class serves short page texts from a map through the hooks, records
 * what was fetched, handed over and counted, and can report the query as stopped after a given
 * number of checks.
 */
#include "pages/listing_cuts.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// The markers are the fixed start of an item link as it stands in the page source, so their
// ampersand is written as an entity. UsaLink and UkLink add the rest; the cut functions get the
// bare marker to find links by.
constexpr const char* kUsaMarker = "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&amp;category";
constexpr const char* kUkMarker = "http://cgi.uk.test/ws/eBayISAPI.dll?ViewItem&amp;category";
constexpr const char* kUsaListings = "http://listings.usa.test";
constexpr const char* kUkListings = "http://listings.uk.test";

// Pages start with text, not a tag, so that a search carried on from a failed one and started
// again at the top would cut something visible.
constexpr const char* kPageTop = "Listings for you\n<html><body>\n";

std::string UsaLink(int item) {
    return std::string(kUsaMarker) + "=7&amp;item=" + std::to_string(item);
}
// The address expected from the cut: the same link as UsaLink builds, with its entities decoded.
// For item 1 the page holds "ViewItem&amp;category=7&amp;item=1" and the result must read
// "ViewItem&category=7&item=1".
std::string UsaUrl(int item) {
    return "http://cgi.usa.test/ws/eBayISAPI.dll?ViewItem&category=7&item=" + std::to_string(item);
}
std::string UkLink(int item) {
    return std::string(kUkMarker) + "=7&amp;item=" + std::to_string(item);
}
std::string UkUrl(int item) {
    return "http://cgi.uk.test/ws/eBayISAPI.dll?ViewItem&category=7&item=" + std::to_string(item);
}

// The heading cells carry the same ebcTtl and ebcPr classes as the cells of a row, so a search for
// the title class meets the heading before the first item. Pages for the USA cut therefore put
// this heading ahead of their rows, unless a case is about its absence.
constexpr const char* kUsaHeading =
    "<table><tr><th class=\"ebcTtl\">Item Title</th><th class=\"ebcPr\">Price</th></tr>\n";

// Builds a complete row. The item link occurs twice, around the picture and around the title, yet
// the row must come out as one item. The arguments go inside their cells unescaped, so a case can
// pass tags and entities as well as plain text.
std::string UsaRow(int item, const std::string& title, const std::string& priceCell,
                   const std::string& bids, const std::string& time) {
    return "<tr><td class=\"ebcPic\"><a href=\"" + UsaLink(item) +
           "\"><img src=\"p.jpg\"></a></td><td class=\"ebcTtl\"><a href=\"" + UsaLink(item) +
           "\">" + title + "</a></td><td class=\"ebcPr\">" + priceCell +
           "</td><td class=\"ebcBid\">" + bids + "</td><td class=\"ebcTim\">" + time +
           "</td></tr>\n";
}

// The address is relative, so the expected next page is this path put behind the listings address
// handed to the cut, as kNextUsa shows.
constexpr const char* kUsaNext = "<p><a href=\"/c/list/QQpgnZ2\" class=\"ebNext\">Next</a></p>\n";

// What one row must give. All fields are compared as text, not as numbers: a "-" for bids or the
// comma in "$1,234.50" has to survive the cut.
struct Expected {
    std::string title;
    std::string itemUrl;
    std::string bids;
    std::string price;
    std::string timeLeft;
};

struct CutCase {
    // Also becomes part of the test's name through CaseName, so it has to be unique within its
    // suite and made of letters, digits or underscores, which is what GoogleTest accepts.
    const char* name;
    std::string page;
    std::vector<Expected> items;
    std::string nextPage;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of CutCase. Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

// Compares rows by position, so their order in the page counts too. Both the USA and the UK suite
// go through here, which means a check added here applies to both layouts.
void ExpectCut(const ListingPage& cut, const CutCase& c) {
    // Has to be an ASSERT: it leaves this function on a mismatch, so the loop below never indexes
    // past the end of cut.items. The field checks are EXPECTs, so one run reports all the wrong
    // fields of all the rows.
    ASSERT_EQ(cut.items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const ListingRow& row = cut.items[i];
        const Expected& e = c.items[i];
        EXPECT_EQ(row.title, e.title) << "item " << i;
        EXPECT_EQ(row.itemUrl, e.itemUrl) << "item " << i;
        EXPECT_EQ(row.bids, e.bids) << "item " << i;
        EXPECT_EQ(row.price, e.price) << "item " << i;
        EXPECT_EQ(row.timeLeft, e.timeLeft) << "item " << i;
        EXPECT_EQ(row.extra, "") << "item " << i;
    }
    EXPECT_EQ(cut.nextPage, c.nextPage);
}

std::string CaseName(const ::testing::TestParamInfo<CutCase>& info) {
    return info.param.name;
}

class UsaCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(UsaCut, CutsEveryRowWithItsFields) {
    ExpectCut(CutUsaListingPage(GetParam().page, kUsaMarker, kUsaListings), GetParam());
}

const std::string kRow1 = UsaRow(1, "Vintage Lamp", "<span>$12.99</span>", "3", "2d 10h 5m");
const std::string kRow2 =
    UsaRow(2, "Tom &amp; Jerry <b>Rare</b>", "<span>$1,234.50</span>", "-", "&lt;1m");
// The expected results of kRow1 and kRow2, shared by many cases; a change to a row needs the same
// change here.
const Expected kItem1{"Vintage Lamp", UsaUrl(1), "3", "$12.99", "2d 10h 5m"};
// Traced from kRow2: the entity in the title becomes "&" and the bold tags vanish while their text
// stays, giving "Tom & Jerry Rare". The time "&lt;1m" comes out as "1m", without the less-than
// sign.
const Expected kItem2{"Tom & Jerry Rare", UsaUrl(2), "-", "$1,234.50", "1m"};
const std::string kNextUsa = std::string(kUsaListings) + "/c/list/QQpgnZ2";

// An incomplete row still counts as an item: its missing fields are empty and the fields that can
// be found are kept. For the price, text pieces between tags are joined, so "GBP" and "8.50" in
// two elements give "GBP8.50", and "C $12.00" is kept only from the dollar sign on. A price
// standing directly in its cell, with no tag of its own around it, gives an empty field. The next
// link may stand before the rows, but it is not reported when the page has no item link.
INSTANTIATE_TEST_SUITE_P(
    Pages, UsaCut,
    ::testing::Values(
        CutCase{"TwoRowsAndTheNextPage",
                kPageTop + std::string(kUsaHeading) + kRow1 + kRow2 + "</table>" + kUsaNext,
                {kItem1, kItem2},
                kNextUsa},
        CutCase{"NextLinkBeforeTheRows",
                kPageTop + std::string(kUsaNext) + kUsaHeading + kRow1 + "</table>",
                {kItem1},
                kNextUsa},
        CutCase{"WithoutNextLink", kPageTop + std::string(kUsaHeading) + kRow1, {kItem1}, ""},
        // The first title marker is taken for the heading.
        CutCase{"WithoutHeadingTheFirstRowIsSkipped", kPageTop + kRow1 + kRow2, {kItem2}, ""},
        CutCase{"NoItemLinkNoNextPage",
                kPageTop + std::string(kUsaHeading) + "<tr><td class=\"ebcTtl\">none</td></tr>" +
                    kUsaNext,
                {},
                ""},
        CutCase{"PriceInTwoPieces",
                kPageTop + std::string(kUsaHeading) +
                    UsaRow(3, "Clock", "<font size=\"-1\">GBP</font> <span class=\"c\">8.50</span>",
                           "0", "5h 10m"),
                {{"Clock", UsaUrl(3), "0", "GBP8.50", "5h 10m"}},
                ""},
        CutCase{"CanadianDollarsFromTheDollarSign",
                kPageTop + std::string(kUsaHeading) +
                    UsaRow(4, "Kettle", "<span>C $12.00</span>", "1", "1d 1h 1m"),
                {{"Kettle", UsaUrl(4), "1", "$12.00", "1d 1h 1m"}},
                ""},
        CutCase{"PriceWithNoTagAfterItIsEmpty",
                kPageTop + std::string(kUsaHeading) + UsaRow(5, "Jug", "$5.00", "2", "3d"),
                {{"Jug", UsaUrl(5), "2", "", "3d"}},
                ""},
        CutCase{"EmptyTimeCell",
                kPageTop + std::string(kUsaHeading) + UsaRow(6, "Vase", "<b>$1</b>", "4", ""),
                {{"Vase", UsaUrl(6), "4", "$1", ""}},
                ""},
        CutCase{"LastRowWithoutPriceCell",
                kPageTop + std::string(kUsaHeading) + kRow1 +
                    "<tr><td class=\"ebcTtl\"><a href=\"" + UsaLink(7) +
                    "\">Bell</a></td><td class=\"ebcBid\">9</td><td class=\"ebcTim\">4h</td></tr>",
                {kItem1, {"Bell", UsaUrl(7), "9", "", "4h"}},
                ""},
        // A failed search is never carried on from the top of the page.
        CutCase{
            "LastRowWithoutBidsCell",
            kPageTop + std::string(kUsaHeading) + kRow1 + "<tr><td class=\"ebcTtl\"><a href=\"" +
                UsaLink(7) +
                "\">Bell</a></td><td class=\"ebcPr\"><i>$3</i></td><td class=\"ebcTim\">4h</td>",
            {kItem1, {"Bell", UsaUrl(7), "", "$3", "4h"}},
            ""},
        CutCase{"LastRowWithoutTimeCell",
                kPageTop + std::string(kUsaHeading) + kRow1 +
                    "<tr><td class=\"ebcTtl\"><a href=\"" + UsaLink(7) +
                    "\">Bell</a></td><td class=\"ebcBid\">9</td></tr></table>",
                {kItem1, {"Bell", UsaUrl(7), "9", "", ""}},
                ""},
        // A row's cells are looked for only up to the next row's title.
        CutCase{"RowWithoutPriceTakesNothingFromTheNextRow",
                kPageTop + std::string(kUsaHeading) + "<tr><td class=\"ebcTtl\"><a href=\"" +
                    UsaLink(7) +
                    "\">Bell</a></td><td class=\"ebcBid\">9</td><td class=\"ebcTim\">4h</td></tr>" +
                    kRow1,
                {{"Bell", UsaUrl(7), "9", "", "4h"}, kItem1},
                ""},
        CutCase{"RowWithoutTimeKeepsTheRowsAfterIt",
                kPageTop + std::string(kUsaHeading) + "<tr><td class=\"ebcTtl\"><a href=\"" +
                    UsaLink(7) + "\">Bell</a></td><td class=\"ebcBid\">9</td></tr>" + kRow1 + kRow2,
                {{"Bell", UsaUrl(7), "9", "", ""}, kItem1, kItem2},
                ""},
        CutCase{"TitleLinkWithoutTagEnd",
                kPageTop + std::string(kUsaHeading) + "<td class=\"ebcTtl\"><a href=\"" +
                    UsaLink(8) + "\" Bell</a>",
                {{"", UsaUrl(8), "", "", ""}},
                ""},
        CutCase{"LinkWithoutClosingQuote",
                kPageTop + std::string(kUsaHeading) + "<td class=\"ebcTtl\"><a href=" + UsaLink(8) +
                    ">Bell",
                {{"", "", "", "", ""}},
                ""},
        CutCase{"NextLinkWithoutClosingQuote",
                kPageTop + std::string(kUsaHeading) + kRow1 +
                    "<a href=\"/c/list/QQpgnZ2 class=ebNext>Next</a>",
                {kItem1},
                ""},
        CutCase{"EmptyPage", "", {}, ""}),
    CaseName);

// UK rows: picture cell, title cell, centred bids, price, time left.
std::string UkRow(int item, const std::string& title, const std::string& bids,
                  const std::string& priceCell, const std::string& timeCell) {
    // Only the title cell holds the item link here; the picture cell is blank. Unlike in UsaRow,
    // the price and time arguments are whole cells with their own td tags. The bids cell is the
    // one marked by its centred alignment, as neither it nor the cells after it have a class.
    return "<tr><td class=\"pic\">&nbsp;</td><td class=\"title\"><a href=\"" + UkLink(item) +
           "\">" + title + "</a></td><td align=\"center\">" + bids + "</td>" + priceCell +
           timeCell + "</tr>\n";
}

std::string UkPictureRow(int item, const std::string& title) {
    // The item link comes twice, and the first one holds only an image. The expected title is the
    // text of the second link, not the image's alt text.
    return "<tr><td class=\"pic\"><a href=\"" + UkLink(item) +
           "\"><img src=\"p.jpg\" alt=\"Listing has pictures\"></a></td><td class=\"title\"><a "
           "href=\"" +
           UkLink(item) + "\">" + title +
           "</a></td><td align=\"center\">2</td><td>\xA3"
           "5.00</td><td>1d 2h</td></tr>\n";
}

std::string UkTitleAttributeRow(int item, const std::string& title) {
    // Here the only item link goes around the picture. The title stands in the image's title
    // attribute and again as plain text in the title cell, with no link around it.
    return "<tr><td class=\"pic\"><a href=\"" + UkLink(item) +
           "\"><img src=\"p.jpg\" border=\"0\" title=\"" + title +
           "\" alt=\"Picture\"></a></td><td class=\"title\">" + title +
           "</td><td align=\"center\">0</td><td><b>\xA3"
           "7</b></td><td>3d 4h</td></tr>\n";
}

// Two links lead to the same address, one around the word "Next" and one around an image titled
// "Continue". They must give a single next page, joined to the UK listings address as in kNextUk.
constexpr const char* kUkNext =
    "<table><tr><td><a href=\"/c/list/QQpgnZ2\">Next</a> <a href=\"/c/list/QQpgnZ2\"><img "
    "title=\"Continue\" alt=\"next\"></a></td></tr></table>\n";
const std::string kNextUk = std::string(kUkListings) + "/c/list/QQpgnZ2";

const std::string kUkRow1 = UkRow(1, "Vintage <b>Lamp</b>", "3",
                                  "<td>\xA3"
                                  "12.99</td>",
                                  "<td>2d 10h 5m</td>");
const Expected kUkItem1{"Vintage Lamp", UkUrl(1), "3",
                        "\xA3"
                        "12.99",
                        "2d 10h 5m"};
// The time sits inside a font tag and starts with an entity; the tag and the less-than sign both
// go, leaving "1m" as in kUkItem2.
const std::string kUkRow2 = UkRow(2, "Mirror &amp; Frame", "-",
                                  "<td>\xA3"
                                  "1,234.50</td>",
                                  "<td><font color=\"red\">&lt;1m</font></td>");
const Expected kUkItem2{"Mirror & Frame", UkUrl(2), "-",
                        "\xA3"
                        "1,234.50",
                        "1m"};

class UkCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(UkCut, CutsEveryRowWithItsFields) {
    ExpectCut(CutUkListingPage(GetParam().page, kUkMarker, kUkListings), GetParam());
}

// Later fields depend on earlier ones more than in the USA layout. Without a bids cell, the "Tin"
// row still gives its price, but its time is expected empty although "5m" is in the page; the
// matching USA case keeps the time. A price cell without a pound sign, such as "n/a", gives an
// empty price and leaves the time "3h" intact. When no closed title link is found, only the item
// address is kept, and a following item is still cut in full.
INSTANTIATE_TEST_SUITE_P(
    Pages, UkCut,
    ::testing::Values(
        CutCase{"TwoRowsAndTheNextPage",
                kPageTop + kUkRow1 + kUkRow2 + "</table>\n" + kUkNext,
                {kUkItem1, kUkItem2},
                kNextUk},
        CutCase{"PictureLinkFirst",
                kPageTop + UkPictureRow(3, "Brass Compass") + kUkRow1,
                {{"Brass Compass", UkUrl(3), "2",
                  "\xA3"
                  "5.00",
                  "1d 2h"},
                 kUkItem1},
                ""},
        CutCase{"TitleAttribute",
                kPageTop + UkTitleAttributeRow(4, "Signed &amp; Boxed Print") + kUkRow1,
                {{"Signed & Boxed Print", UkUrl(4), "0",
                  "\xA3"
                  "7",
                  "3d 4h"},
                 kUkItem1},
                ""},
        CutCase{"EmptyTimeCell",
                kPageTop +
                    UkRow(5, "Doll", "1",
                          "<td>\xA3"
                          "2</td>",
                          "<td></td>") +
                    "</table>",
                {{"Doll", UkUrl(5), "1",
                  "\xA3"
                  "2",
                  ""}},
                ""},
        CutCase{"WithoutContinueLink", kPageTop + kUkRow1 + "</table>", {kUkItem1}, ""},
        // The next-page link is only looked for after the last item.
        CutCase{"ContinueLinkBeforeTheItems",
                kPageTop + std::string(kUkNext) + kUkRow1,
                {kUkItem1},
                ""},
        CutCase{"NoItemLink", kPageTop + std::string("<td>nothing</td>") + kUkNext, {}, ""},
        // A row that ends before the continuation point ends the page; the cut never starts
        // again from the top (where it would find the first item again, for ever).
        CutCase{"MissingContinuationEndsThePage",
                kPageTop + kUkRow1 + "<tr><td><a href=\"" + UkLink(6) +
                    "\">Radio</a></td><td align=\"center\">8</td></tr>",
                {kUkItem1, {"Radio", UkUrl(6), "8", "", ""}},
                ""},
        CutCase{"PictureLinkWithoutTitleLink",
                kPageTop + std::string("<tr><td><a href=\"") + UkLink(7) +
                    "\"><img alt=\"Listing has pictures\"></a></td><td>no link</td><td "
                    "align=\"center\">1</td><td>\xA3"
                    "3</td><td>2h</td></tr>",
                {{"", UkUrl(7), "", "", ""}},
                ""},
        CutCase{"LastRowWithoutBidsCell",
                kPageTop + kUkRow1 + "<tr><td><a href=\"" + UkLink(8) +
                    "\">Tin</a></td><td>\xA3"
                    "4</td><td>5m</td></tr>",
                {kUkItem1,
                 {"Tin", UkUrl(8), "",
                  "\xA3"
                  "4",
                  ""}},
                ""},
        CutCase{"RowWithoutPriceTakesNothingFromTheNextRow",
                kPageTop + UkRow(9, "Kettle", "4", "<td>n/a</td>", "<td>3h</td>") + kUkRow1,
                {{"Kettle", UkUrl(9), "4", "", "3h"}, kUkItem1},
                ""},
        CutCase{"TitleLinkNeverClosedBeforeTheNextItem",
                kPageTop + std::string("<tr><td><a href=\"") + UkLink(9) +
                    "\">Kettle</td><td align=\"center\">4</td><td>x</td></tr>" + kUkRow1,
                {{"", UkUrl(9), "", "", ""}, kUkItem1},
                ""},
        CutCase{"NextWordWithoutLinkTag",
                kPageTop + kUkRow1 + "Next <img title=\"Continue\">",
                {kUkItem1},
                ""},
        CutCase{"EmptyPage", "", {}, ""}),
    CaseName);

// CutListingPage is given no marker or listings address, only the site and the page, so it has to
// pick the layout and its markers from the site. The USA site finding no item in a UK page shows
// that the layouts are not tried in turn.
TEST(CutListingPage, TakesTheLayoutOfTheSite) {
    SiteSettings usa{kUsaListings, "usa.test", "http://search.usa.test/", "http://cgi.usa.test",
                     "http://cgi.usa.test"};
    SiteSettings uk{kUkListings, "uk.test", "http://search.uk.test/", "http://cgi.uk.test",
                    "http://cgi.uk.test"};
    const std::string usaPage = kPageTop + std::string(kUsaHeading) + kRow1;
    const std::string ukPage = kPageTop + kUkRow1;
    EXPECT_EQ(CutListingPage(MarketplaceSite(SiteId::USA, usa), usaPage).items.size(), 1U);
    EXPECT_EQ(CutListingPage(MarketplaceSite(SiteId::USA, usa), ukPage).items.size(), 0U);
    EXPECT_EQ(CutListingPage(MarketplaceSite(SiteId::UK, uk), ukPage).items.size(), 1U);
}

// Overview pages: bold top-level links with their counts, then their subcategories, closed by a
// link of the site that is no listing link.
constexpr const char* kHost = "listings.usa.test";
constexpr const char* kSuffix = ".usa.test";

// Top and Sub build the same kind of link and differ in the bold tag around the name. That tag
// marks a new top-level category, which ends the section before it even when no closing link
// stands between them.
std::string Top(const std::string& path, const std::string& name) {
    return "<a href=\"http://listings.usa.test/" + path + "/ListingItemList\"><b>" + name +
           "</b></a> (10)<br>\n";
}
std::string Sub(const std::string& path, const std::string& name) {
    return "<a href=\"http://listings.usa.test/" + path + "/ListingItemList\">" + name +
           "</a> (4)<br>\n";
}
// The address expected for a link: the scan has to add "QQsosortpropertyZ1" to what the page
// holds. Top("art", "Art") links to ".../art/ListingItemList" and must be listed as
// ".../art/ListingItemListQQsosortpropertyZ1".
std::string Listing(const std::string& path) {
    return "http://listings.usa.test/" + path + "/ListingItemListQQsosortpropertyZ1";
}
constexpr const char* kClose = "<a href=\"http://www.usa.test/help/\">See all...</a>\n";
// A key is the start of a category's address, here one letter short of the full link. As it runs
// on past the slash after "art", it matches the category itself but not "art/paint", where another
// path part follows that slash.
const std::string kArtKey = "http://listings.usa.test/art/ListingItemLis";

struct AddressCase {
    const char* name;
    std::string page;
    std::string key;
    std::vector<std::string> addresses;
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingAddressScan : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ListingAddressScan, ListsTheSectionOfTheKey) {
    EXPECT_EQ(ListingAddresses(GetParam().page, GetParam().key, kHost, kSuffix),
              GetParam().addresses);
}

// The section starts at the link that holds the key and runs to a closing link, the next bold
// category or the last usable link. Repeats are judged by address, not by text: "Paintings again"
// adds nothing. With the name "Paintings" as key, the match lies in the link's text, behind that
// link's address, so the list starts at the link after it and holds only "art/print".
INSTANTIATE_TEST_SUITE_P(
    Pages, ListingAddressScan,
    ::testing::Values(
        AddressCase{"CategoryThenSubcategories",
                    "<p>" + Top("art", "Art") + Sub("art/paint", "Paintings") +
                        Sub("art/print", "Prints") + kClose + Top("toys", "Toys") + kClose,
                    kArtKey,
                    {Listing("art"), Listing("art/paint"), Listing("art/print")}},
        AddressCase{"SecondSection",
                    Top("art", "Art") + kClose + Top("toys", "Toys") + Sub("toys/cars", "Cars") +
                        kClose,
                    "http://listings.usa.test/toys/ListingItemLis",
                    {Listing("toys"), Listing("toys/cars")}},
        AddressCase{"KeyNotInThePage",
                    Top("art", "Art") + kClose,
                    "http://listings.usa.test/books/ListingItemLis",
                    {}},
        AddressCase{"EmptyIndex", "", kArtKey, {}},
        AddressCase{"EmptyKey", Top("art", "Art") + kClose, "", {}},
        // Without a closing link the section still ends where the next category begins.
        AddressCase{"EndsAtTheNextTopLevelCategory",
                    Top("art", "Art") + Sub("art/paint", "Paintings") + Top("toys", "Toys") +
                        Sub("toys/cars", "Cars") + kClose,
                    kArtKey,
                    {Listing("art"), Listing("art/paint")}},
        // The last section runs out of links of the site: the scan ends there.
        AddressCase{"EndsWithTheLastLinkOfTheSite",
                    Top("art", "Art") + Sub("art/paint", "Paintings") + "</td></tr></table>",
                    kArtKey,
                    {Listing("art"), Listing("art/paint")}},
        AddressCase{"RepeatedLinkListedOnce",
                    Top("art", "Art") + Sub("art/paint", "Paintings") +
                        Sub("art/paint", "Paintings again") + kClose,
                    kArtKey,
                    {Listing("art"), Listing("art/paint")}},
        AddressCase{"LinkTagNeverClosed",
                    Top("art", "Art") + "<a href=\"http://listings.usa.test/x/ListingItemList",
                    kArtKey,
                    {Listing("art")}},
        // The site's name in a link's text lies inside a tag already read: the scan ends instead
        // of reading that link again and again.
        AddressCase{"SiteNameInLinkText",
                    "<a href=\"http://listings.usa.test/art/ListingItemList\"><b>Art at "
                    "listings.usa.test</b></a> (3)<br>\n" +
                        Sub("art/paint", "Paintings") + kClose,
                    kArtKey,
                    {Listing("art")}},
        // A name not found among the categories is its own key.
        AddressCase{"NameAsKey",
                    Top("art", "Art") + Sub("art/paint", "Paintings") + Sub("art/print", "Prints") +
                        kClose,
                    "Paintings",
                    {Listing("art/print")}}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

using Pages = std::map<std::string, std::string>;

// A walk over pages whose text says how many items they have and where their next page is:
// "3 B" has three items and links to B.
class Walk {
public:
    // The hooks capture this, so a Walk has to stay where it was built: the hooks of a copy would
    // still record into the first object. The tests create each one in place and pass its hooks
    // on. The running check looks up running_ at each call, so StopAfterChecks may replace it
    // after construction.
    explicit Walk(Pages pages) : pages_(std::move(pages)) {
        hooks.queryRunning = [this] { return running_(); };
        hooks.fetch = [this](const std::string& address) {
            // Noted before the lookup, so fetched lists each request in order, including one for
            // an address that is not in the map. Such an address yields an empty page, which the
            // cut below turns into no items and no next page.
            fetched.push_back(address);
            return pages_[address];
        };
        hooks.cut = [](std::string_view page) {
            ListingPage cut;
            if (page.empty()) {
                return cut;
            }
            // One digit only, so a page can have at most nine items.
            const int count = page[0] - '0';
            for (int i = 0; i < count; ++i) {
                ListingRow row;
                // The title holds the whole page text and the item's index, so the records show
                // which page an item came from: the first item of page "2 B" is "2 B#0".
                row.title = std::string(page) + "#" + std::to_string(i);
                cut.items.push_back(row);
            }
            // Skips the digit and the space: "2 B" links to "B", while "1" is the last page. The
            // size check is needed because substr(2) throws on a text shorter than two characters.
            // "0 C" gives a next page without any items.
            cut.nextPage = page.size() > 2 ? std::string(page.substr(2)) : "";
            return cut;
        };
        hooks.item = [this](ListingRow&& row) { items.push_back(row.title); };
        hooks.searchedPage = [this] { ++searched; };
    }

    // Lets the first checks calls pass and answers false from then on: with 2, the calls count 1,
    // 2, 3 and the third fails. The count is not reset, so one Walk serves one stopped run, and
    // this has to be called before the walk begins.
    void StopAfterChecks(int checks) {
        running_ = [this, checks] { return ++checks_ <= checks; };
    }

    ListingWalkHooks hooks;
    std::vector<std::string> fetched;
    std::vector<std::string> items;
    // Pages reported as searched. This can be lower than the number fetched, as a page without
    // items or one left partway is fetched but not counted.
    int searched = 0;

private:
    Pages pages_;
    std::function<bool()> running_ = [] { return true; };
    int checks_ = 0;
};

// The depth limits the pages that are cut, and apart from depth 0 also those fetched: with depth 3
// the walk reads A, B and C and leaves D alone although C links to it. Depth 9 is more than the
// chain has, so it ends at D, which has no next page. Both ways of ending count as Done.
TEST(WalkListingAddress, ReadsUpToThePageDepth) {
    const Pages chain = {{"A", "2 B"}, {"B", "1 C"}, {"C", "1 D"}, {"D", "1"}};
    struct Case {
        long depth;
        std::vector<std::string> fetched;
        std::vector<std::string> items;
        int searched;
    };
    const Case cases[] = {
        // Depth 0 fetches the first page and cuts nothing of it.
        {0, {"A"}, {}, 0},
        {1, {"A"}, {"2 B#0", "2 B#1"}, 1},
        {3, {"A", "B", "C"}, {"2 B#0", "2 B#1", "1 C#0", "1 D#0"}, 3},
        {9, {"A", "B", "C", "D"}, {"2 B#0", "2 B#1", "1 C#0", "1 D#0", "1#0"}, 4},
    };
    for (const Case& c : cases) {
        Walk walk(chain);
        EXPECT_EQ(WalkListingAddress("A", c.depth, walk.hooks), WalkEnd::Done);
        EXPECT_EQ(walk.fetched, c.fetched) << "depth " << c.depth;
        EXPECT_EQ(walk.items, c.items) << "depth " << c.depth;
        EXPECT_EQ(walk.searched, c.searched) << "depth " << c.depth;
    }
}

TEST(WalkListingAddress, EndsAtAPageWithoutItemsUncounted) {
    Walk first(Pages{{"A", ""}});
    EXPECT_EQ(WalkListingAddress("A", 5, first.hooks), WalkEnd::Done);
    EXPECT_EQ(first.searched, 0);

    // B has no items but does link to C. The empty page ends the walk, so C is never fetched, and
    // only A is counted.
    Walk second(Pages{{"A", "1 B"}, {"B", "0 C"}, {"C", "1"}});
    EXPECT_EQ(WalkListingAddress("A", 5, second.hooks), WalkEnd::Done);
    // The parentheses are needed: braces do not shield commas from the preprocessor, which would
    // otherwise split the list into extra macro arguments.
    EXPECT_EQ(second.fetched, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(second.searched, 1);
}

// The depth of 50 is far above the number of pages, so what ends these walks is the link back to a
// page already read. In the cycle, C is cut and counted before its link to A is turned down, hence
// three searched pages. Ending this way is Done, not Stopped.
TEST(WalkListingAddress, NeverFetchesAPageTwice) {
    Walk self(Pages{{"A", "1 A"}});
    EXPECT_EQ(WalkListingAddress("A", 50, self.hooks), WalkEnd::Done);
    EXPECT_EQ(self.fetched, (std::vector<std::string>{"A"}));
    EXPECT_EQ(self.searched, 1);

    Walk cycle(Pages{{"A", "1 B"}, {"B", "1 C"}, {"C", "1 A"}});
    EXPECT_EQ(WalkListingAddress("A", 50, cycle.hooks), WalkEnd::Done);
    EXPECT_EQ(cycle.fetched, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(cycle.searched, 3);
}

// The first page is fetched without a check, so A is in the list even with none allowed. With 1,
// A's second item is held back and A is not counted. With 2, A is finished and counted, and the
// third check fails before B is fetched. With 3, B is fetched, but the fourth check fails before
// its item, so the count stays at 1.
TEST(WalkListingAddress, StopsAtTheNextCheckOfTheRunningFlag) {
    // Checks: before each of A's two items, before B; then before B's first item.
    struct Case {
        int checks;
        std::vector<std::string> items;
        int searched;
        std::vector<std::string> fetched;
    };
    const Case cases[] = {
        {0, {}, 0, {"A"}},
        {1, {"2 B#0"}, 0, {"A"}},
        {2, {"2 B#0", "2 B#1"}, 1, {"A"}},
        {3, {"2 B#0", "2 B#1"}, 1, {"A", "B"}},
    };
    for (const Case& c : cases) {
        Walk walk(Pages{{"A", "2 B"}, {"B", "1"}});
        walk.StopAfterChecks(c.checks);
        EXPECT_EQ(WalkListingAddress("A", 5, walk.hooks), WalkEnd::Stopped) << c.checks;
        EXPECT_EQ(walk.items, c.items) << c.checks;
        EXPECT_EQ(walk.searched, c.searched) << c.checks;
        EXPECT_EQ(walk.fetched, c.fetched) << c.checks;
    }
}

// The depth holds for each address on its own: with depth 1, both A and X are read and counted,
// while B, the page after A, is not. An empty list of addresses fetches nothing and ends as Done.
TEST(WalkListingAddresses, WalksEachAddressAndStopsBeforeTheNext) {
    Walk walk(Pages{{"A", "1 B"}, {"B", "1"}, {"X", "1"}});
    EXPECT_EQ(WalkListingAddresses({"A", "X"}, 1, walk.hooks), WalkEnd::Done);
    EXPECT_EQ(walk.fetched, (std::vector<std::string>{"A", "X"}));
    EXPECT_EQ(walk.searched, 2);

    Walk stopped(Pages{{"A", "1"}, {"X", "1"}});
    // Before A, before A's item; the check before X finds the query stopped.
    stopped.StopAfterChecks(2);
    EXPECT_EQ(WalkListingAddresses({"A", "X"}, 1, stopped.hooks), WalkEnd::Stopped);
    EXPECT_EQ(stopped.fetched, (std::vector<std::string>{"A"}));

    Walk none(Pages{});
    EXPECT_EQ(WalkListingAddresses({}, 3, none.hooks), WalkEnd::Done);
    EXPECT_TRUE(none.fetched.empty());
}

} // namespace
} // namespace bidmoor
