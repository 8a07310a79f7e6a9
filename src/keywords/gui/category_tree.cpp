/*
 * Opens a category's listing pages from the keyword tree by double click or context menu, and
 * exports the top list. An item has no address of its own: it is taken from the first record of
 * its keyword list, so items without records open nothing. Both gestures end in OpenCategoryView,
 * which works on the selected item and passes the finished address to Open. Opening and running
 * the menu can each be replaced by a function set from outside.
 */
#include "keywords/gui/category_tree.h"

#include "base/browser_launch.h"
#include "controls/gui/context_menu.h"

#include <QAction>
#include <QMouseEvent>

namespace bidmoor {

namespace {

struct ViewCommand {
    const char* text;
    int id;
    CategoryView view;
};

// The menu shows its commands in this order.
constexpr ViewCommand kViewCommands[] = {
    {"Display Page (Current)", kCommandCurrent, CategoryView::Current},
    {"Display Page (New Today)", kCommandNewToday, CategoryView::NewToday},
    {"Display Page (Ending Today)", kCommandEndingToday, CategoryView::EndingToday},
    {"Display Page (Going Going Gone)", kCommandGoingGoingGone, CategoryView::GoingGoingGone},
};

} // namespace

KeywordTreeView::KeywordTreeView(QWidget* parent) : CategoryTreeView(parent), ownMessages_(this) {
    setExpandsOnDoubleClick(false);
}

std::string KeywordTreeView::CategoryAddress(TreeItem item) const {
    // Data() is read only while the tree is showing; otherwise the answer is an empty address.
    if (item == kNoItem || !Showing()) {
        return {};
    }
    const KeywordRecordList* list = KeywordsOf(Data(), item);
    if (list == nullptr || list->empty()) {
        return {};
    }
    return std::string(list->front().categoryAddress());
}

void KeywordTreeView::OpenCategoryView(CategoryView view) {
    const TreeItem item = SelectedItem();
    const KeywordRecordList* list = item == kNoItem ? nullptr : KeywordsOf(Data(), item);
    if (list == nullptr || list->empty()) {
        return;
    }
    Open(CategoryViewAddress(list->front().categoryAddress(), view));
}

void KeywordTreeView::Open(const std::string& address) {
    // A function set with SetOpen takes over completely: neither the settings nor the messages are
    // used then.
    if (open_) {
        open_(address);
        return;
    }
    Messages& messages = messages_ != nullptr ? *messages_ : ownMessages_;
    if (settings_ != nullptr) {
        OpenInBrowser(address, *settings_, messages);
    } else {
        OpenInBrowser(address, std::string(), messages);
    }
}

std::unique_ptr<QMenu> KeywordTreeView::ContextMenu(TreeItem item) {
    if (item == kNoItem) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>(QStringLiteral("Category Menu"), this);
    const bool topLevel = Data().Parent(item) == kNoItem;
    for (const ViewCommand& command : kViewCommands) {
        QAction* action =
            AddContextMenuCommand(*menu, QString::fromLatin1(command.text), command.id);
        // Only the Current view is offered for a top-level item; its subcategories get all four.
        action->setEnabled(command.view == CategoryView::Current || !topLevel);
        const CategoryView view = command.view;
        connect(action, &QAction::triggered, this, [this, view] { OpenCategoryView(view); });
    }
    return menu;
}

void KeywordTreeView::RightButtonPressed(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    bool onButton = false;
    const TreeItem item = ItemAt(pos, &onButton);
    if (item == kNoItem) {
        return;
    }
    // A press on the item's button leaves the selection alone, yet the item's keywords are still
    // shown and its menu still opens.
    if (!onButton) {
        SelectItem(item);
    }
    ShowAttachmentOf(item);
    std::unique_ptr<QMenu> menu = ContextMenu(item);
    const QPoint global = viewport()->mapToGlobal(pos);
    if (menuExec_) {
        // The menu is destroyed when this method returns, so the function has to be finished with
        // it by then.
        menuExec_(*menu, global);
    } else {
        menu->exec(global);
    }
}

void KeywordTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The control's own double click would expand or collapse the item.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    OpenCategoryView(CategoryView::Current);
}

ExportResult KeywordTreeView::ExportTopKeywords(const std::string& path) const {
    if (!Showing()) {
        // An empty tree goes through the same export, which keeps Data() untouched while nothing
        // is showing.
        const CategoryTreeData empty;
        return bidmoor::ExportTopKeywords(empty, path);
    }
    return bidmoor::ExportTopKeywords(Data(), path);
}

} // namespace bidmoor
