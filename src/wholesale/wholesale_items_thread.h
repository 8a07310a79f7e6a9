#pragma once
// The wholesale directory loader: categories, subcategories and their supplier lists, read from
// the vendor's wholesale file into the same tree data the category trees use.

#include "base/vendor_file_loader.h"
#include "base/category_tree_data.h"
#include "pages/keyword_tree.h"
#include "marketplace/settings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bidmoor {

// The wholesale tree: categories at the top level, subcategories under them; each item may carry
// a supplier list (records: keyword = company, search address = web address).
using CWholesaleTreeData = CCategoryTreeData;

// Builds the wholesale tree one line at a time. "~SUBOFSUBCAT~" is not a marker here, and a
// "~SUBCAT~" or "~KEYWORD~" line before the first "~CAT~" line has no item to belong to and is
// ignored.
class WholesaleFileReader {
public:
    explicit WholesaleFileReader(CWholesaleTreeData& tree) : tree_(tree) {}

    // As CategoryFileReader::ShareTextOf.
    void ShareTextOf(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
    void Line(std::string_view line);

private:
    CWholesaleTreeData& tree_;
    TreeItem currentCategory_ = kNoItem;
    TreeItem currentSubcategory_ = kNoItem;
    RememberedAddress categoryAddress_;
    std::shared_ptr<const std::string> text_;
    LineLayout layout_; // of the line being read, its room kept from line to line
};

// Fetches the wholesale file into its tree and reports LoaderFinished on its way out. Parameters
// are set before Start(); the tree must be empty and is written only by this thread until the
// sink is called. A file that cannot be fetched leaves the tree unchanged.
class CWholesaleItemsThread : public VendorFileLoader {
public:
    CWholesaleItemsThread() : VendorFileLoader(kWholesaleItems) {}
    ~CWholesaleItemsThread() override;

    void SetTree(CWholesaleTreeData* tree) { tree_ = tree; }
    // Optional: the wholesale tree's view.
    void SetTreeSink(TreeFillSink* sink) { treeSink_ = sink; }

protected:
    bool BeginFile() override;
    void FileBody(std::shared_ptr<const std::string> body) override;
    void FileLine(std::string_view line) override;
    void EndFile() override;
    std::string_view WorkerName() const override { return "wholesale loader"; }

private:
    CWholesaleTreeData* tree_ = nullptr;
    TreeFillSink* treeSink_ = nullptr;
    std::optional<WholesaleFileReader> reader_;
};

} // namespace bidmoor
