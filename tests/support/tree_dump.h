#pragma once
// Trees and keyword lists as text, so that a test compares a whole tree in one expectation.

#include "base/category_tree_data.h"
#include "pages/keyword_record.h"

#include <string>

namespace bidmoor::test {

// One item a line, two blanks of indent per level, the name, a tab and the size of its keyword
// list ("-" without one).
std::string DumpListSizes(const CategoryTreeData& tree);
// One item a line, two blanks of indent per level; under each item its records as
// "- keyword|search address|category address".
std::string DumpRecords(const CategoryTreeData& tree);
// The keywords of a list joined by ","; "(none)" without a list.
std::string KeywordTexts(const KeywordRecordList* list);

} // namespace bidmoor::test
