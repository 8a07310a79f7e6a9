#pragma once
// The category keyword file loaders of the two sites.

#include "base/vendor_file_loader.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "pages/keyword_file.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bidmoor {

// Fetches one site's keyword file into its tree, shows the top list in the site's keyword list
// and reports LoaderFinished on its way out. Parameters are set before Start(); the tree must be
// empty (the main window empties it before a refresh) and is written only by this task until
// the sinks are called. The busy flag is left to the main window, which clears it when the whole
// load has completed.
class KeywordsLoad : public VendorFileLoader {
public:
    // The site's keyword file.
    explicit KeywordsLoad(SiteId site)
        : VendorFileLoader(site == SiteId::UK ? kCategoryListUK : kCategoryListUSA) {}
    ~KeywordsLoad() override;

    void SetTree(CategoryTreeData* tree) { tree_ = tree; }
    // Optional: the view of the tree and the site's keyword list.
    void SetTreeSink(TreeFillSink* sink) { treeSink_ = sink; }
    void SetKeywordListSink(KeywordListSink* sink) { keywordSink_ = sink; }

protected:
    bool BeginFile() override;
    void FileBody(std::shared_ptr<const std::string> body) override;
    void FileLine(std::string_view line) override;
    void EndFile() override;
    std::string_view TaskName() const override;

private:
    CategoryTreeData* tree_ = nullptr;
    TreeFillSink* treeSink_ = nullptr;
    KeywordListSink* keywordSink_ = nullptr;
    std::optional<CategoryFileReader> reader_;
};

} // namespace bidmoor
