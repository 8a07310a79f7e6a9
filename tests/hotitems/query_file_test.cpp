/*
 * Compares query-file bytes built by hand with what WriteQueryFileBytes and ReadQueryFileBytes do,
 * then tests saving and loading on real files. Small helpers turn hex text into bytes, and the
 * constants made from them grow from single integers to whole files, so a test can swap one piece
 * and leave the rest valid. Two parameterised suites feed the reader variants it must accept and
 * damaged input it must refuse. The constants are initialised from top to bottom, so a new one
 * must stand below those it uses.
 */
#include "hotitems/query_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// Bytes written as hex pairs separated by blanks.
std::string Hex(std::string_view hex) {
    // Blanks are skipped one at a time and digits taken two at a time, so "03 80" gives the bytes
    // 0x03 and 0x80. Text such as "zz" makes std::stoi throw, and in one of the constants below
    // that would end the program before main.
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size() + 1;) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// The count is of repeats, not of bytes: Times(12, kNotSet) is 48 bytes.
std::string Times(int n, const std::string& bytes) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += bytes;
    }
    return out;
}

// An object whose class has not come up yet opens with FF FF, a two-byte schema number, a two-byte
// name length and the class name, low bytes first. Here that is schema 2 and 0x0B for the 11
// letters, 17 bytes in all.
const std::string kSettingsClass = Hex("FF FF 02 00 0B 00") + "CMySettings";
// Classes and objects are numbered together from 1: the settings class is item 1, the settings
// object 2, this class 3 and the first category 4. The reference tags in the cases below rest on
// these numbers.
const std::string kCategoryClass = Hex("FF FF 04 00 13 00") + "CCategoryNameObject";
const std::string kZero = Hex("00 00 00 00");
const std::string kOne = Hex("01 00 00 00");
// As a signed integer this is -1, the mark of a limit that is not set. Zero cannot serve, because
// it is a limit in its own right.
const std::string kNotSet = Hex("FF FF FF FF");

// Everything after the keywords of a query with no criterion, ascending, no sort flag, page
// depth 3 and no typo hunter.
const std::string kPlainTail =
    Times(9, kZero) + Times(12, kNotSet) + kOne + Times(4, kZero) + Hex("03 00 00 00") + kZero;

// A USA query with no keywords and no category.
const std::string kPlainFile =
    kSettingsClass + kZero + Times(3, kZero) + kOne + Hex("00") + kPlainTail;

// This must stay the record form of kPlainFile: tests compare the two directly, so a change to one
// needs the same change to the other. Ascending is not set here because a new record already has
// it on.
QueryFileRecord PlainQuery() {
    QueryFileRecord settings;
    settings.SetSite(QueryFileRecord::kSiteUSA);
    settings.SetPageDepth(3);
    return settings;
}

// The record form of kBooksAndMusicFile, and bound to it in the same way.
QueryFileRecord BooksAndMusic() {
    QueryFileRecord settings = PlainQuery();
    settings.SetCategories({"Books", "Music"});
    return settings;
}

// The first category introduces its class in full, the second names it by number: 03 80 is 0x8003,
// the high bit marking a class reference and 3 being the item number. The length bytes stand in
// literals of their own because in "\x05Books" the B would be read as one more hex digit.
const std::string kBooksAndMusicFile = kSettingsClass + Hex("02 00 00 00") + Times(3, kZero) +
                                       kOne + Hex("00") + kPlainTail + kCategoryClass + "\x05" +
                                       "Books" + Hex("03 80") + "\x05" + "Music";

TEST(QueryFileBytes, PlainQueryWritesEveryFieldInFileOrder) {
    EXPECT_EQ(WriteQueryFileBytes(PlainQuery()), kPlainFile);
    // 17 bytes of class, 20 for the category count and the four integers after it, 1 for the empty
    // keywords and 112 for the 28 integers of the tail. The offsets 17 and 37 used in other tests
    // rest on this layout.
    EXPECT_EQ(kPlainFile.size(), 150U);
}

TEST(QueryFileBytes, CategoriesFollowAsObjectsOfTheThirdItem) {
    QueryFileRecord one = PlainQuery();
    one.SetCategories({"Books"});
    const std::string bytes = WriteQueryFileBytes(one);
    const std::string end = kCategoryClass + "\x05" + "Books";
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    // Offset 17 is just past the settings class, where the category count stands.
    EXPECT_EQ(bytes.substr(17, 4), kOne);

    EXPECT_EQ(WriteQueryFileBytes(BooksAndMusic()), kBooksAndMusicFile);
}

// Bids, price and days each use another form of limit, so a flag or value written to the wrong
// place shows. A group has three flags (greater, less, range); after the flags of the three groups
// come four values for each (greater, less, from, to).
TEST(QueryFileBytes, EveryFieldInItsPlace) {
    QueryFileRecord settings;
    settings.SetSite(QueryFileRecord::kSiteUK);
    // The blanks and the tab at the ends are dropped, which leaves nine characters and the length
    // byte 09 below.
    settings.SetKeywords("  red shoes \t");
    settings.SetBidsGreater(5);
    settings.SetPriceRange(10, 20);
    settings.SetDaysLess(3);
    settings.SetAscending(false);
    settings.SetSortByPrice(true);
    settings.SetPageDepth(2);
    settings.SetTypoHunter(true);
    const std::string expected =
        kSettingsClass + kZero + kOne + kOne + kOne + kZero + "\x09" + "red shoes" +
        // chosen: bids greater; price range; days less
        kOne + kZero + kZero + kZero + kZero + kOne + kZero + kOne + kZero +
        // bids 5 -1 -1 -1, price -1 -1 10 20, days -1 3 -1 -1
        Hex("05 00 00 00") + Times(3, kNotSet) + kNotSet + kNotSet + Hex("0A 00 00 00") +
        Hex("14 00 00 00") + kNotSet + Hex("03 00 00 00") + kNotSet + kNotSet +
        // not ascending, sort by price, page depth 2, typo hunter
        kZero + kOne + kZero + kZero + kZero + Hex("02 00 00 00") + kOne;
    EXPECT_EQ(WriteQueryFileBytes(settings), expected);
}

// One byte holds lengths up to 254. From 255 the prefix is FF and two bytes, and from 0xFFFE it is
// FF FF FF and four bytes: 70000 is 0x11170, written 70 11 01 00. 0xFFFE itself needs the long
// form, because in the middle form it would read FF FE FF, the mark of wide text.
TEST(QueryFileBytes, KeywordLengthsTakeTheirThreeForms) {
    struct Case {
        std::size_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {0, Hex("00")},
        {254, Hex("FE")},
        {255, Hex("FF FF 00")},
        {0xFFFD, Hex("FF FD FF")},
        {0xFFFE, Hex("FF FF FF FE FF 00 00")},
        {70000, Hex("FF FF FF 70 11 01 00")},
    };
    for (const Case& c : cases) {
        QueryFileRecord settings = PlainQuery();
        settings.SetKeywords(std::string(c.length, 'k'));
        const std::string bytes = WriteQueryFileBytes(settings);
        // The keyword prefix starts at offset 37, after 17 bytes of class and five integers of
        // four bytes.
        EXPECT_EQ(bytes.substr(37, c.prefix.size()), c.prefix) << c.length;
        // The plain file already counts one byte for its empty keywords, and the prefix under test
        // replaces it. For 255 characters that makes 150 - 1 + 3 + 255 = 407 bytes.
        EXPECT_EQ(bytes.size(), kPlainFile.size() - 1 + c.prefix.size() + c.length) << c.length;
        const auto read = ReadQueryFileBytes(bytes);
        ASSERT_TRUE(read) << c.length;
        EXPECT_EQ(read->keywords().size(), c.length);
    }
}

// Each record is compared twice, as a record and as bytes. A field forgotten in the record's
// comparison would slip past the first check but can still show in the second.
TEST(QueryFileBytes, RoundTripsByteForByte) {
    QueryFileRecord full;
    full.SetSite(QueryFileRecord::kSiteUK);
    // The literal is split after \xA3 because the 5 would otherwise be taken as part of the
    // escape.
    full.SetKeywords("vintage lamp, \xA3"
                     "5 shade");
    full.SetBidsRange(1, 9);
    full.SetPriceLess(50);
    full.SetDaysMore(2);
    full.SetSortByDateEnded(true);
    full.SetTypoHunter(true);
    full.SetPageDepth(7);
    std::vector<std::string> many;
    // Each name has at least one character more than the one before, so the names cross from
    // one-byte to three-byte length prefixes: number 243 has 12 + 243 = 255 characters.
    for (int i = 0; i < 300; ++i) {
        many.push_back("Category " + std::to_string(i) +
                       std::string(static_cast<std::size_t>(i), 'x'));
    }
    full.SetCategories(many);
    // The last record has had no setter called, so the default values must survive the trip as
    // well.
    for (const QueryFileRecord& settings :
         {PlainQuery(), BooksAndMusic(), full, QueryFileRecord{}}) {
        const std::string bytes = WriteQueryFileBytes(settings);
        const auto read = ReadQueryFileBytes(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, settings);
        EXPECT_EQ(WriteQueryFileBytes(*read), bytes);
    }
}

struct ReadCase {
    // This becomes part of the test's name, where GoogleTest accepts letters, digits and
    // underscores and needs it to be unique within the suite.
    const char* name;
    std::string bytes;
    std::string keywords;
    std::vector<std::string> categories;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class QueryFileAccepts : public ::testing::TestWithParam<ReadCase> {};

// The page depth lies behind the keywords in the file. A text whose length was misjudged would
// shift the tail, so the check for depth 3 also proves that the reader stopped at the right byte.
TEST_P(QueryFileAccepts, ReadsTheRecord) {
    const auto read = ReadQueryFileBytes(GetParam().bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->keywords(), GetParam().keywords);
    EXPECT_EQ(read->categories(), GetParam().categories);
    EXPECT_EQ(read->pageDepth(), 3);
    EXPECT_EQ(read->site(), QueryFileRecord::kSiteUSA);
}

// A plain query with other keyword bytes and category bytes.
std::string WithKeywords(const std::string& keywordBytes, const std::string& count = kZero,
                         const std::string& categories = "") {
    // The count and the category bytes are passed separately and need not agree, which the damaged
    // cases below make use of. The keyword bytes must bring their own length prefix.
    return kSettingsClass + count + Times(3, kZero) + kOne + keywordBytes + kPlainTail + categories;
}

// Units are written low byte first, without mark or length. A character beyond U+FFFF takes two
// units, so U+1F600 gives four bytes here and adds two to the length its case must state.
std::string Utf16(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Uses up item numbers 3 for the class and 4 for the category, so bytes appended to it can refer
// to either.
const std::string kBooks = kCategoryClass + "\x05" + "Books";

// Length prefixes may be longer than the text needs. Wide text opens with FF FE FF and counts
// UTF-16 units: a letter and a surrogate pair are three units but come out as "a?", one question
// mark per character that has no single byte, while the euro sign becomes 0x80. FF 7F announces a
// four-byte tag whose top bit marks a class, so 0x80000003 means the same as 0x8003. A class
// introduced again takes a new number, 5 after Books, hence the 05 80 before Toys. Bytes after the
// last category are ignored.
INSTANTIATE_TEST_SUITE_P(
    Files, QueryFileAccepts,
    ::testing::Values(
        ReadCase{"OtherSchemaNumbers",
                 Hex("FF FF 07 00 0B 00") + "CMySettings" + kOne + Times(3, kZero) + kOne +
                     Hex("00") + kPlainTail + Hex("FF FF 09 00 13 00") + "CCategoryNameObject" +
                     "\x05" + "Books",
                 "",
                 {"Books"}},
        ReadCase{"TwoByteLengthOfAShortText", WithKeywords(Hex("FF 03 00") + "red"), "red", {}},
        ReadCase{"FourByteLengthOfAShortText",
                 WithKeywords(Hex("FF FF FF 03 00 00 00") + "red"),
                 "red",
                 {}},
        ReadCase{"WideText",
                 WithKeywords(Hex("FF FE FF 05") + Utf16(u"\u00A3\u20AC\u4E2Dab")),
                 "\xA3\x80?ab",
                 {}},
        ReadCase{"WideSurrogatePairIsOneCharacter",
                 WithKeywords(Hex("FF FE FF 03") + Utf16(u"a\U0001F600")),
                 "a?",
                 {}},
        ReadCase{"WideTextWithTwoByteLength",
                 WithKeywords(Hex("FF FE FF FF 02 00") + Utf16(u"ok")),
                 "ok",
                 {}},
        ReadCase{
            "WideCategoryName",
            WithKeywords(Hex("00"), kOne, kCategoryClass + Hex("FF FE FF 04") + Utf16(u"Toys")),
            "",
            {"Toys"}},
        ReadCase{"BigTagForTheClassReference",
                 WithKeywords(Hex("00"), Hex("02 00 00 00"),
                              kBooks + Hex("FF 7F 03 00 00 80") + "\x05" + "Music"),
                 "",
                 {"Books", "Music"}},
        ReadCase{"ClassIntroducedAgain",
                 WithKeywords(Hex("00"), Hex("03 00 00 00"),
                              kBooks + kCategoryClass + "\x05" + "Music" + Hex("05 80") + "\x04" +
                                  "Toys"),
                 "",
                 {"Books", "Music", "Toys"}},
        ReadCase{"ReferenceToACategoryReadBefore",
                 WithKeywords(Hex("00"), Hex("02 00 00 00"), kBooks + Hex("04 00")),
                 "",
                 {"Books", "Books"}},
        ReadCase{"BigTagForAnObjectReference",
                 WithKeywords(Hex("00"), Hex("02 00 00 00"), kBooks + Hex("FF 7F 04 00 00 00")),
                 "",
                 {"Books", "Books"}},
        ReadCase{"NoCategories", kPlainFile, "", {}},
        ReadCase{"BytesAfterTheLastCategory", kBooksAndMusicFile + "junk", "", {"Books", "Music"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct DamagedCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class QueryFileRefuses : public ::testing::TestWithParam<DamagedCase> {};

// A damaged file yields no partial record, even where the fields before the damage could be read.
TEST_P(QueryFileRefuses, GivesNoRecord) {
    EXPECT_FALSE(ReadQueryFileBytes(GetParam().bytes));
}

std::string WithCategories(const std::string& count, const std::string& categories) {
    // With the keywords left empty and the rest taken from the plain file, the categories and
    // their count are the one part that varies.
    return WithKeywords(Hex("00"), count, categories);
}

// After kBooks item 1 is the settings class, 2 the settings, 3 the category class and 4 Books. So
// 04 80 calls an object a class, 01 00 calls a class an object, and item 9 does not exist. Where a
// class name is changed, its length field still agrees with it (0A for ten letters, 40 for 64), so
// the refusal is due to the name. The last case would turn one name of 0x100000 bytes and 31
// references of two bytes into 32 MiB of names.
INSTANTIATE_TEST_SUITE_P(
    Files, QueryFileRefuses,
    ::testing::Values(
        DamagedCase{"Empty", ""},
        DamagedCase{"OtherClassName", Hex("FF FF 02 00 0A 00") + "CMySetting" +
                                          kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"ClassNameCaseDiffers", Hex("FF FF 02 00 0B 00") + "cmysettings" +
                                                kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"ClassNameOf64Characters", Hex("FF FF 02 00 40 00") + std::string(64, 'C') +
                                                   kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"CategoryAsTheOuterObject",
                    kCategoryClass + kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"OuterObjectIsAReference", Hex("01 00") + kPlainFile.substr(2)},
        DamagedCase{"OuterObjectIsNone", Hex("00 00") + kPlainFile.substr(2)},
        DamagedCase{"OuterClassNotYetIntroduced",
                    Hex("01 80") + kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"OuterBigClassReference",
                    Hex("FF 7F 05 00 00 80") + kPlainFile.substr(kSettingsClass.size())},
        DamagedCase{"TwoBillionCategoriesInAFewBytes", WithCategories(Hex("00 94 35 77"), kBooks)},
        DamagedCase{"NegativeCount", WithCategories(kNotSet, kBooks)},
        DamagedCase{"MoreCategoriesThanPresent",
                    WithCategories(Hex("03 00 00 00"), kBooks + Hex("03 80 01") + "M")},
        DamagedCase{"KeywordLengthPastTheEnd", WithKeywords(Hex("FF FF FF FF FF FF 7F") + "red")},
        DamagedCase{"WideLengthPastTheEnd", WithKeywords(Hex("FF FE FF FF 00 40") + "ab")},
        DamagedCase{"CategoryNameLengthPastTheEnd",
                    WithCategories(kOne, kCategoryClass + Hex("FF 00 10") + "Books")},
        DamagedCase{"CategoryOfTheSettingsClass", WithCategories(kOne, kSettingsClass + "\x01x")},
        DamagedCase{"CategoryReferencesTheSettingsClass",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("01 80 01") + "x")},
        DamagedCase{"ClassReferenceOutOfRange",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("09 80 01") + "x")},
        DamagedCase{"ClassReferenceZero", WithCategories(kOne, Hex("00 80 01") + "x")},
        DamagedCase{"ClassReferenceToAnObject",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("04 80 01") + "x")},
        DamagedCase{"NoObjectForACategory", WithCategories(kOne, Hex("00 00"))},
        DamagedCase{"CategoryReferencesTheSettings",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("02 00"))},
        DamagedCase{"CategoryReferencesAClass",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("01 00"))},
        DamagedCase{"ObjectReferenceOutOfRange",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("09 00"))},
        DamagedCase{"BigObjectReferenceOutOfRange",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("FF 7F FF FF 00 00"))},
        DamagedCase{"UnknownCategoryClass",
                    WithCategories(kOne, Hex("FF FF 04 00 13 00") + "CCategoryNameObjecT\x01x")},
        // A few bytes each, yet a whole name in the record: tens of millions of them once
        // exhausted the memory.
        DamagedCase{"EmptyCategoryNames",
                    WithCategories(Hex("05 00 00 00"),
                                   kCategoryClass + Hex("00") + Times(4, Hex("03 80 00")))},
        DamagedCase{"EmptyWideCategoryName",
                    WithCategories(kOne, kCategoryClass + Hex("FF FE FF 00"))},
        DamagedCase{"EmptyNameAfterAGoodOne",
                    WithCategories(Hex("02 00 00 00"), kBooks + Hex("03 80 00"))},
        DamagedCase{"ReferencesToAnEmptyCategory",
                    WithCategories(Hex("04 00 00 00"),
                                   kCategoryClass + Hex("00") + Times(3, Hex("04 00")))},
        // References cannot make one long name into gigabytes of categories.
        DamagedCase{"ReferencesGrowingWithoutBound",
                    WithCategories(Hex("20 00 00 00"),
                                   kCategoryClass + Hex("FF FF FF 00 00 10 00") +
                                       std::string(0x100000, 'n') + Times(31, Hex("04 00")))}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

QueryFileRecord WithCategoryCount(int count) {
    QueryFileRecord settings = PlainQuery();
    // The names have one letter because an empty name is refused for its own sake. After the
    // first, each category takes four bytes in the file: a two-byte tag, a length and the letter.
    settings.SetCategories(std::vector<std::string>(static_cast<std::size_t>(count), "c"));
    return settings;
}

// The reader holds the limit: both files come from the same writer, and one category more turns a
// record into none. Item numbers run past 100000 here, far above what a two-byte tag can hold, but
// the class stays item 3 and so the tag 03 80 still serves.
TEST(QueryFileCategoryCount, AtMostOneHundredThousand) {
    const QueryFileRecord most = WithCategoryCount(100000);
    const auto read = ReadQueryFileBytes(WriteQueryFileBytes(most));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, most);

    EXPECT_FALSE(ReadQueryFileBytes(WriteQueryFileBytes(WithCategoryCount(100001))));
}

TEST(QueryFileRefusesCut, EveryShorterPrefixOfAValidFile) {
    QueryFileRecord settings = BooksAndMusic();
    // 300 letters need a three-byte prefix, FF 2C 01, so some of the cuts fall inside a length.
    // The whole file is 491 bytes.
    settings.SetKeywords(std::string(300, 'k'));
    const std::string bytes = WriteQueryFileBytes(settings);
    // Without this check a file refused for some other reason would pass the whole loop.
    ASSERT_TRUE(ReadQueryFileBytes(bytes));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(ReadQueryFileBytes(bytes.substr(0, size))) << "cut at " << size;
    }
}

// With two-byte units a cut can also split a character: the longest prefix ends after the low byte
// of the final b.
TEST(QueryFileRefusesCut, EveryShorterPrefixOfAWideFile) {
    const std::string bytes = WithKeywords(Hex("FF FE FF 02") + Utf16(u"ok"), kOne,
                                           kCategoryClass + Hex("FF FE FF 02") + Utf16(u"ab"));
    ASSERT_TRUE(ReadQueryFileBytes(bytes));
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(ReadQueryFileBytes(bytes.substr(0, size))) << "cut at " << size;
    }
}

TEST(QueryFileRecord, SettersKeepTheCriteriaConsistent) {
    QueryFileRecord settings;
    EXPECT_EQ(settings.bids(), QueryFileRecord::Group{});
    EXPECT_TRUE(settings.ascending());

    // -1 means not set, and a range needs both of its ends. Each of these calls must leave its
    // group equal to a default one, with the filter off.
    settings.SetBidsGreater(-1);
    settings.SetPriceRange(5, -1);
    settings.SetDaysRange(-1, 4);
    EXPECT_EQ(settings.bids(), QueryFileRecord::Group{});
    EXPECT_EQ(settings.price(), QueryFileRecord::Group{});
    EXPECT_EQ(settings.days(), QueryFileRecord::Group{});

    // Zero is a real limit and must switch the filter on. A setter that asked for a value above
    // zero would lose it.
    settings.SetBidsLess(0);
    EXPECT_TRUE(settings.bids().filterOn);
    EXPECT_TRUE(settings.bids().lessChosen);
    EXPECT_EQ(settings.bids().lessValue, 0);
    EXPECT_FALSE(settings.bids().greaterChosen);

    // Setting the days must not touch the price group, whose filter is checked last.
    settings.SetDaysRange(1, 3);
    EXPECT_TRUE(settings.days().filterOn);
    EXPECT_TRUE(settings.days().rangeChosen);
    EXPECT_EQ(settings.days().from, 1);
    EXPECT_EQ(settings.days().to, 3);
    EXPECT_FALSE(settings.price().filterOn);

    settings.SetKeywords(" \tboot  ");
    EXPECT_EQ(settings.keywords(), "boot");
}

TEST(QueryFile, SavesAndLoadsThroughTheFileSystem) {
    test::TempDir dir;
    const std::string path = dir.File("hot.sbqry");
    EXPECT_TRUE(SaveQueryFile(path, BooksAndMusic()).ok());
    EXPECT_EQ(test::ReadFile(path), kBooksAndMusicFile);
    QueryFileStatus status;
    const auto loaded = LoadQueryFile(path, status);
    // A good load shows in two places, the status argument and the returned record.
    EXPECT_TRUE(status.ok());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, BooksAndMusic());

    // A second save replaces the file whole.
    EXPECT_TRUE(SaveQueryFile(path, PlainQuery()).ok());
    // This file is 39 bytes shorter than the one it replaces, 150 after 189, so a remnant of the
    // first save would show at its end.
    EXPECT_EQ(test::ReadFile(path), kPlainFile);

    // Saved through a symlink, the file it names is replaced and the link stays.
    const std::string link = dir.File("link.sbqry");
    // The target is relative, so it resolves from the link's own directory and not from the
    // working directory.
    std::filesystem::create_symlink("hot.sbqry", link);
    EXPECT_TRUE(SaveQueryFile(link, BooksAndMusic()).ok());
    // is_symlink looks at the link itself. A save that renamed its new file onto the link would
    // leave a regular file here.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::ReadFile(path), kBooksAndMusicFile);
}

// An interrupted save leaves only a hidden name of the program's own, which the next save of
// that file removes; the seller's files beside it stay.
TEST(QueryFile, SaveRemovesOnlyItsOwnStaleTemporaries) {
    test::TempDir dir;
    const std::string path = dir.File("t.sbqry");
    // A temporary's name is a dot, the query file's name, ".bidmoor-" and exactly six letters or
    // digits.
    const std::vector<std::string> stale = {".t.sbqry.bidmoor-abc123", ".t.sbqry.bidmoor-ZZ9zz0"};
    // These names miss that pattern: no ".bidmoor-" part, five or seven characters at the end,
    // another query's name, or no leading dot. A looser match in the clean-up would delete one of
    // them.
    const std::vector<std::string> kept = {"t.sbqry.backup",          "t.sbqry.zkDgYJ",
                                           ".t.sbqry.bidmoor-abc12",  ".t.sbqry.bidmoor-abc1234",
                                           ".u.sbqry.bidmoor-abc123", "t.sbqry.bidmoor-abc123"};
    for (const auto& name : stale) {
        test::WriteFile(dir.File(name), "half a query");
    }
    for (const auto& name : kept) {
        test::WriteFile(dir.File(name), "the seller's");
    }
    ASSERT_TRUE(SaveQueryFile(path, PlainQuery()).ok());
    EXPECT_EQ(test::ReadFile(path), kPlainFile);
    for (const auto& name : stale) {
        EXPECT_FALSE(test::FileExists(dir.File(name))) << name;
    }
    for (const auto& name : kept) {
        EXPECT_EQ(test::ReadFile(dir.File(name)), "the seller's") << name;
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    // The six kept files and the saved query make seven entries, so the temporary of this save is
    // gone too.
    EXPECT_EQ(entries, kept.size() + 1);
}

TEST(QueryFile, LoadErrorsNameTheFile) {
    test::TempDir dir;
    QueryFileStatus status;
    EXPECT_FALSE(LoadQueryFile(dir.File("missing.sbqry"), status));
    EXPECT_EQ(status.kind, QueryFileStatus::Kind::CannotOpen);
    // Here a text merely has to exist, while the content errors below have a fixed wording that
    // ends in the path.
    EXPECT_FALSE(status.message.empty());

    const std::string damaged = dir.File("damaged.sbqry");
    // Forty bytes end two bytes into the first integer after the empty keywords.
    test::WriteFile(damaged, kPlainFile.substr(0, 40));
    EXPECT_FALSE(LoadQueryFile(damaged, status));
    EXPECT_EQ(status.kind, QueryFileStatus::Kind::ContentError);
    EXPECT_EQ(status.message, "Cannot Load File :" + damaged);

    const std::string empties = dir.File("empties.sbqry");
    // The count 0x40 is 64: the first category and 63 more that refer to its class. The file is
    // complete, so it is the empty names that it is refused for.
    test::WriteFile(empties, WithCategories(Hex("40 00 00 00"), kCategoryClass + Hex("00") +
                                                                    Times(63, Hex("03 80 00"))));
    EXPECT_FALSE(LoadQueryFile(empties, status));
    EXPECT_EQ(status.kind, QueryFileStatus::Kind::ContentError);
    EXPECT_EQ(status.message, "Cannot Load File :" + empties);
}

TEST(QueryFile, FailedSaveKeepsThePreviousQuery) {
    test::TempDir dir;
    const std::string path = dir.File("kept.sbqry");
    ASSERT_TRUE(SaveQueryFile(path, BooksAndMusic()).ok());

    // The keywords alone are far above the 4096 bytes allowed below, so the write must fail,
    // whereas the 189 bytes already saved were well within them.
    QueryFileRecord big = PlainQuery();
    big.SetKeywords(std::string(200000, 'k'));
    // The kernel refuses writes past this size, whoever runs the test.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Lowering the soft limit alone lets the process raise it again afterwards without privileges.
    small.rlim_cur = 4096;
    // Past the limit the kernel sends SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with an error that the save can report. This has to come before the
    // limit is lowered.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QueryFileStatus status = SaveQueryFile(path, big);
    // The limit holds for the whole process, including output that the test framework may write to
    // a file, so it is lifted before the checks. The handler comes back after that, when the limit
    // can no longer raise the signal.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, oldHandler);

    // A save that starts and then cannot write everything is a ContentError. CannotOpen is for a
    // file that could not be created at all, as in the missing directory at the end of this test.
    EXPECT_EQ(status.kind, QueryFileStatus::Kind::ContentError);
    EXPECT_EQ(status.message, "Cannot Save To File :" + path);
    EXPECT_EQ(test::ReadFile(path), kBooksAndMusicFile);
    // Nor is a temporary file left behind.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    const QueryFileStatus nowhere = SaveQueryFile(dir.File("no/such/dir/q.sbqry"), big);
    EXPECT_EQ(nowhere.kind, QueryFileStatus::Kind::CannotOpen);
    EXPECT_FALSE(nowhere.message.empty());
}

// An extension of another kind is kept, so .old gets nothing added. The dot in /home/a.b belongs
// to a directory and must not count as one.
TEST(QueryFile, NameWithoutExtensionGetsOne) {
    EXPECT_EQ(WithQueryFileExtension("/home/a/query"), "/home/a/query.sbqry");
    EXPECT_EQ(WithQueryFileExtension("/home/a/query.sbqry"), "/home/a/query.sbqry");
    EXPECT_EQ(WithQueryFileExtension("/home/a/query.old"), "/home/a/query.old");
    EXPECT_EQ(WithQueryFileExtension("/home/a.b/query"), "/home/a.b/query.sbqry");
    EXPECT_EQ(WithQueryFileExtension("query"), "query.sbqry");
}

} // namespace
} // namespace bidmoor
