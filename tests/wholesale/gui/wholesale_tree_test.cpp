/*
 * Drives a WholesaleTreeView with simulated mouse and key input and checks selection, expansion,
 * release and refilling. A fresh view is built before each test and filled with the same five-item
 * directory. Signals from the view are recorded in shown_ and released_, and the tests compare
 * these records with the tree's data. Item handles kept in Directory let a test name an item
 * without knowing its row.
 */
#include "wholesale/gui/wholesale_tree.h"

#include "support/font_cell.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// Numbering starts at 1, so the record at index i carries number i + 1. The first address is the
// same for the whole list, while the second contains the number: Suppliers(2, "dolls") gives
// dolls1 and dolls2.
std::unique_ptr<KeywordRecordList> Suppliers(int count, const std::string& prefix) {
    auto list = std::make_unique<KeywordRecordList>();
    for (int i = 1; i <= count; ++i) {
        const std::string name = prefix + " Wholesale " + std::to_string(i);
        list->Add("http://www.vendor.localhost/wholesale/" + prefix,
                  "http://www." + prefix + std::to_string(i) + ".localhost/", name);
    }
    return list;
}

// Apparel (no suppliers) > Shoes (12), Hats (none); Toys (3) > Dolls (2).
struct Directory {
    // Handles belong to the tree that was passed to the constructor and stop being useful once
    // that tree is released.
    TreeItem apparel, shoes, hats, toys, dolls;

    // Insertion order matters: the arrow key test relies on Hats, Toys and Dolls following one
    // another on screen.
    explicit Directory(WholesaleTreeData& tree) {
        apparel = tree.InsertItem("Apparel");
        tree.SetItemLook(apparel, CategoryLook());
        shoes = tree.InsertItem("Shoes", apparel);
        tree.SetItemLook(shoes, SubcategoryLook());
        SetItemKeywords(tree, shoes, Suppliers(12, "shoes"));
        // No SetItemKeywords call for Hats or Apparel, which makes them the cases where choosing
        // an item must not announce a list.
        hats = tree.InsertItem("Hats", apparel);
        tree.SetItemLook(hats, SubcategoryLook());
        toys = tree.InsertItem("Toys");
        tree.SetItemLook(toys, CategoryLook());
        SetItemKeywords(tree, toys, Suppliers(3, "toys"));
        dolls = tree.InsertItem("Dolls", toys);
        tree.SetItemLook(dolls, SubcategoryLook());
        SetItemKeywords(tree, dolls, Suppliers(2, "dolls"));
    }
};

} // namespace

// Qt Test calls init before and cleanup after every test slot, so no selection, expansion or count
// carries over from one test to the next.
class WholesaleTreeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WholesaleTreeView> tree_;
    std::unique_ptr<Directory> items_;
    // One entry per AttachmentChosen signal, in order of arrival. An attachment of another type
    // would be stored as null by the dynamic_cast.
    std::vector<const KeywordRecordList*> shown_;
    int released_ = 0;

    // The rectangle is in viewport coordinates, which is why clicks are sent to viewport() and not
    // to the view. An item under a collapsed parent has no valid rectangle, so its parent must be
    // expanded first.
    QPoint Centre(TreeItem item) const { return tree_->visualRect(tree_->IndexOf(item)).center(); }
    void Click(TreeItem item, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(tree_->viewport(), button, {}, Centre(item));
    }

private slots:
    void init() {
        tree_ = std::make_unique<WholesaleTreeView>();
        shown_.clear();
        released_ = 0;
        // Both signals are connected before the tree is filled, so anything announced during
        // filling would be recorded too.
        connect(tree_.get(), &CategoryTreeView::AttachmentChosen, this,
                [this](const TreeAttachment* list) {
                    shown_.push_back(dynamic_cast<const KeywordRecordList*>(list));
                });
        connect(tree_.get(), &CategoryTreeView::AttachmentsReleased, this, [this] { ++released_; });
        items_ = std::make_unique<Directory>(tree_->Data());
        tree_->TreeFilled(tree_->Data());
        tree_->resize(395, 400);
        tree_->show();
        // Clicks depend on laid-out rows, so the tests wait until the window is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(tree_.get()));
    }
    void cleanup() {
        tree_.reset();
        items_.reset();
    }

    void LooksLikeTheCategoryTree() {
        QCOMPARE(tree_->font().family(), QStringLiteral("Arial"));
        QCOMPARE(test::CellHeight(tree_->font()), 17);
        QCOMPARE(tree_->font().weight(), QFont::Bold);
        QVERIFY(tree_->rootIsDecorated());
        QCOMPARE(tree_->dragDropMode(), QAbstractItemView::NoDragDrop);
        // Fonts of single rows come from the model's roles, set through SetItemLook, and can
        // differ from the font of the widget checked above.
        const QFont category = tree_->IndexOf(items_->toys).data(Qt::FontRole).value<QFont>();
        const QFont sub = tree_->IndexOf(items_->shoes).data(Qt::FontRole).value<QFont>();
        QCOMPARE(category.weight(), QFont::Bold);
        QVERIFY(!category.italic());
        QCOMPARE(sub.weight(), QFont::Normal);
        QVERIFY(sub.italic());
        QCOMPARE(tree_->IndexOf(items_->shoes).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(0, 0, 255));
    }

    void ChoosingAnItemShowsItsSuppliers() {
        // Shoes and Hats lie under Apparel and can be clicked only when it is open.
        tree_->expandAll();
        Click(items_->shoes);
        QCOMPARE(shown_.size(), std::size_t{1});
        // This compares pointers: the signal must hand out the very list stored in the tree, not
        // an equal copy.
        QCOMPARE(shown_.back(), KeywordsOf(tree_->Data(), items_->shoes));
        QCOMPARE(shown_.back()->size(), std::size_t{12});
        QCOMPARE((*shown_.back())[11].keyword(), std::string("shoes Wholesale 12"));

        // Categories without suppliers leave the list showing the previous companies.
        Click(items_->apparel);
        Click(items_->hats);
        QCOMPARE(shown_.size(), std::size_t{1});
        QCOMPARE(tree_->SelectedItem(), items_->hats);

        // The arrow keys: Hats -> Toys -> Dolls, then back up to Hats (nothing).
        tree_->setFocus();
        // The shown column is the running total of signals, not the number per step. It starts at
        // 1 from the click on Shoes, rises to 2, 3 and 4 for Toys, Dolls and Toys again, and stays
        // at 4 on Hats.
        const struct {
            int key;
            TreeItem selected;
            std::size_t shown;
        } steps[] = {
            {Qt::Key_Down, items_->toys, 2},
            {Qt::Key_Down, items_->dolls, 3},
            {Qt::Key_Up, items_->toys, 4},
            {Qt::Key_Up, items_->hats, 4},
        };
        for (const auto& step : steps) {
            QTest::keyClick(tree_.get(), step.key);
            QCOMPARE(tree_->SelectedItem(), step.selected);
            QCOMPARE(shown_.size(), step.shown);
        }
        // Index 2 is the third signal: Shoes, Toys, then Dolls.
        QCOMPARE(shown_[2], KeywordsOf(tree_->Data(), items_->dolls));
    }

    void DoubleClickExpandsAndCollapses() {
        const QModelIndex toys = tree_->IndexOf(items_->toys);
        QVERIFY(!tree_->isExpanded(toys));
        Click(items_->toys);
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, Centre(items_->toys));
        QVERIFY(tree_->isExpanded(toys));
        Click(items_->toys);
        // The position of Toys is unchanged by its own expansion, since its children open below
        // it.
        QTest::mouseDClick(tree_->viewport(), Qt::LeftButton, {}, Centre(items_->toys));
        QVERIFY(!tree_->isExpanded(toys));
    }

    void RightClickChangesNothing() {
        Click(items_->toys);
        // Drops the record of the left click, so that whatever is found afterwards comes from the
        // right click.
        shown_.clear();
        Click(items_->apparel, Qt::RightButton);
        QCOMPARE(tree_->SelectedItem(), items_->toys);
        QVERIFY(shown_.empty());
    }

    void ReleaseEmptiesTheViewAfterTheListDropsItsRows() {
        Click(items_->toys);
        std::size_t itemsWhenReleased = 0;
        // The count is read inside the signal handler, at the moment of the announcement. A value
        // of 5 shows that the items still exist while listeners let go of their lists; the checks
        // below show that they are gone afterwards.
        connect(tree_.get(), &CategoryTreeView::AttachmentsReleased, this,
                [&] { itemsWhenReleased = tree_->Data().ItemCount(); });
        tree_->Release();
        QCOMPARE(released_, 1);
        QCOMPARE(itemsWhenReleased, std::size_t{5});
        QVERIFY(tree_->Data().empty());
        QCOMPARE(tree_->Model().rowCount(), 0);
        QCOMPARE(tree_->SelectedItem(), kNoItem);
        // A key press and a repaint make the view use its current item and rows, which must work
        // with nothing left in the tree.
        QTest::keyClick(tree_.get(), Qt::Key_Down);
        tree_->viewport()->repaint();

        // The next load's tree shows every category once.
        Directory again(tree_->Data());
        tree_->TreeFilled(tree_->Data());
        // Called without a parent, rowCount counts top-level rows alone: Apparel and Toys, not
        // their three children. Leftovers of the first load would raise it above 2.
        QCOMPARE(tree_->Model().rowCount(), 2);
        QCOMPARE(tree_->Model().index(1, 0).data().toString(), QStringLiteral("Toys"));
    }

    void FillFromAnotherThreadIsPostedToTheGuiThread() {
        tree_->Release();
        // The GUI thread is blocked in join while the loader fills the data, so the two threads do
        // not touch the tree at the same time.
        std::thread loader([&] {
            Directory filled(tree_->Data());
            tree_->TreeFilled(tree_->Data());
        });
        // The loader returns without waiting; the GUI thread shows the tree at its next events.
        loader.join();
        QVERIFY(!tree_->Showing());
        // QTRY_VERIFY runs the event loop while it waits, which lets the posted fill arrive. The
        // plain check before it processes no events and so still sees the old state.
        QTRY_VERIFY(tree_->Showing());
        QCOMPARE(tree_->Model().rowCount(), 2);
    }
};

} // namespace bidmoor

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(bidmoor::WholesaleTreeTest)
#include "support/font_cell.h"
#include "wholesale_tree_test.moc"
