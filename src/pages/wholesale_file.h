#pragma once
// The reader of the vendor's wholesale file: categories, subcategories and their supplier lists,
// into the same tree data the category trees use.

#include "base/category_tree_data.h"
#include "pages/keyword_record.h"
#include "pages/keyword_tree.h"

#include <memory>
#include <string>
#include <string_view>

namespace bidmoor {

// The wholesale tree: categories at the top level, subcategories under them; each item may carry
// a supplier list (records: keyword = company, search address = web address).
using WholesaleTreeData = CategoryTreeData;

// Builds the wholesale tree one line at a time. "~SUBOFSUBCAT~" is not a marker here, and a
// "~SUBCAT~" or "~KEYWORD~" line before the first "~CAT~" line has no item to belong to and is
// ignored.
class WholesaleFileReader {
public:
    explicit WholesaleFileReader(WholesaleTreeData& tree) : tree_(tree) {}

    // As CategoryFileReader::ShareTextOf.
    void ShareTextOf(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
    void Line(std::string_view line);

private:
    WholesaleTreeData& tree_;
    TreeItem currentCategory_ = kNoItem;
    TreeItem currentSubcategory_ = kNoItem;
    RememberedAddress categoryAddress_;
    std::shared_ptr<const std::string> text_;
    LineLayout layout_; // of the line being read, its room kept from line to line
};

} // namespace bidmoor
