/*
 * Turns a category tree or a keyword list into text. Dump walks the top-level items and DumpItem
 * their descendants, each parent before its children, and both leave the text of an item to the
 * `line` callable they are given. The two public tree dumps differ only in that callable.
 */
#include "support/tree_dump.h"

#include "pages/keyword_tree.h"

namespace bidmoor::test {

namespace {

template <typename Line>
void DumpItem(const CategoryTreeData& tree, TreeItem item, int depth, std::string& out,
              const Line& line) {
    // An item at depth 2 is indented by 4 blanks, a top-level one by none.
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    line(indent, item, out);
    for (const TreeItem child : tree.Children(item)) {
        DumpItem(tree, child, depth + 1, out, line);
    }
}

template <typename Line> std::string Dump(const CategoryTreeData& tree, const Line& line) {
    std::string out;
    for (const TreeItem item : tree.TopLevelItems()) {
        DumpItem(tree, item, 0, out, line);
    }
    return out;
}

} // namespace

std::string DumpListSizes(const CategoryTreeData& tree) {
    return Dump(tree, [&tree](const std::string& indent, TreeItem item, std::string& out) {
        // An item without a list shows "-", while one with an empty list shows 0.
        const KeywordRecordList* list = KeywordsOf(tree, item);
        out += indent + tree.Text(item) + '\t' +
               (list != nullptr ? std::to_string(list->size()) : std::string("-")) + '\n';
    });
}

std::string DumpRecords(const CategoryTreeData& tree) {
    return Dump(tree, [&tree](const std::string& indent, TreeItem item, std::string& out) {
        out += indent + tree.Text(item) + '\n';
        // An item without a list and one with an empty list look the same here; DumpListSizes
        // tells them apart.
        if (const KeywordRecordList* list = KeywordsOf(tree, item)) {
            for (const KeywordRecord* record : *list) {
                out += indent + "- ";
                out += record->keyword();
                out += '|';
                out += record->searchAddress();
                out += '|';
                out += record->categoryAddress();
                out += '\n';
            }
        }
    });
}

std::string KeywordTexts(const KeywordRecordList* list) {
    if (list == nullptr) {
        return "(none)";
    }
    std::string out;
    for (const KeywordRecord* record : *list) {
        if (!out.empty()) {
            out += ',';
        }
        out += record->keyword();
    }
    return out;
}

} // namespace bidmoor::test
