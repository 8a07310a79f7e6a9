#pragma once
// The trees that keywords and wholesale load and print.

#include "app/load_controller.h"
#include "base/category_tree_data.h"

#include <ostream>

namespace bidmoor::cli {

// Each item indented by two blanks a level; `counts` adds its keyword count ("-" without a
// list), `suppliers` the records of its list with their addresses.
void PrintTree(std::ostream& out, const CategoryTreeData& tree, bool counts, bool suppliers);

} // namespace bidmoor::cli
