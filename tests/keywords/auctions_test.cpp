/*
 * Checks how a listings overview page becomes category names and keys, then counted rows with
 * shares, and how those rows reach the auction lists of two sites. Pages are strings built from
 * small markup helpers, so the expected names, keys and shares can be worked out from the test
 * itself. The early tests call the parsing, counting, sorting and formatting functions directly,
 * passing the keys from BuildListingsOverview() into CountAuctions(). The later ones run whole
 * services: an index is filled and then set, which releases the counter waiting on it, and the
 * results are read after Wait().
 */
#include "app/headless_services.h"
#include "keywords/auctions_counter.h"
#include "keywords/listings_page_load.h"
#include "support/raw_http_server.h"
#include "support/test_support.h"
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

constexpr const char* kUsaHost = "listings.usa.localhost";
constexpr const char* kUkHost = "listings.uk.localhost";

// Markup of the overview page: a bold top-level link, plain subcategory links, and a link
// without "ListingItemList" that ends a section.
std::string Top(const std::string& host, const std::string& path, const std::string& name,
                const std::string& count) {
    // The closing bold and link tags, one space and "(" together form the marker by which a
    // category is recognised. Spacing matters: without that space the page would hold no bold
    // category for the parser to find.
    return "<a href=\"http://" + host + path + "/ListingItemList\"><b>" + name + "</b></a> (" +
           count + ")<br>";
}
std::string Sub(const std::string& host, const std::string& path, const std::string& name,
                const std::string& count) {
    return "<a href=\"http://" + host + path + "/ListingItemList\">" + name + "</a> (" + count +
           ")<br>";
}
std::string More(const std::string& host) {
    return "<a href=\"http://" + host + "/more/\">more...</a>";
}
// A key stops one letter short of the full link address: the page text goes on with "t", the
// closing quote and ">" before the bold tag. Keys are compared as exact text, so the cut-off
// ending has to stay; the whole address is checked separately through record.address.
std::string Key(const std::string& host, const std::string& path) {
    return "http://" + host + path + "/ListingItemLis";
}

// Both sites point at localhost names. The domains have no leading dot here, while the direct
// CountAuctions() calls pass theirs with one.
Settings LocalSettings() {
    Settings settings = Settings::Defaults();
    settings.usa.listingsUrl = std::string("http://") + kUsaHost;
    settings.usa.domain = "usa.localhost";
    settings.uk.listingsUrl = std::string("http://") + kUkHost;
    settings.uk.domain = "uk.localhost";
    return settings;
}

// Takes the same two steps as the program: keys first, then the sections those keys locate. No
// order is asked for, so rows come back in the order of the keys, which for keys taken from the
// page itself is page order.
AuctionCount CountUsa(const std::string& page) {
    const ListingsOverview overview = BuildListingsOverview(page);
    return CountAuctions(page, overview.keys, kUsaHost, ".usa.localhost");
}

// Holds just the three shown texts of a row, so that expected rows can be written as plain
// literals. The record behind a row (key, address, index) is left out and is checked in the tests
// that depend on it.
struct RowText {
    std::string name;
    std::string count;
    std::string percentage;
    bool operator==(const RowText&) const = default;
};

std::vector<RowText> Texts(const std::vector<AuctionRow>& rows) {
    std::vector<RowText> texts;
    for (const AuctionRow& row : rows) {
        texts.push_back({row.name, row.count, row.percentage});
    }
    return texts;
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of RowText. Without it a failed comparison would print the rows as raw bytes.
void PrintTo(const RowText& row, std::ostream* out) {
    *out << "{" << row.name << ", " << row.count << ", " << row.percentage << "}";
}

// Names and keys are parallel: entry i of one belongs to entry i of the other. A category without
// a usable key therefore still takes its place with an empty string, as the capital-letter bold
// tag shows, where "Art" is found as a name but the exact lower-case tag that ends a key is not.
TEST(ListingsOverview, FindsEveryBoldCategoryAndItsKey) {
    struct Case {
        const char* what;
        std::string page;
        std::vector<std::string> names;
        std::vector<std::string> keys;
    };
    const std::string books = Top(kUsaHost, "/Books", "Books", "300");
    const Case cases[] = {
        {"empty page", "", {}, {}},
        {"no bold category", "<html>" + Sub(kUsaHost, "/Books", "Books", "3") + "</html>", {}, {}},
        {"one category", "<p>" + books, {"Books"}, {Key(kUsaHost, "/Books")}},
        {"entities cleaned",
         Top(kUsaHost, "/Toys", "Toys &amp; Hobbies", "5"),
         {"Toys & Hobbies"},
         {Key(kUsaHost, "/Toys")}},
        {"two categories with subcategories",
         books + Sub(kUsaHost, "/Books/Old", "Old", "1") + More(kUsaHost) +
             Top(kUsaHost, "/Music", "Music", "9"),
         {"Books", "Music"},
         {Key(kUsaHost, "/Books"), Key(kUsaHost, "/Music")}},
        {"marker with nothing before it", "</b></a> (1)", {}, {}},
        // The key ends at the bold tag of its own name; a "<b>" further on belongs to others.
        {"no bold tag of its own",
         "<a href=\"http://" + std::string(kUsaHost) + "/Art/ListingItemList\"><B>Art</b></a> (1)" +
             Top(kUsaHost, "/Books", "Books", "2"),
         {"Art", "Books"},
         {"", Key(kUsaHost, "/Books")}},
    };
    for (const Case& c : cases) {
        const ListingsOverview overview = BuildListingsOverview(c.page);
        EXPECT_EQ(overview.names, c.names) << c.what;
        EXPECT_EQ(overview.keys, c.keys) << c.what;
        EXPECT_EQ(overview.linkStarts.size(), c.names.size()) << c.what;
        // CategoryLinkStarts() works from the page alone and must agree with the starts the
        // overview gathered, because a caller may use either one to find where sections end.
        EXPECT_EQ(CategoryLinkStarts(c.page), overview.linkStarts) << c.what;
    }
}

TEST(ListingsOverview, LinkStartsAndSectionEnds) {
    // The three characters in front of the first link make its start 3 rather than 0, so that an
    // offset which is wrongly counted from the first link would show up. The subcategory link in
    // between must not appear among the starts.
    const std::string art =
        Top(kUsaHost, "/Art", "Art", "1") + Sub(kUsaHost, "/Art/Oil", "Oil", "1");
    const std::string music = Top(kUsaHost, "/Music", "Music", "2") + More(kUsaHost);
    const std::string page = "<p>" + art + music;
    const std::vector<Pos> starts = CategoryLinkStarts(page);
    const std::vector<Pos> expected{3, static_cast<Pos>(3 + art.size())};
    EXPECT_EQ(starts, expected);
    // The end of a section is the first link start beyond the given position, or the page size if
    // there is none.
    EXPECT_EQ(CategorySectionEnd(starts, 0, page.size()), 3);
    // Nine characters lie between the "<" of a link and the "http" of its address, so 3 + 9 is
    // where the first key is found. The category's own start at 3 is already behind that position,
    // and the search gives the start of the next category.
    EXPECT_EQ(CategorySectionEnd(starts, 3 + 9, page.size()), expected[1]);
    // A start equal to the position does not count as an end; otherwise a section would be empty
    // from the outset.
    EXPECT_EQ(CategorySectionEnd(starts, expected[1], page.size()), static_cast<Pos>(page.size()));
    EXPECT_EQ(CategorySectionEnd({}, 5, page.size()), static_cast<Pos>(page.size()));
}

// Half a megabyte of the marker that ends a bold name and nothing else: every marker after the
// first finds the "<" of the marker before it as its bold tag, so each is a category named by the
// end of that marker, with no link address and so no key.
TEST(ListingsOverview, PagesOfMarkersAloneGiveCategoriesWithoutKeysOrRows) {
    const struct {
        const char* what;
        std::string marker;
        std::string name;
    } cases[] = {
        {"markers", "</b></a> (", "> ("},
        {"marker lines", "</b></a> (\n", "> (\n"},
    };
    for (const auto& c : cases) {
        // Whole markers only: 524,288 bytes hold 52,428 markers of ten characters, or 47,662 of
        // eleven.
        const std::size_t repeats = (512u << 10) / c.marker.size();
        std::string page;
        for (std::size_t i = 0; i < repeats; ++i) {
            page += c.marker;
        }
        const ListingsOverview overview = BuildListingsOverview(page);
        // One fewer than the markers, since the very first has no "<" before it to begin a name.
        ASSERT_EQ(overview.names.size(), repeats - 1) << c.what;
        // The nearest "<" before a marker is the one of the closing link tag in the marker before
        // it. Three characters are passed over, as many as a bold tag has, and what is left up to
        // the next marker is the name: "> (", with the line break in the second case.
        EXPECT_EQ(overview.names.front(), c.name) << c.what;
        EXPECT_EQ(overview.names.back(), c.name) << c.what;
        EXPECT_EQ(std::count(overview.keys.begin(), overview.keys.end(), ""),
                  static_cast<std::ptrdiff_t>(repeats - 1))
            << c.what;
        // The last marker begins at (repeats - 1) times the marker size. Its link start is the "<"
        // before the supposed bold tag, which is the first character of the marker before, one
        // marker size earlier.
        EXPECT_EQ(overview.linkStarts.back(), static_cast<Pos>((repeats - 2) * c.marker.size()))
            << c.what;
        const AuctionCount count = CountAuctions(page, overview.keys, kUsaHost, ".usa.localhost");
        EXPECT_TRUE(count.rows.empty()) << c.what;
        EXPECT_EQ(count.total, 0) << c.what;
    }
}

// The share of a row is its count over the total of all stored rows, so the rows a section takes
// in also decide every percentage. In the case with the stray link, 30 + 10 + 50 make 90 and Art
// gets 33.33%; had the 99 after the "more" link been read, the total would be 189 and each share
// would be wrong.
TEST(CountAuctions, ScansSectionsCountsAndShares) {
    struct Case {
        const char* what;
        std::string page;
        std::vector<RowText> rows; // page order
        double total;
    };
    const Case cases[] = {
        {"empty page", "", {}, 0},
        {"a page without categories",
         Sub(kUsaHost, "/Books", "Books", "5") + Sub(kUsaHost, "/Music", "Music", "6"),
         {},
         0},
        {"count grouped and added whole",
         Top(kUsaHost, "/Books", "Books", "1234") + More(kUsaHost),
         {{"Books", "1,234", "100.00%"}},
         1234},
        {"category and two subcategories",
         Top(kUsaHost, "/Art", "Art", "100") + Sub(kUsaHost, "/Art/Oil", "Oil", "60") +
             Sub(kUsaHost, "/Art/Ink", "Ink", "40") + More(kUsaHost),
         {{"Art", "100", "50.00%"}, {"Oil", "60", "30.00%"}, {"Ink", "40", "20.00%"}},
         200},
        {"total 0",
         Top(kUsaHost, "/Art", "Art", "0") + Sub(kUsaHost, "/Art/Oil", "Oil", "0") + More(kUsaHost),
         {{"Art", "0", "0.00%"}, {"Oil", "0", "0.00%"}},
         0},
        {"names cleaned",
         Top(kUsaHost, "/Toys", "Toys &amp; Hobbies", "3") +
             Sub(kUsaHost, "/Toys/Rc", "R&amp;C <wbr>Cars</wbr>", "1") + More(kUsaHost),
         {{"Toys & Hobbies", "3", "75.00%"}, {"R&C Cars", "1", "25.00%"}},
         4},
        {"whole number at the start of the count",
         Top(kUsaHost, "/Art", "Art", "7+") + More(kUsaHost),
         {{"Art", "7+", "100.00%"}},
         7},
        {"sections of two keys, each ended by its first foreign link",
         Top(kUsaHost, "/Art", "Art", "30") + Sub(kUsaHost, "/Art/Oil", "Oil", "10") +
             More(kUsaHost) + Sub(kUsaHost, "/Stray", "Stray", "99") +
             Top(kUsaHost, "/Music", "Music", "50") + More(kUsaHost),
         {{"Art", "30", "33.33%"}, {"Oil", "10", "11.11%"}, {"Music", "50", "55.56%"}},
         90},
        {"the last section runs to the end of the page",
         Top(kUsaHost, "/Art", "Art", "3") + Sub(kUsaHost, "/Art/Oil", "Oil", "1"),
         {{"Art", "3", "75.00%"}, {"Oil", "1", "25.00%"}},
         4},
        {"a section ends where the next top-level category begins",
         Top(kUsaHost, "/Art", "Art", "30") + Sub(kUsaHost, "/Art/Oil", "Oil", "10") +
             Top(kUsaHost, "/Music", "Music", "50") + Sub(kUsaHost, "/Music/Jazz", "Jazz", "10"),
         {{"Art", "30", "30.00%"},
          {"Oil", "10", "10.00%"},
          {"Music", "50", "50.00%"},
          {"Jazz", "10", "10.00%"}},
         100},
        {"a category that comes again is counted once",
         Top(kUsaHost, "/Art", "Art", "30") + More(kUsaHost) +
             Top(kUsaHost, "/Music", "Music", "10") + More(kUsaHost) +
             Top(kUsaHost, "/Art", "Art", "30") + More(kUsaHost),
         {{"Art", "30", "75.00%"}, {"Music", "10", "25.00%"}},
         40},
    };
    for (const Case& c : cases) {
        const AuctionCount count = CountUsa(c.page);
        EXPECT_EQ(Texts(count.rows), c.rows) << c.what;
        EXPECT_DOUBLE_EQ(count.total, c.total) << c.what;
    }
}

TEST(CountAuctions, AnIncompleteRowEndsItsSectionAndIsNotStored) {
    // Each page is cut short inside its last row.
    const std::string head = Top(kUsaHost, "/Music", "Music", "30") + More(kUsaHost) +
                             Top(kUsaHost, "/Art", "Art", "10");
    const std::string link = "<a href=\"http://" + std::string(kUsaHost) + "/Art/X/ListingItemList";
    // Each tail lacks one of the delimiters a row needs, in the order they are looked for, and has
    // those before it. A row is stored once all of them have been found, so no half-read name or
    // count reaches the list or the total.
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        {"no \">\" after the link tag", link + "\" Cut"},
        {"no \"</a>\"", link + "\">Cut (4)"},
        {"no \"> (\"", link + "\">Cut</a>4"},
        {"no \")\"", link + "\">Cut</a> (4"},
    };
    for (const auto& c : cases) {
        const AuctionCount count = CountUsa(head + c.tail);
        EXPECT_EQ(Texts(count.rows),
                  (std::vector<RowText>{{"Music", "30", "75.00%"}, {"Art", "10", "25.00%"}}))
            << c.what;
        EXPECT_DOUBLE_EQ(count.total, 40) << c.what;
    }
}

// One bold category link 2,000 times over, with no link that ends its section: 2,000 keys that
// each found the whole page, four million rows, before sections stopped at the next category.
TEST(CountAuctions, ARepeatedCategoryLinkIsCountedOnce) {
    std::string page;
    for (int i = 0; i < 2000; ++i) {
        page += Top(kUsaHost, "/Books", "Books", "12");
    }
    const ListingsOverview overview = BuildListingsOverview(page);
    // The overview keeps repeats, and leaves it to the count to drop them. All 2,000 keys are the
    // same text and so locate the same first place in the page, which gives one row of 12 and not
    // a total of 24,000.
    ASSERT_EQ(overview.keys.size(), 2000u);
    const AuctionCount count = CountAuctions(page, overview.keys, kUsaHost, ".usa.localhost");
    EXPECT_EQ(Texts(count.rows), (std::vector<RowText>{{"Books", "12", "100.00%"}}));
    EXPECT_DOUBLE_EQ(count.total, 12);
}

// Without a link that ends it, a section stops where the next top-level category's link begins;
// the rows after it belong to that category.
TEST(CountAuctions, EachRowCarriesTheKeyOfItsOwnSection) {
    const std::string page =
        Top(kUsaHost, "/Art", "Art", "30") + Sub(kUsaHost, "/Art/Oil", "Oil", "10") +
        Top(kUsaHost, "/Music", "Music", "50") + Sub(kUsaHost, "/Music/Jazz", "Jazz", "10");
    const AuctionCount count = CountUsa(page);
    std::vector<std::string> keys;
    for (const AuctionRow& row : count.rows) {
        // The key is held through a pointer. A missing one becomes a text that matches no key, so
        // the test fails with a readable list instead of reading through null.
        keys.push_back(row.record.categoryKey ? *row.record.categoryKey : "(none)");
    }
    const std::string art = Key(kUsaHost, "/Art");
    const std::string music = Key(kUsaHost, "/Music");
    EXPECT_EQ(keys, (std::vector<std::string>{art, art, music, music}));
    // The rows of one section share one copy of its key.
    ASSERT_EQ(count.rows.size(), 4u);
    // This compares the pointers, not the texts: two equal copies of the key would fail here.
    EXPECT_EQ(count.rows[0].record.categoryKey, count.rows[1].record.categoryKey);
}

// Text that one section has read is not read again for another key. In the first case Oil's key
// lies inside Art's section; with a section of its own Oil would be counted twice and the total
// would be 225 in place of 165. In the last case no key names Music, so its 5 is missing from the
// total of 160.
TEST(CountAuctions, EveryPartOfThePageIsReadForOneSectionOnly) {
    const std::string page = Top(kUsaHost, "/Art", "Art", "100") +
                             Sub(kUsaHost, "/Art/Oil", "Oil", "60") + More(kUsaHost) +
                             Top(kUsaHost, "/Music", "Music", "5") + More(kUsaHost);
    const struct {
        const char* what;
        std::vector<std::string> keys;
        std::vector<RowText> rows;
    } cases[] = {
        // The second key first occurs inside the section of the first.
        {"a key inside an earlier section",
         {Key(kUsaHost, "/Art"), Key(kUsaHost, "/Art/Oil"), Key(kUsaHost, "/Music")},
         {{"Art", "100", "60.61%"}, {"Oil", "60", "36.36%"}, {"Music", "5", "3.03%"}}},
        // Sections are read in page order whatever the order of the keys; rows come in key order.
        {"keys out of page order",
         {Key(kUsaHost, "/Music"), Key(kUsaHost, "/Art/Oil"), Key(kUsaHost, "/Art")},
         {{"Music", "5", "3.03%"}, {"Art", "100", "60.61%"}, {"Oil", "60", "36.36%"}}},
        // A shorter key begins at the same place as a longer one: one section.
        {"two keys at one place",
         {Key(kUsaHost, "/Art"), "http://" + std::string(kUsaHost) + "/Art"},
         {{"Art", "100", "62.50%"}, {"Oil", "60", "37.50%"}}},
    };
    for (const auto& c : cases) {
        const AuctionCount count = CountAuctions(page, c.keys, kUsaHost, ".usa.localhost");
        EXPECT_EQ(Texts(count.rows), c.rows) << c.what;
        // The index is the row's place in the returned order, not its place on the page: with
        // Music's key first, Music has index 0 although it stands last in the page.
        for (std::size_t i = 0; i < count.rows.size(); ++i) {
            EXPECT_EQ(count.rows[i].record.rowIndex, static_cast<long>(i)) << c.what;
        }
    }
}

// Counts of twenty digits: the whole number stops at the largest one rather than wrapping round.
TEST(CountAuctions, HugeCountsStopAtTheLargestWholeNumber) {
    // These inputs lie on both sides of the limit: far above it, exactly on it, and one above it.
    // The fourth stops at a space after eighteen digits, which shows that reading ends at the
    // first character that is no digit, with no attempt to join what follows.
    EXPECT_EQ(LeadingWholeNumber("99999999999999999999"), LLONG_MAX);
    EXPECT_EQ(LeadingWholeNumber("9223372036854775807"), LLONG_MAX);
    EXPECT_EQ(LeadingWholeNumber("9223372036854775808"), LLONG_MAX);
    EXPECT_EQ(LeadingWholeNumber("922337203685477580 7"), 922337203685477580LL);
    const std::string page = Top(kUsaHost, "/Art", "Art", "99999999999999999999") +
                             Sub(kUsaHost, "/Art/Oil", "Oil", "1") + More(kUsaHost);
    const AuctionCount count = CountUsa(page);
    // Only the number used for adding is limited. The shown text keeps all twenty digits of the
    // page and has them grouped as text.
    EXPECT_EQ(Texts(count.rows),
              (std::vector<RowText>{{"Art", "99,999,999,999,999,999,999", "100.00%"},
                                    {"Oil", "1", "0.00%"}}));
    // As a double, the largest whole number is rounded to 2 to the power 63, where neighbouring
    // values are 2,048 apart. Adding Oil's 1 changes nothing on either side of the comparison, and
    // its share comes out as 0.00%.
    EXPECT_DOUBLE_EQ(count.total, static_cast<double>(LLONG_MAX) + 1);
}

// A count has no sign, in the total or in the column the sort compares; a "," before the digits
// is passed over in the column only.
TEST(CountAuctions, ACountWithASignCountsNothing) {
    const std::string page = Top(kUsaHost, "/Art", "Art", "-5") +
                             Sub(kUsaHost, "/Art/Oil", "Oil", "+1,000") +
                             Sub(kUsaHost, "/Art/Ink", "Ink", ",5") + More(kUsaHost);
    const AuctionCount count = CountUsa(page);
    ASSERT_EQ(count.rows.size(), 3u);
    // The total reads digits from the first character on, so "-5", "+1,000" and ",5" each add 0,
    // although the column gives the last one the value 5.
    EXPECT_EQ(count.total, 0);
    EXPECT_EQ(count.counts, (std::vector<long long>{0, 0, 5}));
    EXPECT_EQ(LeadingWholeNumber("-5"), 0);
    EXPECT_EQ(LeadingWholeNumber("+5"), 0);

    // The column's sort reads the shown texts the same way.
    std::vector<AuctionRow> rows = count.rows;
    SortAuctionRows(rows, 1, 0);
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r.name);
    }
    // Art and Oil both compare as 0 and keep their page order behind Ink.
    EXPECT_EQ(names, (std::vector<std::string>{"Ink", "Art", "Oil"}));
}

// A key that finds no place in the page is passed over without ending the count, so the key after
// it still gets its section.
TEST(CountAuctions, KeysThatLocateNothingYieldNoRows) {
    const std::string page = Top(kUsaHost, "/Art", "Art", "10") + More(kUsaHost);
    const std::vector<std::string> keys = {Key(kUsaHost, "/Gone"), "", Key(kUsaHost, "/Art")};
    const AuctionCount count = CountAuctions(page, keys, kUsaHost, ".usa.localhost");
    ASSERT_EQ(count.rows.size(), 1u);
    EXPECT_EQ(count.rows[0].name, "Art");
    EXPECT_EQ(*count.rows[0].record.categoryKey, Key(kUsaHost, "/Art"));
    // Rows are numbered, not keys: this row comes from the third key and still has index 0.
    EXPECT_EQ(count.rows[0].record.rowIndex, 0);
    EXPECT_EQ(count.rows[0].record.address,
              "http://" + std::string(kUsaHost) + "/Art/ListingItemList");
    // A host that is not on the page finds no section either.
    EXPECT_TRUE(CountAuctions(page, keys, kUkHost, ".uk.localhost").rows.empty());
}

TEST(SortAuctionRows, OrdersByCountLargestFirstAndKeepsTies) {
    auto row = [](const char* name, const char* count) {
        AuctionRow r;
        r.name = name;
        r.count = count;
        return r;
    };
    std::vector<AuctionRow> rows = {row("a", "950"), row("b", "1,200"), row("c", "950"),
                                    row("d", "7"), row("e", "12,000")};
    // Column 1 is the count and direction 0 puts the largest first. The texts are compared as
    // numbers without their commas; as plain text "950" would come before "12,000".
    SortAuctionRows(rows, 1, 0);
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"e", "b", "a", "c", "d"}));

    // Rising order is a stable sort of its own and not the falling one reversed. Reversing e, b,
    // a, c, d would put c before a, while here the two rows of 950 keep the order they had.
    SortAuctionRows(rows, 1, 1);
    names.clear();
    for (const auto& r : rows) {
        names.push_back(r.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"d", "a", "c", "b", "e"}));

    // For the name column direction 0 means rising, the opposite of what it means for counts.
    SortAuctionRows(rows, 0, 0);
    EXPECT_EQ(rows.front().name, "a");
    EXPECT_EQ(rows.back().name, "e");
}

// A count text the page gives with "," already in it adds its leading digits to the total but
// shows and sorts by all its digits; the count's own numbers must sort as the texts do.
TEST(SortAuctionCount, SortsAsTheCountTextsDo) {
    // "1,200" is the row where the two readings part: its leading digits add 1 to the total, while
    // the column value is 1200. "12a" gives 12 both ways.
    const std::string page = Top(kUsaHost, "/Art", "Art", "950") +
                             Sub(kUsaHost, "/Art/Prints", "Prints", "1,200") +
                             Sub(kUsaHost, "/Art/Oils", "Oils", "950") +
                             Sub(kUsaHost, "/Art/Inks", "Inks", "12a") + More(kUsaHost);
    AuctionCount count = CountUsa(page);
    ASSERT_EQ(count.rows.size(), 4u);
    EXPECT_EQ(count.total, 950 + 1 + 950 + 12);
    EXPECT_EQ(count.counts, (std::vector<long long>{950, 1200, 950, 12}));
    EXPECT_EQ(count.rows[1].percentage, "62.73%"); // 1200 of 1913

    // The copy is taken before either sort, so both begin from the same order and their ties can
    // be compared.
    std::vector<AuctionRow> byText = count.rows;
    SortAuctionRows(byText, 1, 0);
    // The numbers in count.counts run parallel to the rows, so sorting has to move both together;
    // a row moved without its number would leave the next sort comparing the wrong values.
    SortAuctionCount(count, 0);
    std::vector<std::string> names;
    for (const AuctionRow& row : count.rows) {
        names.push_back(row.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Prints", "Art", "Oils", "Inks"}));
    EXPECT_EQ(count.counts, (std::vector<long long>{1200, 950, 950, 12}));
    EXPECT_EQ(Texts(count.rows), Texts(byText));
}

// A count of tens of thousands of rows is made in parts at once: every row must still be its own
// category's, in its place, in either order.
TEST(CountAuctions, ALargeCountGivesEveryRowInItsPlace) {
    constexpr int kCategories = 40000; // four parts on a machine of four threads or more
    // 7919 and 5000 have no common factor, so any 5,000 consecutive categories take every value
    // from 0 to 4999 once. Each value thus comes eight times, 5,000 rows apart: categories 1 and
    // 5001 both have 2919. Equal counts that far apart land in different parts when the work is
    // divided, which puts the order of ties to the test.
    const auto countOf = [](int i) { return (i * 7919) % 5000; }; // many ties, far apart
    std::string page;
    for (int i = 0; i < kCategories; ++i) {
        const std::string n = std::to_string(i);
        page += Top(kUsaHost, "/c" + n, "C" + n + " &amp; co", std::to_string(countOf(i))) +
                More(kUsaHost);
    }
    const ListingsOverview overview = BuildListingsOverview(page);
    ASSERT_EQ(overview.keys.size(), static_cast<std::size_t>(kCategories));
    // Works out from rowIndex alone what the row must contain. As the index moves with its row,
    // the same check serves for key order and for the sorted order.
    const auto expectRowOf = [&](const AuctionRow& row) {
        const std::string n = std::to_string(row.record.rowIndex);
        EXPECT_EQ(row.name, "C" + n + " & co");
        EXPECT_EQ(row.count, GroupedThousands(std::to_string(countOf(row.record.rowIndex))));
        EXPECT_EQ(row.record.address,
                  "http://" + std::string(kUsaHost) + "/c" + n + "/ListingItemList");
        // Leaves this lambda, not the whole test, when the key is null, which keeps the next line
        // from reading through it.
        ASSERT_NE(row.record.categoryKey, nullptr);
        EXPECT_EQ(*row.record.categoryKey, overview.keys[row.record.rowIndex]);
    };

    // This overload takes the link starts already found for the page. Every category has exactly
    // one row here, so key i, row i and category i are the same thing in key order.
    const AuctionCount inKeyOrder = CountAuctions(page, overview.keys, overview.linkStarts,
                                                  kUsaHost, ".usa.localhost", AuctionOrder::Key);
    ASSERT_EQ(inKeyOrder.rows.size(), static_cast<std::size_t>(kCategories));
    for (int i = 0; i < kCategories; ++i) {
        const AuctionRow& row = inKeyOrder.rows[i];
        ASSERT_EQ(row.record.rowIndex, i);
        expectRowOf(row);
        EXPECT_EQ(row.percentage, PercentageText(countOf(i), inKeyOrder.total));
        EXPECT_EQ(inKeyOrder.counts[i], countOf(i));
    }

    const AuctionCount byCount = CountAuctions(page, overview.keys, overview.linkStarts, kUsaHost,
                                               ".usa.localhost", AuctionOrder::LargestCountFirst);
    ASSERT_EQ(byCount.rows.size(), static_cast<std::size_t>(kCategories));
    for (int i = 0; i < kCategories; ++i) {
        const AuctionRow& row = byCount.rows[i];
        expectRowOf(row);
        EXPECT_EQ(byCount.counts[i], countOf(row.record.rowIndex));
        if (i > 0) {
            const AuctionRow& above = byCount.rows[i - 1];
            // Comparing strictly, first by count and then by index, also rules out a row that
            // appears twice: two neighbours with the same index would fail.
            const long long a = countOf(above.record.rowIndex);
            const long long b = countOf(row.record.rowIndex);
            // Largest first; equal counts in key order.
            ASSERT_TRUE(a > b || (a == b && above.record.rowIndex < row.record.rowIndex)) << i;
        }
    }
}

// The expected text comes from printf itself, so the cases are chosen for where a separate
// conversion could differ. 1 of 800 is 0.125%, halfway between two results; -1 of a billion rounds
// to zero but keeps its sign as "-0.00%"; the largest whole number over 1 gives a share of
// twenty-one digits before the point.
TEST(PercentageText, WritesTwoDecimalsAsPrintfRoundsThem) {
    const struct {
        long long count;
        double total;
    } cases[] = {{1, 8},        {1, 3},     {2, 3},         {1, 800},
                 {1, 1600},     {5, 11593}, {0, 7},         {7, 7},
                 {1234, 10000}, {1, 1e9},   {LLONG_MAX, 1}, {3, 0},
                 {-1, 8},       {-1, 1e9},  {1, 1e300},     {45035996273704960, 1}};
    for (const auto& c : cases) {
        // Divides first and multiplies by 100 afterwards. In floating point another order can
        // differ in the last bit, which is enough to change a result that lies at a rounding
        // boundary. A total of 0 gives a share of 0 instead of a division by zero.
        const double share = c.total > 0 ? static_cast<double>(c.count) / c.total * 100.0 : 0.0;
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.2f%%", share);
        EXPECT_EQ(PercentageText(c.count, c.total), expected) << c.count << " / " << c.total;
    }
}

// Keeps the number of reports and the rows of the latest one. The tests read both fields without
// the lock, which relies on reading them after Wait() has returned.
class RecordingObserver : public AuctionsListObserver {
public:
    void AuctionRowsReady(const AuctionsListData& list) override {
        std::lock_guard lock(mutex_);
        ++calls;
        // Copies the texts during the call, so later changes to the list do not alter what was
        // reported.
        rows = Texts(*list.Rows());
    }
    std::mutex mutex_;
    int calls = 0;
    std::vector<RowText> rows;
};

TEST(AuctionsCounter, CountsBothSitesFromTheirIndexesAndReportsOnce) {
    HeadlessServices services(LocalSettings(), "http://www.vendor.localhost");
    LoadProtocol& protocol = services.Protocol();
    const LoadTicket load = protocol.BeginLoad(0);

    // The largest count stands last in the page, so key order and sorted order differ and the test
    // can tell which one reaches the list.
    const std::string usaPage = Top(kUsaHost, "/Art", "Art", "100") +
                                Sub(kUsaHost, "/Art/Oil", "Oil", "60") +
                                Sub(kUsaHost, "/Art/Ink", "Ink", "40") + More(kUsaHost) +
                                Top(kUsaHost, "/Cars", "Cars", "1800") + More(kUsaHost);
    const std::string ukPage = Top(kUkHost, "/Stamps", "Stamps", "5") + More(kUkHost);

    RecordingObserver usaObserver;
    RecordingObserver ukObserver;
    // Attached before the counters start, so that the one report each of them makes is not missed.
    services.AuctionsList(SiteId::USA).SetObserver(&usaObserver);
    services.AuctionsList(SiteId::UK).SetObserver(&ukObserver);
    // Rows of an earlier count are replaced.
    services.AuctionsList(SiteId::USA).SetRows({AuctionRow{"stale", "1", "1.00%", {}}});

    AuctionsCounter usa(services, SiteId::USA);
    // The ticket ties the counter to the load begun above; when it finishes, the load's counter
    // goes up by one. Both ticket and list are handed over before Start().
    usa.SetLoadTicket(load);
    usa.SetAuctionsList(services.AuctionsList(SiteId::USA));
    AuctionsCounter uk(services, SiteId::UK);
    uk.SetLoadTicket(load);
    uk.SetAuctionsList(services.AuctionsList(SiteId::UK));
    usa.Start();
    uk.Start();

    // The counters wait for the indexes; a refresh meanwhile is refused.
    EXPECT_FALSE(protocol.TryBeginRefresh());
    for (const auto& [site, page] :
         {std::pair{SiteId::USA, usaPage}, std::pair{SiteId::UK, ukPage}}) {
        ListingsIndex& index = services.ListingsIndexOf(site);
        // Fill() has to come before Set(): setting the event releases the waiting counter, which
        // then reads the page and its overview from the index.
        index.Fill(page, BuildListingsOverview(page));
        index.Set();
    }
    usa.Wait();
    uk.Wait();

    EXPECT_EQ(usaObserver.calls, 1);
    EXPECT_EQ(usaObserver.rows, (std::vector<RowText>{{"Cars", "1,800", "90.00%"},
                                                      {"Art", "100", "5.00%"},
                                                      {"Oil", "60", "3.00%"},
                                                      {"Ink", "40", "2.00%"}}));
    EXPECT_EQ(ukObserver.calls, 1);
    EXPECT_EQ(ukObserver.rows, (std::vector<RowText>{{"Stamps", "5", "100.00%"}}));
    const std::vector<AuctionRow> rows = *services.AuctionsList(SiteId::USA).Rows();
    EXPECT_EQ(rows[0].record.rowIndex, 3); // inserted last, sorted first
    EXPECT_EQ(services.AuctionsList(SiteId::USA).sortColumn(), 1);
    EXPECT_EQ(services.AuctionsList(SiteId::USA).sortDirection(), 0);
    EXPECT_EQ(protocol.TotalText(SiteId::USA), "2,000");
    EXPECT_EQ(protocol.TotalText(SiteId::UK), "5");
    // One for each of the two counters that hold the ticket.
    EXPECT_EQ(protocol.LoadCounter(), 2);

    // A second count of the same page text gives the same rows.
    AuctionsCounter again(services, SiteId::USA);
    again.SetAuctionsList(services.AuctionsList(SiteId::USA));
    again.Start();
    again.Wait();
    EXPECT_EQ(usaObserver.calls, 2);
    EXPECT_EQ(Texts(*services.AuctionsList(SiteId::USA).Rows()), usaObserver.rows);
    // The lists hold plain pointers. The observers were declared after the services and are
    // destroyed before them, so they are detached while both still exist.
    services.AuctionsList(SiteId::USA).SetObserver(nullptr);
    services.AuctionsList(SiteId::UK).SetObserver(nullptr);
}

// Two counts of twenty digits add up past the largest whole number: the total field shows the
// largest one, not what the conversion of a larger floating-point total would make of it.
TEST(AuctionsCounter, ATotalPastTheLargestWholeNumberShowsTheLargest) {
    HeadlessServices services(LocalSettings(), "http://www.vendor.localhost");
    // Each count is already limited to the largest whole number when read. Added as doubles they
    // make about 1.8e19, twice what a long long can hold, so the limit has to be applied once more
    // when the total is turned into text.
    const std::string page = Top(kUsaHost, "/Art", "Art", "99999999999999999999") +
                             Sub(kUsaHost, "/Art/Oil", "Oil", "99999999999999999999") +
                             More(kUsaHost);
    ListingsIndex& index = services.ListingsIndexOf(SiteId::USA);
    index.Fill(page, BuildListingsOverview(page));
    index.Set();
    AuctionsCounter usa(services, SiteId::USA);
    usa.SetAuctionsList(services.AuctionsList(SiteId::USA));
    usa.Start();
    usa.Wait();
    EXPECT_EQ(services.Protocol().TotalText(SiteId::USA), "9,223,372,036,854,775,807");
    EXPECT_EQ(services.AuctionsList(SiteId::USA).RowCount(), 2u);
}

TEST(ListingsPageLoad, BuildsBothIndexesOverLoopbackAndCountsTwoTasks) {
    const std::string usaPage = Top(kUsaHost, "/Art", "Art", "10") + More(kUsaHost);
    test::RawHttpServer server([&](const std::string& request) {
        // The space after the path makes this match the exact path and not a longer one that
        // begins the same way.
        if (request.rfind("GET /usa ", 0) == 0) {
            return test::RawReply{test::HttpResponse("<html>\r\n" + usaPage + "\r\n</html>\r\n")};
        }
        return test::RawReply{test::HttpResponse("missing", "404 Not Found")};
    });
    Settings settings = LocalSettings();
    // Only the address of the page changes. The links inside the page still name the listings
    // host, so the expected key is built from that host and not from the server's address.
    settings.usa.listingsUrl = server.Url("/usa");
    // The UK host does not answer: its index stays empty, yet its event is set and it counts.
    settings.uk.listingsUrl = "http://127.0.0.1:" + std::to_string(test::ClosedPort());
    HeadlessServices services(settings, "http://www.vendor.localhost");
    const LoadTicket load = services.Protocol().BeginLoad(0);
    services.StartListingsPages(load);

    services.ListingsIndexOf(SiteId::USA).Wait();
    services.ListingsIndexOf(SiteId::UK).Wait();
    const ListingsIndex& usa = services.ListingsIndexOf(SiteId::USA);
    // The line breaks sent with the page are gone from the stored text, and nothing else has
    // changed. Positions in the index refer to this shortened text.
    EXPECT_EQ(usa.pageText(), "<html>" + usaPage + "</html>");
    EXPECT_EQ(usa.categoryNames(), (std::vector<std::string>{"Art"}));
    EXPECT_EQ(usa.categoryKeys(), (std::vector<std::string>{Key(kUsaHost, "/Art")}));
    EXPECT_TRUE(services.ListingsIndexOf(SiteId::UK).pageText().empty());
    EXPECT_TRUE(services.ListingsIndexOf(SiteId::UK).categoryNames().empty());

    // Counted after the event: wait for both counts through the load's remaining five tasks.
    for (int i = 0; i < 5; ++i) {
        services.LoaderFinished(load);
    }
    services.WaitForLoadComplete();
    // Two for the pages, of which one failed, and five from the loop. Had the failed page not been
    // counted, the load would not have reached its end.
    EXPECT_EQ(services.Protocol().LoadCounter(), 7);
    EXPECT_FALSE(services.Protocol().Busy());
}

// Readers take the contents without a lock of their own once the event is set, which works because
// nothing changes after that.
TEST(ListingsIndex, IsWrittenOnceAndItsEventStaysSet) {
    ListingsIndex index;
    EXPECT_FALSE(index.IsSet());
    // A wait with a time limit reports by its result whether the event was set, so false here
    // means the time ran out.
    EXPECT_FALSE(index.Wait(std::chrono::milliseconds(1)));
    index.Fill("first", {{"A"}, {"k"}});
    index.Set();
    // Comes after Set() and is ignored as a whole: text and names both stay those of the first
    // call.
    index.Fill("second", {});
    EXPECT_TRUE(index.IsSet());
    EXPECT_TRUE(index.Wait(std::chrono::milliseconds(0)));
    index.Wait();
    EXPECT_EQ(index.pageText(), "first");
    EXPECT_EQ(index.categoryNames(), (std::vector<std::string>{"A"}));
}

} // namespace
} // namespace bidmoor
