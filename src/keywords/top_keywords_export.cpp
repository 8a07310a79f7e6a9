/*
 * Turns the keyword list of the tree's first top-level item into export rows, which the file
 * export and the text rendering share. The rows hold copies of the texts, so they don't depend on
 * the tree afterwards.
 */
#include "keywords/top_keywords_export.h"

#include "pages/keyword_tree.h"

namespace bidmoor {

std::vector<TopKeywordExportRow> TopKeywordRows(const CategoryTreeData& tree) {
    std::vector<TopKeywordExportRow> rows;
    if (tree.TopLevelItems().empty()) {
        return rows;
    }
    // An item without a keyword list yields no rows, just as an empty tree does.
    if (const KeywordRecordList* list = KeywordsOf(tree, tree.TopLevelItems().front())) {
        rows.reserve(list->size());
        for (const KeywordRecord* record : *list) {
            rows.push_back({std::string(record->keyword()), std::string(record->searchAddress())});
        }
    }
    return rows;
}

ExportResult ExportTopKeywords(const CategoryTreeData& tree, const std::string& path) {
    return ExportTopKeywords(path, TopKeywordRows(tree));
}

std::string RenderTopKeywords(const CategoryTreeData& tree, ExportForm form) {
    return RenderTopKeywords(form, TopKeywordRows(tree));
}

} // namespace bidmoor
