#pragma once
// The export of a site's "Top 200 Keywords" list.

#include "base/category_tree_data.h"
#include "export/list_export.h"

#include <string>
#include <vector>

namespace bidmoor {

// Writes the first top-level item's list (whatever is selected) in the form the file name's
// extension selects. Without a list, the headings only.
ExportResult ExportTopKeywords(const CategoryTreeData& tree, const std::string& path);
std::string RenderTopKeywords(const CategoryTreeData& tree, ExportForm form);
// The rows those write.
std::vector<TopKeywordExportRow> TopKeywordRows(const CategoryTreeData& tree);

} // namespace bidmoor
