/*
 * Drives a keyword tree view with synthetic mouse, key and thread activity and checks what it
 * shows, sends on and opens. Before each test a small fixed tree is written into the view's data
 * and then published with TreeFilled, since the view shows nothing until that call. Choosing an
 * item passes its keyword list to a recording sink, and opening a page passes an address to a
 * recording callback, so most checks compare those two records with the handles and lists of the
 * small tree. Emptying runs the other way: the sink gets null and the view stops showing before
 * new data is written. The last test replaces the hand-made tree with a loader thread that reads
 * from a local sample server.
 */
#include "app/headless_services.h"
#include "base/gui/display_text.h"
#include "controls/gui/category_item_delegate.h"
#include "keywords/gui/category_tree.h"
#include "keywords/keywords_load.h"
#include "sample_server.h"
#include "support/font_cell.h"
#include "support/test_support.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// The Guitars address has one "list/" part and the Books address below has two, so a replacement
// that stopped after the first match would show up in the Books case.
constexpr const char* kGuitarsPage = "http://listings.usa.localhost/Music/Guitars/list/index.html";
constexpr const char* kBooksPage = "http://listings.usa.localhost/Books/list/more/list/";

// Keeps the bare pointers in call order, null included, and owns nothing. The tests compare them
// by identity, which proves that the view hands out the tree's own list and not a copy. A pointer
// kept here outlives its list once the tree is emptied, so compare it then but do not read through
// it.
struct RecordingList final : KeywordListSink {
    void ShowKeywords(const KeywordRecordList* list) override { shown.push_back(list); }
    std::vector<const KeywordRecordList*> shown;
};

std::unique_ptr<KeywordRecordList> Keywords(const std::string& categoryAddress,
                                            const std::vector<std::string>& words) {
    auto list = std::make_unique<KeywordRecordList>();
    for (const std::string& word : words) {
        list->Add(categoryAddress, "http://search.usa.localhost/" + word, word);
    }
    return list;
}

// Top 200 Keywords; Music (no list) > Guitars (list), Drums (no list); Books (own list) >
// Novels (list); a searching category.
struct SmallTree {
    TreeItem top, music, guitars, drums, books, novels, searching;

    // BuildTopKeywords has to come last, because it gathers from the lists already attached to the
    // items. Here it takes "fender" from Guitars and stops at Drums, so the top list holds one
    // record and nothing from Novels.
    explicit SmallTree(CategoryTreeData& tree) {
        top = tree.InsertItem("Top 200 Keywords");
        tree.SetItemLook(top, CategoryLook());
        music = tree.InsertItem("Music");
        tree.SetItemLook(music, CategoryLook());
        guitars = tree.InsertItem("Guitars", music);
        tree.SetItemLook(guitars, SubcategoryLook());
        SetItemKeywords(tree, guitars, Keywords(kGuitarsPage, {"fender", "gibson"}));
        drums = tree.InsertItem("Drums", music);
        tree.SetItemLook(drums, SubcategoryLook());
        books = tree.InsertItem("Books");
        tree.SetItemLook(books, CategoryLook());
        SetItemKeywords(tree, books, Keywords(kBooksPage, {"atlas"}));
        novels = tree.InsertItem("Novels", books);
        tree.SetItemLook(novels, SubcategoryLook());
        SetItemKeywords(
            tree, novels,
            Keywords("http://listings.usa.localhost/Novels/list/", {"tolkien", "pratchett"}));
        searching = tree.InsertItem("Toys  -  Searching now");
        tree.SetItemLook(searching, CategoryLook());
        BuildTopKeywords(tree);
    }
};

// The function returned below captures this object's address, so the object must stay in place for
// as long as a view can call it.
struct Opened {
    std::vector<std::string> addresses;
    KeywordTreeView::OpenFunction Function() {
        return [this](const std::string& address) { addresses.push_back(address); };
    }
};

} // namespace

class CategoryTreeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<KeywordTreeView> tree_;
    std::unique_ptr<SmallTree> items_;
    RecordingList list_;
    Opened opened_;

    // An item under a collapsed parent has no visible rectangle, so tests that click Guitars or
    // Drums call expandAll first. The point is in viewport coordinates, which is why the mouse
    // events go to the viewport and not to the tree.
    QPoint Centre(TreeItem item) const { return tree_->visualRect(tree_->IndexOf(item)).center(); }
    void Click(TreeItem item, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(tree_->viewport(), button, {}, Centre(item));
    }
    // As the platform delivers it: a click, then the second press as a double click.
    void DoubleClick(TreeItem item) {
        Click(item);
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, Centre(item));
    }

private slots:
    // Runs before each test function. The view is new each time, while list_ and opened_ live as
    // long as the test object.
    void init() {
        tree_ = std::make_unique<KeywordTreeView>();
        tree_->SetSite(1);
        tree_->SetAttachmentSink(&list_);
        tree_->SetOpen(opened_.Function());
        // Writing the data and showing it are two steps: the items go into the view's data first,
        // and TreeFilled then makes the model present them.
        items_ = std::make_unique<SmallTree>(tree_->Data());
        tree_->TreeFilled(tree_->Data());
        tree_->resize(395, 400);
        tree_->show();
        // Clicks are aimed by visual rectangles, so the window has to be on screen and laid out
        // before a test asks for one.
        QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
        // Cleared last, so that each test counts from zero and no list pointer from the previous
        // test's tree is left behind.
        list_.shown.clear();
        opened_.addresses.clear();
    }
    // The view points to list_ and opened_, which are declared after tree_ and would be destroyed
    // before it. Resetting it here ends the view while both still exist.
    void cleanup() {
        tree_.reset();
        items_.reset();
    }

    void ShowsTheFilledTreeInFileOrder() {
        const auto& model = tree_->Model();
        // Only the top level counts here: Top 200 Keywords, Music, Books and the searching item.
        // The three subcategories are reached through their parents, as row 0 under row 2 gives
        // Novels.
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Top 200 Keywords"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Music"));
        const QModelIndex music = model.index(1, 0);
        QCOMPARE(model.rowCount(music), 2);
        QCOMPARE(model.index(1, 0, music).data().toString(), QStringLiteral("Drums"));
        QCOMPARE(model.parent(model.index(1, 0, music)), music);
        QCOMPARE(tree_->ItemOf(model.index(0, 0, model.index(2, 0))), items_->novels);
        QCOMPARE(model.rowCount(model.index(3, 0)), 0);
    }

    void LookOfTheControlAndItems() {
        const QFont font = tree_->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(test::CellHeight(font), 17);
        QCOMPARE(font.weight(), QFont::Bold);
        QVERIFY(tree_->rootIsDecorated());
        QVERIFY(tree_->isHeaderHidden());
        QVERIFY(!tree_->dragEnabled());
        QVERIFY(!tree_->acceptDrops());
        QCOMPARE(tree_->dragDropMode(), QAbstractItemView::NoDragDrop);
        QCOMPARE(tree_->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(tree_->frameShape() != QFrame::NoFrame);
        QVERIFY(tree_->lineWidth() >= 1);
        // A double click is reserved for opening a page, so the stock expanding on double click
        // must stay off.
        QVERIFY(!tree_->expandsOnDoubleClick());

        // The tree's own font is bold, so the subcategory rows prove that an item's look overrides
        // it: normal weight and italic, with the same family, height and blue colour as the
        // categories.
        const struct {
            TreeItem item;
            QFont::Weight weight;
            bool italic;
        } cases[] = {
            {items_->top, QFont::Bold, false},
            {items_->music, QFont::Bold, false},
            {items_->guitars, QFont::Normal, true},
            {items_->novels, QFont::Normal, true},
        };
        for (const auto& c : cases) {
            const QModelIndex index = tree_->IndexOf(c.item);
            const QFont itemFont = index.data(Qt::FontRole).value<QFont>();
            QCOMPARE(itemFont.family(), QStringLiteral("Arial"));
            QCOMPARE(test::CellHeight(itemFont), 17);
            QCOMPARE(itemFont.weight(), c.weight);
            QCOMPARE(itemFont.italic(), c.italic);
            QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        }
    }

    void AnItemWithoutFaceHasTheTreeFont() {
        // Only the red part is set and no face is named. LookFont then returns the given font
        // unchanged and the model answers FontRole with an invalid value, so the view's font
        // applies, while the colour still comes from the item as (200, 0, 0).
        ItemLook look;
        look.r = 200;
        QCOMPARE(LookFont(look, tree_->font()), tree_->font());
        tree_->DeleteAllKeywordItems();
        const TreeItem plain = tree_->Data().InsertItem("Plain");
        tree_->Data().SetItemLook(plain, look);
        tree_->TreeFilled(tree_->Data());
        const QModelIndex index = tree_->IndexOf(plain);
        QVERIFY(!index.data(Qt::FontRole).isValid());
        QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), QColor(200, 0, 0));
    }

    // A fill posted by a loader is dropped when the tree is emptied before it runs: the next
    // load may be writing the tree by then.
    void AFillPostedBeforeAnEmptyIsDropped() {
        tree_->DeleteAllKeywordItems();
        // TreeFilled is called off the GUI thread here, so it only posts the fill and returns. The
        // join below runs no events, which is why the view is still not showing after it.
        std::thread loader([&] {
            tree_->Data().InsertItem("Posted");
            tree_->TreeFilled(tree_->Data());
        });
        loader.join();
        QVERIFY(!tree_->Showing());
        // This second emptying happens while the first fill is still waiting in the event queue,
        // and it must make that fill void.
        tree_->DeleteAllKeywordItems();
        tree_->Data().InsertItem("Being loaded");
        // Lets the queue run, so the stale fill is really delivered. If it were honoured, the view
        // would show "Being loaded" while a loader could still be adding items to it.
        QTest::qWait(50);
        QVERIFY(!tree_->Showing());
        QCOMPARE(tree_->Model().rowCount(), 0);
        // Called on the GUI thread, the fill takes effect at once: Showing is checked on the next
        // line with no events run in between.
        tree_->TreeFilled(tree_->Data());
        QVERIFY(tree_->Showing());
        QCOMPARE(tree_->Model().index(0, 0).data().toString(), QStringLiteral("Being loaded"));
    }

    void TextsAreShownAsWindows1252() {
        tree_->DeleteAllKeywordItems();
        // Byte A3 is the pound sign in Latin-1 as well, but 80 is the euro sign only in
        // Windows-1252 and a control character in Latin-1. The euro is therefore what tells the
        // two decodings apart.
        const TreeItem pound = tree_->Data().InsertItem("Coins \xA3 and \x80");
        tree_->TreeFilled(tree_->Data());
        QCOMPARE(tree_->IndexOf(pound).data().toString(), QString::fromUtf8("Coins £ and €"));
    }

    void ChoosingWithTheMouseShowsTheList() {
        tree_->expandAll();
        Click(items_->guitars);
        QCOMPARE(tree_->SelectedItem(), items_->guitars);
        QCOMPARE(list_.shown.size(), std::size_t{1});
        QCOMPARE(list_.shown.back(), KeywordsOf(tree_->Data(), items_->guitars));

        // An item without a list changes nothing, although it is selected.
        QSignalSpy chosen(tree_.get(), &CategoryTreeView::AttachmentChosen);
        Click(items_->drums);
        QCOMPARE(tree_->SelectedItem(), items_->drums);
        QCOMPARE(list_.shown.size(), std::size_t{1});
        QCOMPARE(chosen.count(), 0);

        // The spy was made after the click on Guitars and the click on Drums emits nothing, so
        // this click brings its count to 1.
        Click(items_->top);
        QCOMPARE(list_.shown.back(), KeywordsOf(tree_->Data(), items_->top));
        QCOMPARE(chosen.count(), 1);
        // The top list stops at Drums, the first subcategory without a list.
        QCOMPARE(KeywordsOf(tree_->Data(), items_->top)->size(), std::size_t{1});
    }

    void ChoosingWithKeysShowsTheList() {
        tree_->expandAll();
        tree_->setFocus();
        // Gives the keys a known starting item. The list shown by this click is cleared
        // afterwards, so the totals in the table count key presses alone.
        Click(items_->top);
        list_.shown.clear();
        // Top 200 Keywords -> Music (no list) -> Guitars -> Drums (no list) -> Books.
        const struct {
            // The shown column is a running total and not a count per step. Drums has no list, so
            // after it the total stays 1 and the last list is still that of Guitars; Books then
            // makes it 2.
            TreeItem selected;
            const KeywordRecordList* last;
            std::size_t shown;
        } steps[] = {
            {items_->music, nullptr, 0},
            {items_->guitars, KeywordsOf(tree_->Data(), items_->guitars), 1},
            {items_->drums, KeywordsOf(tree_->Data(), items_->guitars), 1},
            {items_->books, KeywordsOf(tree_->Data(), items_->books), 2},
        };
        for (const auto& step : steps) {
            QTest::keyClick(tree_.get(), Qt::Key_Down);
            QCOMPARE(tree_->SelectedItem(), step.selected);
            QCOMPARE(list_.shown.size(), step.shown);
            // Nothing has been shown yet after the step to Music, and back() on an empty vector is
            // undefined, so null marks the step that has no last list.
            if (step.last != nullptr) {
                QCOMPARE(list_.shown.back(), step.last);
            }
        }
        // The keyboard still collapses and expands.
        QTest::keyClick(tree_.get(), Qt::Key_Left);
        // Books is current after the last step and expandAll has opened it, so Left collapses it
        // instead of moving to another item.
        QVERIFY(!tree_->isExpanded(tree_->IndexOf(items_->books)));
        QTest::keyClick(tree_.get(), Qt::Key_Right);
        QVERIFY(tree_->isExpanded(tree_->IndexOf(items_->books)));
    }

    void DoubleClickOpensTheCurrentPageAndNeverExpands() {
        const QModelIndex music = tree_->IndexOf(items_->music);
        // Both starting states are tried, because a double click that toggled the item would
        // change either of them.
        for (const bool expanded : {false, true}) {
            tree_->setExpanded(music, expanded);
            DoubleClick(items_->music);
            QCOMPARE(tree_->isExpanded(music), expanded);
        }
        QVERIFY(opened_.addresses.empty()); // Music has no list

        tree_->expandAll();
        DoubleClick(items_->guitars);
        // The top item's one record was taken from Guitars and carries that category's address, so
        // the expected addresses hold the Guitars page twice.
        DoubleClick(items_->top);
        const std::vector<std::string> expected{kGuitarsPage, kGuitarsPage};
        QCOMPARE(opened_.addresses, expected);

        // Books has a list and children: the double click opens, its state stays.
        const QModelIndex books = tree_->IndexOf(items_->books);
        DoubleClick(items_->books);
        QVERIFY(tree_->isExpanded(books));
        QCOMPARE(opened_.addresses.back(), std::string(kBooksPage));
    }

    void ContextMenuEntriesAndGreying() {
        const struct {
            TreeItem item;
            bool subItem;
        } cases[] = {{items_->top, false},
                     {items_->music, false},
                     {items_->guitars, true},
                     {items_->novels, true}};
        // The empty texts are the separators between the entries. They sit at the odd positions
        // and carry 0 as their data, so the four commands are at 0, 2, 4 and 6.
        const QStringList texts{
            "Display Page (Current)",      "", "Display Page (New Today)",       "",
            "Display Page (Ending Today)", "", "Display Page (Going Going Gone)"};
        const QList<int> ids{kCommandCurrent,     0, kCommandNewToday,      0,
                             kCommandEndingToday, 0, kCommandGoingGoingGone};
        for (const auto& c : cases) {
            const std::unique_ptr<QMenu> menu = tree_->ContextMenu(c.item);
            QVERIFY(menu != nullptr);
            const QList<QAction*> actions = menu->actions();
            QCOMPARE(actions.size(), 7);
            for (int i = 0; i < actions.size(); ++i) {
                QCOMPARE(actions[i]->text(), texts[i]);
                QCOMPARE(actions[i]->data().toInt(), ids[i]);
                // The first entry is enabled for every item, and those at 2, 4 and 6 only for a
                // subcategory. Music shows that greying does not depend on having a list: it has
                // none and its first entry is still enabled.
                const bool enabled = i == 0 || (i % 2 == 0 && c.subItem);
                QCOMPARE(actions[i]->isEnabled(), enabled);
            }
        }
        QVERIFY(tree_->ContextMenu(kNoItem) == nullptr);
    }

    void RightClickSelectsShowsAndOpensTheFourViews() {
        tree_->expandAll();
        std::vector<QStringList> shownMenus;
        int choose = 0;
        // Takes the place of running the menu on screen, so the test does not wait for a user. It
        // notes the enabled entries and triggers the one at choose, which is captured by reference
        // and so follows the loop below.
        tree_->SetMenuExec([&](QMenu& menu, const QPoint&) {
            QStringList enabled;
            for (QAction* action : menu.actions()) {
                if (action->isEnabled()) {
                    enabled << action->text();
                }
            }
            shownMenus.push_back(enabled);
            menu.actions()[choose]->trigger();
        });
        // Steps by two to pass over the separators.
        for (choose = 0; choose <= 6; choose += 2) {
            // Moves the selection away first. Without it Guitars would still be selected from the
            // round before, and the check could not tell whether the right click selects.
            Click(items_->top);
            Click(items_->guitars, Qt::RightButton);
            QCOMPARE(tree_->SelectedItem(), items_->guitars);
            QCOMPARE(list_.shown.back(), KeywordsOf(tree_->Data(), items_->guitars));
        }
        QCOMPARE(shownMenus.size(), std::size_t{4});
        QCOMPARE(shownMenus.front().size(), 4);
        // The current page is opened unchanged. For the others "list/" gives way to the part for
        // the view, so Guitars/list/index.html becomes Guitars/newtoday/all/index.html.
        const std::vector<std::string> expected{
            kGuitarsPage,
            "http://listings.usa.localhost/Music/Guitars/newtoday/all/index.html",
            "http://listings.usa.localhost/Music/Guitars/endtoday/all/index.html",
            "http://listings.usa.localhost/Music/Guitars/going/all/index.html",
        };
        QCOMPARE(opened_.addresses, expected);

        // A top-level item offers only the current page; every "list/" is replaced.
        opened_.addresses.clear();
        choose = 0;
        Click(items_->books, Qt::RightButton);
        QCOMPARE(shownMenus.back(), QStringList{"Display Page (Current)"});
        QCOMPARE(opened_.addresses, std::vector<std::string>{kBooksPage});
        QCOMPARE(CategoryViewAddress(kBooksPage, CategoryView::GoingGoingGone),
                 std::string("http://listings.usa.localhost/Books/going/all/more/going/all/"));
    }

    void RightClickOnEmptySpaceShowsNoMenu() {
        int menus = 0;
        tree_->SetMenuExec([&](QMenu&, const QPoint&) { ++menus; });
        Click(items_->top);
        list_.shown.clear();
        // Five pixels above the bottom edge, below the last row. The check that follows makes sure
        // no item lies there, or the test would prove nothing.
        const QPoint below(20, tree_->viewport()->height() - 5);
        QVERIFY(!tree_->indexAt(below).isValid());
        QTest::mouseClick(tree_->viewport(), Qt::RightButton, {}, below);
        QCOMPARE(menus, 0);
        // An ordinary selection change could clear the current item on a click beside the rows;
        // here Top must stay selected and nothing may be sent to the list.
        QCOMPARE(tree_->SelectedItem(), items_->top);
        QVERIFY(list_.shown.empty());
    }

    void RightClickOnAnExpandButtonDoesNotSelect() {
        int menus = 0;
        tree_->SetMenuExec([&](QMenu&, const QPoint&) { ++menus; });
        Click(items_->top);
        list_.shown.clear();
        const QRect text = tree_->visualRect(tree_->IndexOf(items_->books));
        // The expand button lies in the indentation to the left of the item's rectangle, so half
        // an indentation back from its left edge lands on it. Books has a child and therefore has
        // such a button.
        const QPoint button(text.left() - tree_->indentation() / 2, text.center().y());
        QTest::mouseClick(tree_->viewport(), Qt::RightButton, {}, button);
        QCOMPARE(menus, 1);
        // Here the selected item and the shown list part ways: Top stays selected while the menu
        // and the keyword list belong to Books.
        QCOMPARE(tree_->SelectedItem(), items_->top);
        // The item under the pointer still shows its list.
        QCOMPARE(list_.shown,
                 std::vector<const KeywordRecordList*>{KeywordsOf(tree_->Data(), items_->books)});
    }

    void CommandsOnAnItemWithoutListDoNothing() {
        Click(items_->music);
        for (const CategoryView view : {CategoryView::Current, CategoryView::NewToday}) {
            // The command takes no item and works on the selected one. Music has no list, hence an
            // empty address, and an empty address must not reach the open function.
            tree_->OpenCategoryView(view);
        }
        QVERIFY(opened_.addresses.empty());
        QCOMPARE(tree_->CategoryAddress(items_->music), std::string());
        QCOMPARE(tree_->CategoryAddress(items_->top), std::string(kGuitarsPage));
    }

    void SearchingNamesAreSplitAtTheMarker() {
        // The marker is "  -  Searching", with two blanks on each side of the hyphen and a capital
        // S. The first marker wins, and the second part starts with six blanks before the hyphen
        // instead of two. Without a marker the whole text stays in the first part and the second
        // is empty.
        const struct {
            const char* text;
            bool split;
            const char* first;
            const char* second;
        } cases[] = {
            {"Toys  -  Searching now", true, "Toys", "      -  Searching now"},
            {"  -  Searching", true, "", "      -  Searching"},
            {"A  -  Searching  -  Searching", true, "A", "      -  Searching  -  Searching"},
            {"Toys - Searching", false, "Toys - Searching", ""},
            {"Toys  -  searching", false, "Toys  -  searching", ""},
            {"", false, "", ""},
        };
        for (const auto& c : cases) {
            const SearchingSplit parts = SplitSearchingText(QString::fromLatin1(c.text));
            QCOMPARE(parts.split, c.split);
            QCOMPARE(parts.first, QString::fromLatin1(c.first));
            QCOMPARE(parts.second, QString::fromLatin1(c.second));
        }
    }

    void PaintsItemsInTheirColoursAndTheSearchingPartInGreen() {
        tree_->clearFocus();
        Click(items_->music);
        // The click above selects Music but also gives the tree the focus, so the focus has to be
        // taken away again before the picture is made.
        tree_->clearFocus();
        QVERIFY(!tree_->hasFocus());
        // Grabbing the viewport, not the whole widget, keeps the picture's coordinates equal to
        // those of visualRect.
        const QImage image = tree_->viewport()->grab().toImage();
        // Counts the pixels whose red, green and blue each differ by less than 40 from the wanted
        // colour. Smoothed letter edges blend with the background, so an exact match would miss
        // much of the text.
        const auto countNear = [&](const QRect& rect, const QColor& colour) {
            int count = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y) {
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (std::abs(pixel.red() - colour.red()) < 40 &&
                        std::abs(pixel.green() - colour.green()) < 40 &&
                        std::abs(pixel.blue() - colour.blue()) < 40) {
                        ++count;
                    }
                }
            }
            return count;
        };
        const QRect searching = tree_->visualRect(tree_->IndexOf(items_->searching));
        const QRect books = tree_->visualRect(tree_->IndexOf(items_->books));
        const QRect music = tree_->visualRect(tree_->IndexOf(items_->music));
        QVERIFY(countNear(searching, kSearchingColour) > 10);
        QVERIFY(countNear(searching, QColor(0, 0, 255)) > 10);
        QCOMPARE(countNear(books, kSearchingColour), 0);
        QVERIFY(countNear(books, QColor(0, 0, 255)) > 10);
        // The selection stays shown without the focus, the text in the item's own colour.
        QVERIFY(countNear(music, CategoryItemDelegate::kUnfocusedSelection) > 100);
        QVERIFY(countNear(music, QColor(0, 0, 255)) > 10);
        // The green part starts after the first part's text.
        int firstGreen = image.width();
        // Looks for the leftmost pixel of exactly the searching colour, without the tolerance used
        // above, so that blended edge pixels do not move the result.
        for (int y = searching.top(); y <= searching.bottom(); ++y) {
            for (int x = searching.left(); x <= searching.right(); ++x) {
                if (image.pixelColor(x, y) == kSearchingColour) {
                    firstGreen = std::min(firstGreen, x);
                }
            }
        }
        const int firstPart =
            QFontMetrics(tree_->IndexOf(items_->searching).data(Qt::FontRole).value<QFont>())
                .horizontalAdvance(QStringLiteral("Toys"));
        // With a left edge of 20 and "Toys" 30 pixels wide, the first green pixel must be at 56 or
        // further right, so the two parts cannot overlap.
        QVERIFY(firstGreen >= searching.left() + firstPart + 6);
        QVERIFY(tree_->sizeHintForIndex(tree_->IndexOf(items_->searching)).width() > firstPart + 6);

        // With the focus the control draws the selection itself.
        tree_->activateWindow();
        tree_->setFocus();
        // Activation and focus arrive with later window system events, so this waits for them
        // before the second picture is made.
        QTRY_VERIFY(tree_->hasFocus());
        const QImage focused = tree_->viewport()->grab().toImage();
        const QColor highlight = tree_->palette().color(QPalette::Active, QPalette::Highlight);
        int highlighted = 0;
        int unfocusedShade = 0;
        for (int y = music.top(); y <= music.bottom(); ++y) {
            for (int x = music.left(); x <= music.right(); ++x) {
                highlighted += focused.pixelColor(x, y) == highlight ? 1 : 0;
                unfocusedShade +=
                    focused.pixelColor(x, y) == CategoryItemDelegate::kUnfocusedSelection ? 1 : 0;
            }
        }
        QVERIFY(highlighted > 100);
        // The two ways of marking the selection must not mix: with the focus, no pixel of the
        // unfocused shade may remain in the row.
        QCOMPARE(unfocusedShade, 0);
    }

    void DeleteAllKeywordItemsLeavesAnEmptyView() {
        tree_->expandAll();
        Click(items_->guitars);
        list_.shown.clear();
        std::size_t itemsWhenReleased = 0;
        // Reads the item count at the moment of the signal. Seven means that all items of the
        // small tree still exist then, so a receiver can let go of its list pointers before the
        // records are released.
        connect(tree_.get(), &CategoryTreeView::AttachmentsReleased, this,
                [&] { itemsWhenReleased = tree_->Data().ItemCount(); });
        tree_->DeleteAllKeywordItems();
        // The sink is told exactly once, with null, to drop the list it was showing.
        QCOMPARE(list_.shown, std::vector<const KeywordRecordList*>{nullptr});
        QCOMPARE(itemsWhenReleased, std::size_t{7});
        QVERIFY(tree_->Data().empty());
        QCOMPARE(tree_->Model().rowCount(), 0);
        QCOMPARE(tree_->SelectedItem(), kNoItem);
        QVERIFY(!tree_->Showing());
        // Painting, clicks and keys on the empty view touch nothing.
        tree_->viewport()->repaint();
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        QTest::keyClick(tree_.get(), Qt::Key_Down);
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, QPoint(30, 10));
        // The one entry is still the null from the emptying, so the clicks and the key press above
        // sent nothing further.
        QCOMPARE(list_.shown.size(), std::size_t{1});
        QVERIFY(opened_.addresses.empty());

        // Refilled, it shows the new tree.
        SmallTree again(tree_->Data());
        tree_->TreeFilled(tree_->Data());
        QCOMPARE(tree_->Model().rowCount(), 4);
    }

    void ExportWritesTheTopListWhateverIsSelected() {
        test::TempDir dir;
        Click(items_->books);
        const std::string path = dir.File("top.txt");
        QVERIFY(tree_->ExportTopKeywords(path).ok());
        // Books is selected and holds "atlas", yet the file has the top list's "fender". Each row
        // is the position, four tabs and the keyword, and lines end in CR LF.
        QCOMPARE(test::ReadFile(path), std::string("\tTodays Top 200 Keywords\r\n\r\n"
                                                   "Position\t\t\tKeyword\r\n\r\n"
                                                   "1\t\t\t\tfender\r\n"));
        // While a load fills the data, the export writes the headings only.
        tree_->DeleteAllKeywordItems();
        // The data is complete here, top list included, but TreeFilled has not been called. The
        // export goes by what the view shows and not by what the data holds.
        SmallTree loading(tree_->Data());
        QVERIFY(tree_->ExportTopKeywords(path).ok());
        QCOMPARE(test::ReadFile(path),
                 std::string("\tTodays Top 200 Keywords\r\n\r\nPosition\t\t\tKeyword\r\n\r\n"));
        // The outcome follows from the file name: .txt is written, while .doc is turned down as an
        // unknown extension.
        QCOMPARE(tree_->ExportTopKeywords(dir.File("top.doc")).outcome,
                 ExportOutcome::UnknownExtension);
    }

    void LoaderFillsTheTreeFromTheSampleMarketplace() {
        sample::SampleServer server{sample::SampleOptions{}};
        QVERIFY(server.Start());
        test::TempDir dir;
        const std::string ini = dir.File("bidmoor.ini");
        QVERIFY(server.WriteSettings(ini));
        HeadlessServices services(Settings::Load(ini),
                                  "http://www.vendor.localhost:" + std::to_string(server.Port()));
        KeywordTreeView tree;
        // Two sinks keep two paths apart: loaderList gets what the loader sends itself, chosenList
        // what the view sends when an item is chosen.
        RecordingList loaderList;
        RecordingList chosenList;
        tree.SetAttachmentSink(&chosenList);
        tree.resize(395, 400);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        KeywordsLoad thread(SiteId::USA);
        thread.SetServices(&services);
        thread.SetTree(&tree.Data());
        thread.SetTreeSink(&tree);
        thread.SetKeywordListSink(&loaderList);
        thread.Start();
        // The waiting macro keeps the GUI thread's events running while the loader works, for at
        // most 30 seconds. A plain Wait in its place would block them.
        QTRY_VERIFY_WITH_TIMEOUT(thread.Finished(), 30000);
        thread.Wait();
        // What the loader posted comes with the GUI thread's next events.
        QTRY_VERIFY(tree.Showing());
        QTRY_VERIFY(!loaderList.shown.empty());
        QVERIFY(tree.Model().rowCount() > 1);
        const QModelIndex first = tree.Model().index(0, 0);
        QCOMPARE(first.data().toString(), QStringLiteral("Top 200 Keywords"));
        const KeywordRecordList* top = KeywordsOf(tree.Data(), tree.ItemOf(first));
        QVERIFY(top != nullptr && !top->empty());
        QCOMPARE(loaderList.shown, std::vector<const KeywordRecordList*>{top});

        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(first).center());
        // The single entry also shows that filling the tree chose nothing by itself; only the
        // click did.
        QCOMPARE(chosenList.shown, std::vector<const KeywordRecordList*>{top});
        QCOMPARE(tree.Model().index(1, 0).data(Qt::FontRole).value<QFont>().weight(), QFont::Bold);
        // Emptying sends a null list to the sink. chosenList is declared after the tree and is
        // destroyed before it, so this is done while the sink still exists.
        tree.DeleteAllKeywordItems();
    }
};

} // namespace bidmoor

// Creates the application object and runs the private slots as tests. The class declares Q_OBJECT
// in a .cpp file, so its generated meta-object code has to be included below.
QTEST_MAIN(bidmoor::CategoryTreeTest)
#include "category_tree_test.moc"
