/*
 * Feeds category file lines to a reader that builds a tree of items with keyword lists, then
 * checks the tree, its records and the top list derived from them. Most tests go through one
 * helper: lines enter the reader one by one, and finishing it yields the top list, which hangs on
 * the tree's first item and refers to records owned by other lists. Later tests cover emptying and
 * reloading the tree, text export and the sinks. The last two run the whole load on its thread,
 * once against a local server and once against a closed port.
 */
#include "base/category_tree_data.h"
#include "keywords/keywords_load.h"
#include "keywords/top_keywords_export.h"
#include "pages/keyword_record.h"
#include "pages/keyword_tree.h"

#include "support/raw_http_server.h"
#include "support/recording_services.h"
#include "support/test_support.h"
#include "support/tree_dump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {
namespace {

using test::DumpListSizes;
using test::KeywordTexts;
using Lines = std::vector<std::string>;

// The texts of a record, to compare with expected ones.
struct Fields {
    // The members stand in the order in which a record list's Add takes its arguments, so expected
    // values read like the calls that make them.
    std::string categoryAddress;
    std::string searchAddress;
    std::string keyword;
    bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const KeywordRecord& record) {
    return {std::string(record.categoryAddress()), std::string(record.searchAddress()),
            std::string(record.keyword())};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Fields. Without it a failed comparison would print raw bytes.
void PrintTo(const Fields& f, std::ostream* out) {
    *out << "{" << f.categoryAddress << ", " << f.searchAddress << ", " << f.keyword << "}";
}

// The tree owns the list that top points to, so top is good only until that list is replaced or
// the tree is emptied. The step count grows with each call the reader makes to its callback.
struct Loaded {
    CategoryTreeData tree;
    const KeywordRecordList* top = nullptr;
    int steps = 0;
};

// Finish has to follow the last line, because it builds the top list from the lists read so far.
// With no lines at all it still leaves the top item with an empty list. A second load into the
// same object needs an emptied tree, and steps keeps counting on.
void Load(Loaded& loaded, const Lines& lines) {
    CategoryFileReader reader(loaded.tree, [&loaded] { ++loaded.steps; });
    for (const auto& line : lines) {
        reader.Line(line);
    }
    loaded.top = reader.Finish();
}

// The expected tree has one line per item: two spaces of indent per level, the text, a tab and the
// list's size. A dash means the item has no list, which differs from 0, an empty list. The
// expected steps equal the number of ~CAT~ markers; lines for the lower levels add none.
struct TreeCase {
    const char* name;
    Lines lines;
    std::string tree;
    int steps;
};

class KeywordFileTree : public testing::TestWithParam<TreeCase> {};

TEST_P(KeywordFileTree, BuildsTheTree) {
    Loaded loaded;
    Load(loaded, GetParam().lines);
    EXPECT_EQ(DumpListSizes(loaded.tree), GetParam().tree);
    EXPECT_EQ(loaded.steps, GetParam().steps);
}

// Lines that are views of the file's body, as the fetch hands them over: the lists refer to the
// body, and every record reads as when its texts are copied.
TEST_P(KeywordFileTree, ListsThatShareTheBodyReadAsCopiedOnes) {
    // Read from separate strings without a shared body, this tree is the reference for the shared
    // one.
    Loaded copied;
    Load(copied, GetParam().lines);

    std::string text;
    for (const auto& line : GetParam().lines) {
        text += line + '\n';
    }
    auto body = std::make_shared<const std::string>(std::move(text));
    Loaded shared;
    {
        // The block ends the reader's life before the body is released below. After that, only the
        // lists can be what keeps the text alive.
        CategoryFileReader reader(shared.tree);
        // Has to come before the first line, and the lines must be views into this very string,
        // since the lists will refer to it.
        reader.ShareTextOf(body);
        std::string_view rest = *body;
        // Each line was given a newline above, so the find succeeds on every turn and end + 1
        // stays within the rest. An empty line yields an empty view and is still passed on.
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            reader.Line(rest.substr(0, end));
            rest.remove_prefix(end + 1);
        }
        shared.top = reader.Finish();
    }
    EXPECT_EQ(test::DumpRecords(shared.tree), test::DumpRecords(copied.tree));
    for (std::size_t item = 0; item < shared.tree.ItemCount(); ++item) {
        const KeywordRecordList* list = KeywordsOf(shared.tree, static_cast<TreeItem>(item));
        // Passes over items without a list, and lists with no records of their own. The top list
        // is one of these: it only refers to records, so it has no text to share.
        if (list != nullptr && list->OwnedCount() > 0) {
            EXPECT_TRUE(list->SharesText()) << shared.tree.Text(static_cast<TreeItem>(item));
        }
    }
    body.reset(); // the lists keep it
    EXPECT_EQ(test::DumpRecords(shared.tree), test::DumpRecords(copied.tree));
}

// A keyword line fills the item made last; before any category that is the top item, whose list is
// replaced at the end. A sub-subcategory with no open subcategory becomes a top-level item, as
// Orphan does. Within one line the category markers are handled before the keyword marker, and the
// text after ~KEYWORD~ is split into pairs up to the line's end. So
// "~KEYWORD~k2~|~s2~|~~CAT~D~|~w~|~" gives the new item D two records: k2 with s2, and "~CAT~D"
// with w.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeywordFileTree,
    testing::Values(
        TreeCase{"EmptyFile", {}, "Top 200 Keywords\t0\n", 0},
        TreeCase{"ThreeLevels",
                 {"~CAT~Music~|~http://l/music/list/~|~",
                  "~SUBCAT~Guitars~|~http://l/guitars/list/~|~", "~KEYWORD~fender~|~s1~|~",
                  "~SUBOFSUBCAT~Electric~|~http://l/el/list/~|~",
                  "~KEYWORD~strat~|~s2~|~tele~|~s3~|~", "~CAT~Books~|~http://l/books/list/~|~"},
                 "Top 200 Keywords\t1\nMusic\t-\n  Guitars\t1\n    Electric\t2\nBooks\t-\n",
                 2},
        TreeCase{"SubcategoryBeforeAnyCategory",
                 {"~SUBCAT~Early~|~a~|~", "~CAT~Late~|~b~|~", "~SUBCAT~Under~|~c~|~"},
                 "Top 200 Keywords\t0\n  Early\t-\nLate\t-\n  Under\t-\n",
                 1},
        TreeCase{"SubSubcategoryWithoutSubcategory",
                 {"~SUBOFSUBCAT~Loose~|~a~|~", "~CAT~A~|~b~|~", "~SUBOFSUBCAT~Orphan~|~c~|~",
                  "~KEYWORD~k~|~s~|~"},
                 "Top 200 Keywords\t0\nLoose\t-\nA\t-\nOrphan\t1\n",
                 1},
        TreeCase{"CategoryClearsSubcategory",
                 {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~b~|~", "~SUBOFSUBCAT~A1x~|~c~|~", "~CAT~B~|~d~|~",
                  "~KEYWORD~kb~|~s~|~", "~SUBCAT~B1~|~e~|~", "~SUBOFSUBCAT~B1x~|~f~|~",
                  "~SUBCAT~B2~|~g~|~", "~KEYWORD~kb2~|~s~|~"},
                 "Top 200 Keywords\t0\nA\t-\n  A1\t-\n    A1x\t-\nB\t1\n  B1\t-\n    B1x\t-\n"
                 "  B2\t1\n",
                 2},
        TreeCase{"KeywordLineBeforeAnyCategoryIsReplacedByTopList",
                 {"~KEYWORD~a~|~1~|~b~|~2~|~c~|~3~|~", "~CAT~A~|~x~|~"},
                 "Top 200 Keywords\t0\nA\t-\n",
                 1},
        TreeCase{"KeywordMarkerAlone",
                 {"~CAT~A~|~x~|~", "~SUBCAT~B~|~y~|~", "~KEYWORD~"},
                 "Top 200 Keywords\t0\nA\t-\n  B\t0\n",
                 1},
        TreeCase{
            "LaterKeywordLineReplaces",
            {"~CAT~A~|~x~|~", "~SUBCAT~B~|~y~|~", "~KEYWORD~a~|~1~|~b~|~2~|~", "~KEYWORD~c~|~3~|~"},
            "Top 200 Keywords\t1\nA\t-\n  B\t1\n",
            1},
        TreeCase{"LinesWithoutMarkerAndTextBeforeMarker",
                 {"", "just text ~|~ with ~|~ separators", "~cat~lower~|~x~|~",
                  "junk before ~CAT~A~|~x~|~ trailing", "  ~SUBCAT~B~|~y~|~~|~more~|~"},
                 "Top 200 Keywords\t0\nA\t-\n  B\t-\n",
                 1},
        TreeCase{"SeveralMarkersOnOneLine",
                 {"~CAT~A~|~x~|~~SUBCAT~B~|~y~|~~SUBOFSUBCAT~C~|~z~|~~KEYWORD~k~|~s~|~",
                  "~KEYWORD~k2~|~s2~|~~CAT~D~|~w~|~"},
                 "Top 200 Keywords\t0\nA\t-\n  B\t-\n    C\t1\nD\t2\n",
                 2},
        TreeCase{"MissingSeparators",
                 {"~CAT~NoSeparator", "~CAT~NoAddressEnd~|~http://x", "~CAT~~|~~|~"},
                 "Top 200 Keywords\t0\n\t-\nNoAddressEnd\t-\n\t-\n",
                 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A record takes the category address of the nearest category line before it, whatever its level:
// "cat kw" gets that of Music, while "strat" and "tele" get that of Electric and not of Guitars
// above it.
TEST(KeywordFile, RecordsCarryTheirFieldsAndTheLatestCategoryAddress) {
    Loaded loaded;
    Load(loaded, {"~CAT~Music~|~http://l/music/list/~|~", "~KEYWORD~cat kw~|~s0~|~",
                  "~SUBCAT~Guitars~|~http://l/guitars/list/~|~",
                  "~SUBOFSUBCAT~Electric~|~http://l/el/list/~|~ ignored",
                  "~KEYWORD~strat~|~http://s/strat~|~tele~|~http://s/tele~|~ trailing"});
    // Position 0 holds the top item, so the first category of the file is at 1.
    const TreeItem music = loaded.tree.TopLevelItems().at(1);
    const KeywordRecordList* own = KeywordsOf(loaded.tree, music);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->size(), 1u);
    EXPECT_EQ(FieldsOf((*own)[0]), (Fields{"http://l/music/list/", "s0", "cat kw"}));

    const TreeItem electric = loaded.tree.Children(loaded.tree.Children(music).at(0)).at(0);
    const KeywordRecordList* list = KeywordsOf(loaded.tree, electric);
    ASSERT_NE(list, nullptr);
    // The text " trailing" after the last separator has no separator of its own and makes no third
    // record.
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(FieldsOf((*list)[0]), (Fields{"http://l/el/list/", "http://s/strat", "strat"}));
    EXPECT_EQ(FieldsOf((*list)[1]), (Fields{"http://l/el/list/", "http://s/tele", "tele"}));
    EXPECT_EQ(list->OwnedCount(), 2u);
}

TEST(KeywordRecordList, KeepsEachRecordsTextsAndRefersToOthers) {
    KeywordRecordList own;
    // These numbers do not limit the list: it still takes four records with all their texts.
    own.Reserve(1, 4);
    own.Add("http://l/a/", "http://s/1", "one");
    own.Add("http://l/a/", "", "");
    own.Add("http://l/b/", "http://s/3", "three \xA3");
    // Goes back to the first category address after a different one. A list that stores an address
    // once for a run of records must not give this record the address of the one before.
    own.Add("http://l/a/", "http://s/4", "four");
    const std::vector<Fields> expected{{"http://l/a/", "http://s/1", "one"},
                                       {"http://l/a/", "", ""},
                                       {"http://l/b/", "http://s/3", "three \xA3"},
                                       {"http://l/a/", "http://s/4", "four"}};
    std::vector<Fields> got;
    std::vector<const KeywordRecord*> pointers;
    for (const KeywordRecord* record : own) {
        got.push_back(FieldsOf(*record));
        pointers.push_back(record);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(own.OwnedCount(), 4u);

    // Holds pointers into the other list, in the order they were added and not in that list's
    // order. The owning list has to outlive it, which the order of declaration ensures here.
    KeywordRecordList top;
    top.AddReference(own[2]);
    top.AddReference(own[0]);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(&top.front(), pointers[2]);
    EXPECT_EQ(&top[1], pointers[0]);
    EXPECT_EQ(top.OwnedCount(), 0u);
    // Records of different lists compare by their texts.
    KeywordRecordList copy;
    // Same texts, different storage: equality must not depend on where a record lives, unlike the
    // pointer checks above.
    copy.Add("http://l/b/", "http://s/3", "three \xA3");
    EXPECT_EQ(copy.front(), top.front());
    EXPECT_FALSE(copy.front() == own.front());
}

// A keyword counts once a separator follows it; its address counts once a second one closes it. In
// "a~|~1~|~b~|~2" the first pair is complete, b is kept with an empty address because nothing
// closes the 2, and a lone "dangling" at the end is dropped.
TEST(KeywordFile, LastAddressWithoutClosingSeparatorIsEmpty) {
    struct Case {
        const char* line;
        std::vector<Fields> records;
    };
    const std::vector<Case> cases{
        {"~KEYWORD~ipod~|~http://s/ipod", {{"c", "", "ipod"}}},
        {"~KEYWORD~a~|~1~|~b~|~2", {{"c", "1", "a"}, {"c", "", "b"}}},
        {"~KEYWORD~a~|~1~|~dangling", {{"c", "1", "a"}}},
        {"~KEYWORD~~|~~|~", {{"c", "", ""}}},
    };
    for (const auto& c : cases) {
        Loaded loaded;
        // Category and subcategory carry the same address, c, so each expected record can name it
        // without regard to level.
        Load(loaded, {"~CAT~A~|~c~|~", "~SUBCAT~B~|~c~|~", c.line});
        const TreeItem sub = loaded.tree.Children(loaded.tree.TopLevelItems().at(1)).at(0);
        const KeywordRecordList* list = KeywordsOf(loaded.tree, sub);
        ASSERT_NE(list, nullptr) << c.line;
        std::vector<Fields> got;
        for (const KeywordRecord* record : *list) {
            got.push_back(FieldsOf(*record));
        }
        EXPECT_EQ(got, c.records) << c.line;
    }
}

// A name without a separator is lost and leaves both fields empty, while a name followed by an
// unclosed address is kept and only the address is empty. Anything after the closing separator is
// ignored.
TEST(KeywordFile, CategoryLineFields) {
    struct Case {
        const char* line;
        const char* name;
        const char* address;
    };
    const std::vector<Case> cases{
        {"~CAT~Name~|~http://a~|~", "Name", "http://a"},
        {"~CAT~Name~|~http://a~|~extra~|~", "Name", "http://a"},
        {"~CAT~Name", "", ""},
        {"~CAT~Name~|~http://a", "Name", ""},
        {"~CAT~|~addr~|~", "", "addr"}, // the marker's last "~" starts the separator
    };
    for (const auto& c : cases) {
        Loaded loaded;
        // The keyword line is there so that the category's address can be read back, through the
        // record that carries it.
        Load(loaded, {c.line, "~KEYWORD~k~|~s~|~"});
        const TreeItem item = loaded.tree.TopLevelItems().at(1);
        EXPECT_EQ(loaded.tree.Text(item), c.name) << c.line;
        EXPECT_EQ(KeywordsOf(loaded.tree, item)->front().categoryAddress(), c.address) << c.line;
    }
}

TEST(KeywordFile, ItemLooks) {
    Loaded loaded;
    Load(loaded, {"~CAT~A~|~a~|~", "~SUBCAT~B~|~b~|~", "~SUBOFSUBCAT~C~|~c~|~"});
    // The top item and category A take the first look. B and C lie at different depths but share
    // the second, so the look changes only between the top level and what is below it.
    const ItemLook bold{0, 0, 255, "Arial", 17, 700, false};
    const ItemLook italic{0, 0, 255, "Arial", 17, 0, true};
    const auto& top = loaded.tree.TopLevelItems();
    EXPECT_EQ(loaded.tree.Look(top.at(0)), bold);
    EXPECT_EQ(loaded.tree.Look(top.at(1)), bold);
    const TreeItem b = loaded.tree.Children(top.at(1)).at(0);
    EXPECT_EQ(loaded.tree.Look(b), italic);
    EXPECT_EQ(loaded.tree.Look(loaded.tree.Children(b).at(0)), italic);
}

// The expected top list is written as its keywords joined by commas; an empty list gives an empty
// string.
struct TopCase {
    const char* name;
    Lines lines;
    std::string top;
};

class TopKeywords : public testing::TestWithParam<TopCase> {};

TEST_P(TopKeywords, TakesFirstKeywordOfEachSubcategory) {
    Loaded loaded;
    Load(loaded, GetParam().lines);
    EXPECT_EQ(KeywordTexts(loaded.top), GetParam().top);
    ASSERT_FALSE(loaded.tree.TopLevelItems().empty());
    // The returned list is the very object attached to the first item, not a copy.
    EXPECT_EQ(KeywordsOf(loaded.tree, loaded.tree.TopLevelItems().front()), loaded.top);
}

// The visit takes the direct children of each top-level item after the first and uses the first
// record of each child. Equal keywords give one entry, but case counts, so "ipod" and "Ipod" both
// stay. A placeholder as first record rules out its whole child, even if a real keyword follows. A
// named child without a list ends the visit for all later categories too, which is why b1 is
// missing after A2. An empty list, or a child with empty text, is merely passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopKeywords,
    testing::Values(
        TopCase{"FirstRecordOnlyInTreeOrder",
                {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~x~|~1~|~y~|~2~|~",
                 "~SUBCAT~A2~|~a~|~", "~KEYWORD~z~|~1~|~", "~CAT~B~|~b~|~", "~SUBCAT~B1~|~b~|~",
                 "~KEYWORD~w~|~1~|~"},
                "x,z,w"},
        TopCase{"EqualFirstKeywordsGiveOneEntry",
                {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~ipod~|~1~|~", "~SUBCAT~A2~|~a~|~",
                 "~KEYWORD~ipod~|~2~|~nano~|~3~|~", "~SUBCAT~A3~|~a~|~", "~KEYWORD~Ipod~|~4~|~"},
                "ipod,Ipod"},
        TopCase{"PlaceholderContributesNothing",
                {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~",
                 "~KEYWORD~*** No Known Keywords ***~|~1~|~real~|~2~|~", "~SUBCAT~A2~|~a~|~",
                 "~KEYWORD~kept~|~1~|~"},
                "kept"},
        TopCase{"CategoryOwnListAndSubSubcategoriesAreNotVisited",
                {"~CAT~A~|~a~|~", "~KEYWORD~own~|~1~|~", "~CAT~B~|~b~|~", "~SUBCAT~B1~|~b~|~",
                 "~KEYWORD~b1~|~1~|~", "~SUBOFSUBCAT~B1x~|~b~|~", "~KEYWORD~deep~|~1~|~"},
                "b1"},
        TopCase{"ChildrenOfTopItemAreNotVisited",
                {"~SUBCAT~Early~|~e~|~", "~KEYWORD~early~|~1~|~", "~CAT~A~|~a~|~",
                 "~SUBCAT~A1~|~a~|~", "~KEYWORD~a1~|~1~|~"},
                "a1"},
        TopCase{"ChildWithoutListEndsTheVisit",
                {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~a1~|~1~|~", "~SUBCAT~A2~|~a~|~",
                 "~SUBCAT~A3~|~a~|~", "~KEYWORD~a3~|~1~|~", "~CAT~B~|~b~|~", "~SUBCAT~B1~|~b~|~",
                 "~KEYWORD~b1~|~1~|~"},
                "a1"},
        TopCase{"EmptyListContributesNothingAndVisitGoesOn",
                {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~", "~SUBCAT~A2~|~a~|~",
                 "~KEYWORD~a2~|~1~|~"},
                "a2"},
        TopCase{"ChildWithEmptyTextIsPassedOver",
                {"~CAT~A~|~a~|~", "~SUBCAT~~|~a~|~", "~SUBCAT~A2~|~a~|~", "~KEYWORD~a2~|~1~|~"},
                "a2"},
        TopCase{"NoFile", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopKeywords, AtMostTwoHundredInFileOrder) {
    Lines lines{"~CAT~A~|~a~|~"};
    // The keywords must differ, since equal ones would collapse into one entry and the limit would
    // not be reached. The first 200 of 250 are kept, k0 to k199.
    for (int i = 0; i < 250; ++i) {
        lines.push_back("~SUBCAT~S" + std::to_string(i) + "~|~a~|~");
        lines.push_back("~KEYWORD~k" + std::to_string(i) + "~|~s~|~");
    }
    Loaded loaded;
    Load(loaded, lines);
    ASSERT_EQ(loaded.top->size(), 200u);
    EXPECT_EQ(loaded.top->front().keyword(), "k0");
    EXPECT_EQ((*loaded.top)[199].keyword(), "k199");
}

TEST(TopKeywords, RefersToRecordsOfTheCategoryLists) {
    Loaded loaded;
    Load(loaded,
         {"~KEYWORD~before~|~1~|~", "~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~a1~|~1~|~"});
    // "before" went to the top item and was replaced when the reader finished, so a1 is the only
    // entry left.
    const TreeItem sub = loaded.tree.Children(loaded.tree.TopLevelItems().at(1)).at(0);
    ASSERT_EQ(loaded.top->size(), 1u);
    EXPECT_EQ(&loaded.top->front(), &KeywordsOf(loaded.tree, sub)->front());
    EXPECT_EQ(loaded.top->OwnedCount(), 0u);

    // Computing again replaces the list and still refers to the same records.
    const KeywordRecordList* again = BuildTopKeywords(loaded.tree);
    // From here on loaded.top is not read, because the list it pointed to has been replaced.
    EXPECT_EQ(&again->front(), &KeywordsOf(loaded.tree, sub)->front());
}

TEST(CategoryTree, DeleteAllKeywordItemsEmptiesForTheNextLoad) {
    Loaded loaded;
    Load(loaded,
         {"~SUBCAT~Early~|~e~|~", "~KEYWORD~early~|~1~|~", "~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~",
          "~KEYWORD~a1~|~1~|~", "~SUBOFSUBCAT~A1x~|~a~|~", "~KEYWORD~deep~|~1~|~"});
    // Removes the items of every level together with their lists, the top item included.
    // loaded.top must not be used until the second load sets it again.
    loaded.tree.DeleteAllKeywordItems();
    EXPECT_TRUE(loaded.tree.empty());
    EXPECT_TRUE(loaded.tree.TopLevelItems().empty());
    // With no top item to attach a list to, the builder returns null instead of creating one.
    EXPECT_EQ(BuildTopKeywords(loaded.tree), nullptr);

    Load(loaded, {"~CAT~B~|~b~|~", "~SUBCAT~B1~|~b~|~", "~KEYWORD~b1~|~1~|~"});
    EXPECT_EQ(DumpListSizes(loaded.tree), "Top 200 Keywords\t1\nB\t-\n  B1\t1\n");
    EXPECT_EQ(KeywordTexts(loaded.top), "b1");
}

TEST(CategoryTree, ItemOperations) {
    CategoryTreeData tree;
    const TreeItem a = tree.InsertItem("A");
    const TreeItem a1 = tree.InsertItem("A1", a);
    const TreeItem a2 = tree.InsertItem("A2", a);
    EXPECT_EQ(tree.Parent(a), kNoItem);
    EXPECT_EQ(tree.Parent(a2), a);
    EXPECT_EQ(tree.Children(a), (std::vector<TreeItem>{a1, a2}));
    // kNoItem stands for the root in both directions: it is the parent of a top-level item, and
    // its children are the top-level items.
    EXPECT_EQ(tree.Children(kNoItem), (std::vector<TreeItem>{a}));
    EXPECT_EQ(tree.FindChild(a, "A2"), a2);
    EXPECT_EQ(tree.FindChild(a, "A3"), kNoItem);
    EXPECT_EQ(KeywordsOf(tree, a1), nullptr);
    auto list = std::make_unique<KeywordRecordList>();
    list->Add("c", "s", "k");
    // The tree takes ownership of the list. Passing null later removes it, so the item reads as
    // having no list rather than an empty one.
    SetItemKeywords(tree, a1, std::move(list));
    EXPECT_EQ(KeywordsOf(tree, a1)->size(), 1u);
    SetItemKeywords(tree, a1, nullptr);
    EXPECT_EQ(KeywordsOf(tree, a1), nullptr);
    // 99 is no item of this tree. An unknown parent throws instead of putting the new item at the
    // top level.
    EXPECT_THROW(tree.InsertItem("x", 99), std::out_of_range);
}

// Text form writes the ampersand as it is and ends lines with CR LF. A tree without any items
// still gives the title and the column heads, with no rows.
TEST(CategoryTree, ExportsTheTopListWhateverIsSelected) {
    Loaded loaded;
    Load(loaded, {"~CAT~A~|~a~|~", "~SUBCAT~A1~|~a~|~", "~KEYWORD~fish & chips~|~http://s/f~|~"});
    EXPECT_EQ(RenderTopKeywords(loaded.tree, ExportForm::Text),
              "\tTodays Top 200 Keywords\r\n\r\nPosition\t\t\tKeyword\r\n\r\n"
              "1\t\t\t\tfish & chips\r\n");
    CategoryTreeData empty;
    EXPECT_EQ(RenderTopKeywords(empty, ExportForm::Text),
              "\tTodays Top 200 Keywords\r\n\r\nPosition\t\t\tKeyword\r\n\r\n");
}

// Both callbacks append to one string, so a test can check their relative order as well as their
// number. The list is kept as a pointer and must still exist when the test looks at it.
class RecordingSinks : public TreeFillSink, public KeywordListSink {
public:
    void TreeFilled(const CategoryTreeData& tree) override {
        order += "tree;";
        // Counted at the moment of the call. If it equals the final count, the tree was complete
        // when the sink was told.
        items = tree.ItemCount();
    }
    void ShowKeywords(const KeywordRecordList* list) override {
        order += "keywords;";
        shown = list;
    }
    std::string order;
    std::size_t items = 0;
    const KeywordRecordList* shown = nullptr;
};

TEST(KeywordListSink, TakesAChosenItemsAttachmentOnlyWhenItIsAKeywordList) {
    // A second attachment type, so that the sink has to tell by type whether it was given a
    // keyword list.
    class Foreign final : public TreeAttachment {};
    RecordingSinks sinks;
    const KeywordRecordList list;
    AttachmentSink& beside = sinks;
    beside.ShowAttachment(&list);
    EXPECT_EQ(sinks.shown, &list);
    const Foreign foreign;
    beside.ShowAttachment(&foreign);
    // A foreign attachment still reaches ShowKeywords, as null, so an earlier list does not stay
    // on show. That is why the order holds two calls.
    EXPECT_EQ(sinks.shown, nullptr);
    EXPECT_EQ(sinks.order, "keywords;keywords;");
}

TEST(KeywordsThread, LoadsTheSiteFileFromTheVendorServer) {
    // Lines end in CR LF at first and in LF later, and the last one has no line end. All of them
    // have to give the same kind of records, with no stray CR left in a text.
    const std::string file = "~CAT~Music~|~http://l/music/list/~|~\r\n"
                             "~SUBCAT~Guitars~|~http://l/g/list/~|~\r\n"
                             "~KEYWORD~fender~|~http://s/fender~|~gibson~|~http://s/gibson~|~\r\n"
                             "~CAT~Books~|~http://l/books/list/~|~\n"
                             "~SUBCAT~Novels~|~http://l/n/list/~|~\n"
                             "~KEYWORD~tolkien~|~http://s/t~|~";
    test::RawHttpServer server([&](const std::string& request) {
        // Any other path gets a 404 with no body, so the expected tree can only come from a
        // request for this exact file.
        if (request.starts_with("GET /CategoryListUSA2.txt ")) {
            return test::RawReply{test::HttpResponse(file), test::RawReply::After::Close};
        }
        return test::RawReply{test::HttpResponse("", "404 Not Found"),
                              test::RawReply::After::Close};
    });
    test::RecordingLoaderServices services(server.Url(""));
    RecordingSinks sinks;
    CategoryTreeData tree;
    {
        KeywordsLoad thread(SiteId::USA);
        // The services, ticket, tree and sinks are all set before Start, since the thread uses
        // them as soon as it runs.
        thread.SetServices(&services);
        thread.SetLoadTicket(7);
        thread.SetTree(&tree);
        thread.SetTreeSink(&sinks);
        thread.SetKeywordListSink(&sinks);
        thread.Start();
        // The tree and the sinks are written by the load, so they are read only after this wait.
        thread.Wait();
    }
    EXPECT_EQ(DumpListSizes(tree),
              "Top 200 Keywords\t2\nMusic\t-\n  Guitars\t2\nBooks\t-\n  Novels\t1\n");
    EXPECT_EQ(KeywordTexts(KeywordsOf(tree, tree.TopLevelItems().front())), "fender,tolkien");
    // One step for each of the two ~CAT~ lines, the same count as when the reader is used
    // directly.
    EXPECT_EQ(services.steps(), 2);
    EXPECT_EQ(services.finished(), std::vector<LoadTicket>{7});
    // The keyword list is shown before the tree is announced as filled.
    EXPECT_EQ(sinks.order, "keywords;tree;");
    EXPECT_EQ(sinks.shown, KeywordsOf(tree, tree.TopLevelItems().front()));
    EXPECT_EQ(sinks.items, tree.ItemCount());
}

// A failed download still ends like a load: the top item is made with an empty list, the sink gets
// that list and not null, and the ticket is reported as finished. No tree sink is set here, so the
// load also has to work without one.
TEST(KeywordsThread, UnreachableServerLeavesOnlyTheTopItem) {
    test::RecordingLoaderServices services("http://127.0.0.1:" +
                                           std::to_string(test::ClosedPort()));
    RecordingSinks sinks;
    CategoryTreeData tree;
    {
        KeywordsLoad thread(SiteId::UK);
        EXPECT_EQ(thread.fileName(), "/CategoryListUK2.txt");
        thread.SetServices(&services);
        thread.SetLoadTicket(3);
        thread.SetTree(&tree);
        thread.SetKeywordListSink(&sinks);
        thread.Start();
        thread.Wait();
    }
    EXPECT_EQ(DumpListSizes(tree), "Top 200 Keywords\t0\n");
    EXPECT_EQ(services.finished(), std::vector<LoadTicket>{3});
    ASSERT_NE(sinks.shown, nullptr);
    EXPECT_TRUE(sinks.shown->empty());
}

} // namespace
} // namespace bidmoor
