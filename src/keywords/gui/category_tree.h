#pragma once
// One site's category tree of the Keywords view: "Top 200 Keywords" first, then the categories
// with their subcategories. Choosing an item shows its keywords in the site's keyword list; the
// double click and the context menu open the category's listing pages in the browser.

#include "base/gui/qt_messages.h"
#include "base/messages.h"
#include "controls/gui/category_tree_view.h"
#include "export/list_export.h"
#include "keywords/top_keywords_export.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "pages/keyword_tree.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <string>

namespace bidmoor {

// The commands of "Category Menu".
inline constexpr int kCategoryMenuId = 148;
inline constexpr int kCommandCurrent = 32777;
inline constexpr int kCommandNewToday = 32778;
inline constexpr int kCommandEndingToday = 32779;
inline constexpr int kCommandGoingGoingGone = 32790;

class KeywordTreeView final : public CategoryTreeView {
    Q_OBJECT
public:
    using OpenFunction = std::function<void(const std::string& address)>;
    using MenuExec = std::function<void(QMenu& menu, const QPoint& globalPos)>;

    explicit KeywordTreeView(QWidget* parent = nullptr);

    // 0 for the UK tree, 1 for the USA tree.
    void SetSite(int site) { site_ = site; }
    int site() const { return site_; }

    // How addresses are opened; an empty function restores the default, which hands the address
    // to OpenInBrowser with the settings' browser command (xdg-open without settings).
    void SetOpen(OpenFunction open) { open_ = std::move(open); }
    void SetSettings(const Settings* settings) { settings_ = settings; }
    // Where the browser's failure is told; null: a message box owned by the tree.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // How the context menu is run; the default runs it modally at the pointer.
    void SetMenuExec(MenuExec exec) { menuExec_ = std::move(exec); }

    // The category address of the first record of the item's list; empty without records.
    std::string CategoryAddress(TreeItem item) const;
    // Opens the selected item's category address in the view; nothing without records.
    void OpenCategoryView(CategoryView view);

    // "Category Menu" for `item` (the item under the pointer), without running it: the four views
    // with a blank greyed entry between each two, all but "Current" greyed for a top-level item.
    // Its commands act on the selected item. Null for kNoItem.
    std::unique_ptr<QMenu> ContextMenu(TreeItem item);

    // The first top-level item's list, whatever is selected; the headings only while the tree is
    // being loaded or has no list.
    ExportResult ExportTopKeywords(const std::string& path) const;

protected:
    void RightButtonPressed(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Open(const std::string& address);

    int site_ = 1;
    OpenFunction open_;
    MenuExec menuExec_;
    const Settings* settings_ = nullptr;
    Messages* messages_ = nullptr;
    QtMessages ownMessages_;
};

} // namespace bidmoor
