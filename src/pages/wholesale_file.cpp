/*
 * Turns each line into tree items, carrying the current category, subcategory and last address
 * from one line to the next, so lines must come in file order. A line may hold several markers;
 * they are handled from category down to keyword list, each using what the one before has just
 * set.
 */
#include "pages/wholesale_file.h"

namespace bidmoor {

void WholesaleFileReader::Line(std::string_view line) {
    ScanLine(line, layout_);
    if (const Pos at = layout_.cat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kCatMarker.size());
        currentCategory_ = tree_.InsertItem(std::move(fields.name));
        tree_.SetItemLook(currentCategory_, CategoryLook());
        // A new category closes the old subcategory; otherwise its supplier list would land under
        // the previous category.
        currentSubcategory_ = kNoItem;
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (currentCategory_ == kNoItem) {
        return;
    }
    if (const Pos at = layout_.subcat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kSubcatMarker.size());
        currentSubcategory_ = tree_.InsertItem(std::move(fields.name), currentCategory_);
        tree_.SetItemLook(currentSubcategory_, SubcategoryLook());
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (const Pos at = layout_.keyword; at >= 0) {
        // The first company ends at the first separator found from the marker itself.
        auto list = KeywordPairs(line, layout_, at + static_cast<Pos>(kKeywordMarker.size()), at,
                                 categoryAddress_.view(), text_);
        // The list goes to the deepest item open: the subcategory if there is one, else the
        // category itself.
        SetItemKeywords(tree_,
                        currentSubcategory_ != kNoItem ? currentSubcategory_ : currentCategory_,
                        std::move(list));
    }
}

} // namespace bidmoor
