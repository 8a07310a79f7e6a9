#pragma once
// The category keyword file loaders of the two sites, and the line reader they share.

#include "base/vendor_file_loader.h"
#include "pages/keyword_tree.h"
#include "marketplace/settings.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bidmoor {

// Builds a category tree from the keyword file, one line at a time. Construction inserts
// "Top 200 Keywords" as the first top-level item and makes it the current category; Finish()
// computes the top list.
class CategoryFileReader {
public:
    // `stepProgress` runs once per "~CAT~" line. No line waits: the tree is handed to its view
    // in one step once the file is read, so a pause would only keep the seller waiting.
    explicit CategoryFileReader(CCategoryTreeData& tree, std::function<void()> stepProgress = {});

    // The text the lines handed to Line are views of, when they are: the keyword lists then
    // refer to it rather than copy their texts.
    void ShareTextOf(std::shared_ptr<const std::string> text) { text_ = std::move(text); }
    void Line(std::string_view line);
    // The top list, attached to "Top 200 Keywords".
    const CKeywordArray* Finish();

private:
    CCategoryTreeData& tree_;
    std::function<void()> stepProgress_;
    TreeItem currentCategory_ = kNoItem;
    TreeItem currentSubcategory_ = kNoItem;
    TreeItem currentSubSubcategory_ = kNoItem;
    RememberedAddress categoryAddress_;
    std::shared_ptr<const std::string> text_;
    LineLayout layout_; // of the line being read, its room kept from line to line
};

// Fetches one site's keyword file into its tree, shows the top list in the site's keyword list
// and reports LoaderFinished on its way out. Parameters are set before Start(); the tree must be
// empty (the main window empties it before a refresh) and is written only by this thread until
// the sinks are called. The busy flag is left to the main window, which clears it when the whole
// load has completed.
class CKeyWordsThread : public VendorFileLoader {
public:
    ~CKeyWordsThread() override;

    void SetTree(CCategoryTreeData* tree) { tree_ = tree; }
    // Optional: the view of the tree and the site's keyword list.
    void SetTreeSink(TreeFillSink* sink) { treeSink_ = sink; }
    void SetKeywordListSink(KeywordListSink* sink) { keywordSink_ = sink; }

protected:
    explicit CKeyWordsThread(std::string_view fileName) : VendorFileLoader(fileName) {}
    bool BeginFile() override;
    void FileBody(std::shared_ptr<const std::string> body) override;
    void FileLine(std::string_view line) override;
    void EndFile() override;
    std::string_view WorkerName() const override;

private:
    CCategoryTreeData* tree_ = nullptr;
    TreeFillSink* treeSink_ = nullptr;
    KeywordListSink* keywordSink_ = nullptr;
    std::optional<CategoryFileReader> reader_;
};

class CKeyWordsThreadUK : public CKeyWordsThread {
public:
    CKeyWordsThreadUK() : CKeyWordsThread(kCategoryListUK) {}
};

class CKeyWordsThreadUSA : public CKeyWordsThread {
public:
    CKeyWordsThreadUSA() : CKeyWordsThread(kCategoryListUSA) {}
};

} // namespace bidmoor
