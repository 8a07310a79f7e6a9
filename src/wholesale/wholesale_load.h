#pragma once
// The wholesale directory loader: the vendor's wholesale file fetched into its tree.

#include "base/vendor_file_loader.h"
#include "marketplace/settings.h"
#include "pages/wholesale_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bidmoor {

// Fetches the wholesale file into its tree and reports LoaderFinished on its way out. Parameters
// are set before Start(); the tree must be empty and is written only by this task until the
// sink is called. A file that cannot be fetched leaves the tree unchanged.
class WholesaleLoad : public VendorFileLoader {
public:
    WholesaleLoad() : VendorFileLoader(kWholesaleItems) {}
    ~WholesaleLoad() override;

    void SetTree(WholesaleTreeData* tree) { tree_ = tree; }
    // Optional: the wholesale tree's view.
    void SetTreeSink(TreeFillSink* sink) { treeSink_ = sink; }

protected:
    bool BeginFile() override;
    void FileBody(std::shared_ptr<const std::string> body) override;
    void FileLine(std::string_view line) override;
    void EndFile() override;
    std::string_view TaskName() const override { return "wholesale loader"; }

private:
    WholesaleTreeData* tree_ = nullptr;
    TreeFillSink* treeSink_ = nullptr;
    std::optional<WholesaleFileReader> reader_;
};

} // namespace bidmoor
