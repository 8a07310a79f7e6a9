#include "controls/gui/category_tree_view.h"

#include "base/gui/gui_thread.h"
#include "base/gui/requested_font.h"
#include "controls/gui/category_item_delegate.h"

#include <QCommonStyle>
#include <QHeaderView>
#include <QMouseEvent>
#include <QProxyStyle>

namespace bidmoor {

namespace {

// The platform styles draw no lines between tree items; the common style draws dotted lines and
// boxed plus and minus buttons, so the branches are taken from it and everything else from the
// application's style.
class BranchLinesStyle final : public QProxyStyle {
public:
    BranchLinesStyle() : lines_(new QCommonStyle) { lines_->setParent(this); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorBranch) {
            lines_->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    QCommonStyle* lines_;
};

} // namespace

CategoryTreeView::CategoryTreeView(QWidget* parent)
    : QTreeView(parent), model_(new CategoryTreeModel(data_, this)) {
    auto* style = new BranchLinesStyle;
    style->setParent(this);
    setStyle(style);
    setModel(model_);
    setItemDelegate(new CategoryItemDelegate(this));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(RequestedFont("Arial", 17, true));
    // The selection stays shown without the focus, in the shade the item painting uses then.
    QPalette shades = palette();
    shades.setColor(QPalette::Inactive, QPalette::Highlight,
                    CategoryItemDelegate::kUnfocusedSelection);
    setPalette(shades);
    // Right button presses reach mousePressEvent; no context menu event is made of them.
    setContextMenuPolicy(Qt::PreventContextMenu);
    header()->setStretchLastSection(true);
}

CategoryTreeView::~CategoryTreeView() {
    // The model reads the data: let it go first.
    setModel(nullptr);
    delete model_;
}

void CategoryTreeView::TreeFilled(const CategoryTreeData& tree) {
    if (&tree != &data_) {
        return;
    }
    if (OnGuiThread()) {
        ShowFilledTree();
        return;
    }
    // Dropped when the tree is emptied first: a later load may be writing it by then.
    const unsigned long emptied = emptied_.load();
    PostToGuiThread(
        [this, emptied] {
            if (emptied_.load() == emptied) {
                ShowFilledTree();
            }
        },
        this);
}

void CategoryTreeView::ShowFilledTree() {
    setUpdatesEnabled(false);
    model_->ShowData();
    setUpdatesEnabled(true);
}

void CategoryTreeView::DeleteAllKeywordItems() {
    if (list_ != nullptr) {
        list_->ShowAttachment(nullptr);
    }
    emit AttachmentsReleased();
    model_->HideData();
    ++emptied_;
    data_.DeleteAllKeywordItems();
}

TreeItem CategoryTreeView::SelectedItem() const {
    if (selectionModel() == nullptr) {
        return kNoItem;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? kNoItem : model_->Item(selected.front());
}

void CategoryTreeView::SelectItem(TreeItem item) {
    const QModelIndex index = model_->IndexOf(item);
    if (!index.isValid()) {
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void CategoryTreeView::ShowAttachmentOf(TreeItem item) {
    if (item == kNoItem) {
        return;
    }
    const TreeAttachment* attachment = data_.Attachment(item);
    if (attachment == nullptr) {
        return;
    }
    emit AttachmentChosen(attachment);
    if (list_ != nullptr) {
        list_->ShowAttachment(attachment);
    }
}

TreeItem CategoryTreeView::ItemAt(const QPoint& pos, bool* onButton) const {
    if (onButton != nullptr) {
        *onButton = false;
    }
    const QModelIndex index = indexAt(pos);
    const TreeItem item = model_->Item(index);
    if (item == kNoItem) {
        return kNoItem;
    }
    if (onButton != nullptr && !data_.Children(item).empty()) {
        // The button stands in the indentation just left of the item's text.
        const QRect text = visualRect(index);
        const int left = isRightToLeft() ? text.right() : text.left() - indentation();
        *onButton = pos.x() >= left && pos.x() < left + indentation();
    }
    return item;
}

void CategoryTreeView::RightButtonPressed(QMouseEvent*) {}

void CategoryTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        RightButtonPressed(event);
        return;
    }
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        ShowAttachmentOf(SelectedItem());
    }
}

void CategoryTreeView::keyPressEvent(QKeyEvent* event) {
    QTreeView::keyPressEvent(event);
    ShowAttachmentOf(SelectedItem());
}

void CategoryTreeView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // The selected item changes its look with the focus.
    viewport()->update();
}

void CategoryTreeView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace bidmoor
