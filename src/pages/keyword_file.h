#pragma once
// The reader of a site's category keyword file: one line at a time into a category tree.

#include "base/category_tree_data.h"
#include "pages/keyword_record.h"
#include "pages/keyword_tree.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bidmoor {

// Builds a category tree from the keyword file, one line at a time. Construction inserts
// "Top 200 Keywords" as the first top-level item and makes it the current category; Finish()
// computes the top list.
class CategoryFileReader {
public:
    // `stepProgress` runs once per "~CAT~" line. No line waits: the tree is handed to its view
    // in one step once the file is read, so a pause would only keep the seller waiting.
    explicit CategoryFileReader(CategoryTreeData& tree, std::function<void()> stepProgress = {});

    // The text the lines handed to Line are views of, when they are: the keyword lists then
    // refer to it rather than copy their texts.
    void ShareTextOf(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
    void Line(std::string_view line);
    // The top list, attached to "Top 200 Keywords".
    const KeywordRecordList* Finish();

private:
    CategoryTreeData& tree_;
    std::function<void()> stepProgress_;
    TreeItem currentCategory_ = kNoItem;
    TreeItem currentSubcategory_ = kNoItem;
    TreeItem currentSubSubcategory_ = kNoItem;
    RememberedAddress categoryAddress_;
    std::shared_ptr<const std::string> text_;
    LineLayout layout_; // of the line being read, its room kept from line to line
};

} // namespace bidmoor
