/*
 * Turns marker lines into a category tree of up to three levels and hangs keyword lists on its
 * items. Each line is scanned once into a layout, from which the fields are cut. The current items
 * and the remembered address carry over from line to line, so lines must come in file order, with
 * Finish after the last.
 */
#include "pages/keyword_file.h"

namespace bidmoor {

CategoryFileReader::CategoryFileReader(CategoryTreeData& tree, std::function<void()> stepProgress)
    : tree_(tree), stepProgress_(std::move(stepProgress)) {
    currentCategory_ = tree_.InsertItem(std::string(kTopKeywordsItem));
    tree_.SetItemLook(currentCategory_, CategoryLook());
}

void CategoryFileReader::Line(std::string_view line) {
    ScanLine(line, layout_);
    if (const Pos at = layout_.cat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kCatMarker.size());
        currentCategory_ = tree_.InsertItem(std::move(fields.name));
        tree_.SetItemLook(currentCategory_, CategoryLook());
        // Otherwise keywords that follow this category directly would land on an item of the
        // previous one.
        currentSubcategory_ = kNoItem;
        currentSubSubcategory_ = kNoItem;
        categoryAddress_.Set(line, fields.address, text_);
        if (stepProgress_) {
            stepProgress_();
        }
    }
    if (const Pos at = layout_.subcat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kSubcatMarker.size());
        currentSubcategory_ = tree_.InsertItem(std::move(fields.name), currentCategory_);
        tree_.SetItemLook(currentSubcategory_, SubcategoryLook());
        currentSubSubcategory_ = kNoItem;
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (const Pos at = layout_.subOfSubcat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kSubOfSubcatMarker.size());
        // Without a current subcategory the item goes to the top level.
        currentSubSubcategory_ = tree_.InsertItem(std::move(fields.name), currentSubcategory_);
        tree_.SetItemLook(currentSubSubcategory_, SubcategoryLook());
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (const Pos at = layout_.keyword; at >= 0) {
        const Pos fieldStart = at + static_cast<Pos>(kKeywordMarker.size());
        auto list =
            KeywordPairs(line, layout_, fieldStart, fieldStart, categoryAddress_.view(), text_);
        // The deepest current item owns the keywords: after a category and a subcategory line,
        // that is the subcategory.
        const TreeItem owner = currentSubSubcategory_ != kNoItem ? currentSubSubcategory_
                               : currentSubcategory_ != kNoItem  ? currentSubcategory_
                                                                 : currentCategory_;
        // A second keyword line for the same owner replaces its list instead of extending it.
        SetItemKeywords(tree_, owner, std::move(list));
    }
}

// The top list points at records of the attached lists, and a later Line could release one of
// those.
const KeywordRecordList* CategoryFileReader::Finish() {
    return BuildTopKeywords(tree_);
}

} // namespace bidmoor
