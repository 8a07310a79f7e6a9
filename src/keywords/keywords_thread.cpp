#include "keywords/keywords_thread.h"

#include <thread>

namespace bidmoor {

namespace {

constexpr std::string_view kCatMarker = "~CAT~";
constexpr std::string_view kSubcatMarker = "~SUBCAT~";
constexpr std::string_view kSubOfSubcatMarker = "~SUBOFSUBCAT~";
constexpr std::string_view kKeywordMarker = "~KEYWORD~";

} // namespace

CategoryFileReader::CategoryFileReader(CCategoryTreeData& tree, std::function<void()> stepProgress,
                                       std::chrono::milliseconds pause)
    : tree_(tree), stepProgress_(std::move(stepProgress)), pause_(pause) {
    currentCategory_ = tree_.InsertItem(std::string(kTopKeywordsItem));
    tree_.SetItemLook(currentCategory_, CategoryLook());
}

void CategoryFileReader::Pause() const {
    if (pause_.count() > 0) {
        std::this_thread::sleep_for(pause_);
    }
}

void CategoryFileReader::Line(std::string_view line) {
    if (const Pos at = Find(line, kCatMarker); at >= 0) {
        auto fields = CategoryFields(line, at, kCatMarker.size());
        currentCategory_ = tree_.InsertItem(std::move(fields.name));
        tree_.SetItemLook(currentCategory_, CategoryLook());
        currentSubcategory_ = kNoItem;
        currentSubSubcategory_ = kNoItem;
        categoryAddress_ = std::move(fields.address);
        if (stepProgress_) {
            stepProgress_();
        }
        Pause();
    }
    if (const Pos at = Find(line, kSubcatMarker); at >= 0) {
        auto fields = CategoryFields(line, at, kSubcatMarker.size());
        currentSubcategory_ = tree_.InsertItem(std::move(fields.name), currentCategory_);
        tree_.SetItemLook(currentSubcategory_, SubcategoryLook());
        currentSubSubcategory_ = kNoItem;
        categoryAddress_ = std::move(fields.address);
        Pause();
    }
    if (const Pos at = Find(line, kSubOfSubcatMarker); at >= 0) {
        auto fields = CategoryFields(line, at, kSubOfSubcatMarker.size());
        // Without a current subcategory the item goes to the top level.
        currentSubSubcategory_ = tree_.InsertItem(std::move(fields.name), currentSubcategory_);
        tree_.SetItemLook(currentSubSubcategory_, SubcategoryLook());
        categoryAddress_ = std::move(fields.address);
        Pause();
    }
    if (const Pos at = Find(line, kKeywordMarker); at >= 0) {
        const Pos fieldStart = at + static_cast<Pos>(kKeywordMarker.size());
        auto list = KeywordPairs(line, fieldStart, fieldStart, categoryAddress_);
        const TreeItem owner = currentSubSubcategory_ != kNoItem ? currentSubSubcategory_
                               : currentSubcategory_ != kNoItem  ? currentSubcategory_
                                                                 : currentCategory_;
        SetItemKeywords(tree_, owner, std::move(list));
    }
}

const CKeywordArray* CategoryFileReader::Finish() {
    return BuildTopKeywords(tree_);
}

CKeyWordsThread::~CKeyWordsThread() {
    Wait();
}

bool CKeyWordsThread::BeginFile() {
    if (tree_ == nullptr) {
        return false;
    }
    reader_.emplace(
        *tree_, [this] { services()->StepProgress(); }, pause_);
    return true;
}

void CKeyWordsThread::FileLine(std::string_view line) {
    reader_->Line(line);
}

void CKeyWordsThread::EndFile() {
    const CKeywordArray* top = reader_->Finish();
    if (keywordSink_ != nullptr) {
        keywordSink_->ShowKeywords(top);
    }
    if (treeSink_ != nullptr) {
        treeSink_->TreeFilled(*tree_);
    }
}

std::string_view CKeyWordsThread::WorkerName() const {
    return fileName() == kCategoryListUK ? "UK keyword loader" : "USA keyword loader";
}

} // namespace bidmoor
