#include "base/category_tree_data.h"

#include "base/background_release.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// An attachment that writes its name into `released` when it goes.
class Marker final : public TreeAttachment {
public:
    Marker(std::string name, std::vector<std::string>& released)
        : name_(std::move(name)), released_(released) {}
    ~Marker() override { released_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& released_;
};

class OtherKind final : public TreeAttachment {};

TEST(CategoryTreeData, ItemsKeepFileOrderUnderTheirParents) {
    CategoryTreeData tree;
    const TreeItem a = tree.InsertItem("A");
    const TreeItem a1 = tree.InsertItem("A1", a);
    const TreeItem b = tree.InsertItem("B");
    const TreeItem a2 = tree.InsertItem("A2", a);
    EXPECT_EQ(tree.TopLevelItems(), (std::vector<TreeItem>{a, b}));
    EXPECT_EQ(tree.Children(kNoItem), tree.TopLevelItems());
    EXPECT_EQ(tree.Children(a), (std::vector<TreeItem>{a1, a2}));
    EXPECT_EQ(tree.Parent(a2), a);
    EXPECT_EQ(tree.Parent(b), kNoItem);
    EXPECT_EQ(tree.FindChild(a, "A2"), a2);
    EXPECT_EQ(tree.FindChild(kNoItem, "B"), b);
    EXPECT_EQ(tree.FindChild(a, "B"), kNoItem);
    EXPECT_EQ(tree.ItemCount(), 4u);
    EXPECT_THROW(tree.InsertItem("x", 99), std::out_of_range);
    EXPECT_THROW(tree.Text(-2), std::out_of_range);
}

TEST(CategoryTreeData, HoldsAndHandsBackTheSubsystemsAttachment) {
    std::vector<std::string> released;
    CategoryTreeData tree;
    const TreeItem a = tree.InsertItem("A");
    EXPECT_EQ(tree.Attachment(a), nullptr);

    auto marker = std::make_unique<Marker>("first", released);
    const Marker* attached = marker.get();
    tree.SetItemAttachment(a, std::move(marker));
    EXPECT_EQ(tree.Attachment(a), attached);
    EXPECT_EQ(tree.AttachmentAs<Marker>(a), attached);
    // Another subsystem's type is never handed out as this one.
    EXPECT_EQ(tree.AttachmentAs<OtherKind>(a), nullptr);

    // Replacing releases the attachment held before; null detaches.
    tree.SetItemAttachment(a, std::make_unique<Marker>("second", released));
    EXPECT_EQ(released, std::vector<std::string>{"first"});
    tree.SetItemAttachment(a, nullptr);
    EXPECT_EQ(released, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(tree.Attachment(a), nullptr);
}

TEST(CategoryTreeData, DeleteAllReleasesTheFirstItemsAttachmentFirst) {
    std::vector<std::string> released;
    CategoryTreeData tree;
    const TreeItem top = tree.InsertItem("Top");
    const TreeItem a = tree.InsertItem("A");
    const TreeItem a1 = tree.InsertItem("A1", a);
    tree.SetItemAttachment(a1, std::make_unique<Marker>("a1", released));
    tree.SetItemAttachment(a, std::make_unique<Marker>("a", released));
    // Attached last, yet it may refer to what the others own: it must go before them.
    tree.SetItemAttachment(top, std::make_unique<Marker>("top", released));

    tree.DeleteAllKeywordItems();
    // The first goes at once, the rest on the release thread after it.
    WaitForBackgroundReleases();
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released.front(), "top");
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(tree.TopLevelItems().empty());

    // The emptied tree takes the next load from the start.
    EXPECT_EQ(tree.InsertItem("Again"), 0);
    EXPECT_EQ(tree.TopLevelItems(), std::vector<TreeItem>{0});
}

TEST(CategoryTreeData, LooksOfTheLoaders) {
    CategoryTreeData tree;
    const TreeItem a = tree.InsertItem("A");
    EXPECT_EQ(tree.Look(a), ItemLook{});
    tree.SetItemLook(a, CategoryLook());
    EXPECT_EQ(tree.Look(a), (ItemLook{0, 0, 255, "Arial", 17, 700, false}));
    EXPECT_EQ(SubcategoryLook(), (ItemLook{0, 0, 255, "Arial", 17, 0, true}));
}

} // namespace
} // namespace bidmoor
