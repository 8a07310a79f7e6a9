#pragma once
// The tree control both category trees and the wholesale tree are made of: it owns the tree data
// its loader fills, shows it once the loader is done, paints every item in its own look, and hands
// the attachment (list) of the item the user chooses to the list beside it.
//
// Threads: the loader writes Data() while the view shows nothing; TreeFilled (the loader's
// thread) has the view show it, posted to the GUI thread. Everything else runs on the GUI thread.

#include "base/category_tree_data.h"
#include "controls/gui/category_tree_model.h"

#include <QTreeView>

#include <atomic>

namespace bidmoor {

class CategoryTreeView : public QTreeView, public TreeFillSink {
    Q_OBJECT
public:
    explicit CategoryTreeView(QWidget* parent = nullptr);
    ~CategoryTreeView() override;

    // What the loader fills (its SetTree) before it calls TreeFilled.
    CategoryTreeData& Data() { return data_; }
    const CategoryTreeData& Data() const { return data_; }
    // The data is complete and the view shows it (false while a load fills it).
    bool Showing() const { return model_->showing(); }

    // Where the attachment of a chosen item goes (the keyword list, or the sites list); may be
    // null. It is also told (with null) to drop what it shows before the attachments are released.
    void SetAttachmentSink(AttachmentSink* list) { list_ = list; }

    // On the GUI thread the view shows the tree at once; from another thread that is posted
    // there, and dropped when the tree is emptied first.
    void TreeFilled(const CategoryTreeData& tree) override;

    // Empties the view, tells the list to drop what it shows, then releases every attachment and
    // deletes all items. GUI thread.
    void DeleteAllKeywordItems();

    // The selected item, or kNoItem.
    TreeItem SelectedItem() const;
    // Selects the item (as the control does for a click, without showing its list).
    void SelectItem(TreeItem item);
    QModelIndex IndexOf(TreeItem item) const { return model_->IndexOf(item); }
    TreeItem ItemOf(const QModelIndex& index) const { return model_->Item(index); }
    CategoryTreeModel& Model() { return *model_; }

signals:
    // An item with an attachment was chosen with the mouse or a key.
    void AttachmentChosen(const bidmoor::TreeAttachment* attachment);
    // The attachments are about to be released: drop every pointer taken from them.
    void AttachmentsReleased();

protected:
    // Shows the item's attachment when it has one; otherwise changes nothing.
    void ShowAttachmentOf(TreeItem item);
    // The item of the row at `pos` (viewport coordinates), anywhere on the row; `onButton` tells
    // whether the point lies on the item's expand button.
    TreeItem ItemAt(const QPoint& pos, bool* onButton = nullptr) const;
    // A right button press; the tree itself does nothing with it.
    virtual void RightButtonPressed(QMouseEvent* event);

    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowFilledTree();

    CategoryTreeData data_;
    CategoryTreeModel* model_;
    AttachmentSink* list_ = nullptr;
    // Counts the empties, so that a fill posted before one is dropped.
    std::atomic<unsigned long> emptied_{0};
};

} // namespace bidmoor
