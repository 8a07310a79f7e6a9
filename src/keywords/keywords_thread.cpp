#include "keywords/keywords_thread.h"

namespace bidmoor {

CategoryFileReader::CategoryFileReader(CCategoryTreeData& tree, std::function<void()> stepProgress)
    : tree_(tree), stepProgress_(std::move(stepProgress)) {
    currentCategory_ = tree_.InsertItem(std::string(kTopKeywordsItem));
    tree_.SetItemLook(currentCategory_, CategoryLook());
}

void CategoryFileReader::Line(std::string_view line) {
    ScanLine(line, layout_);
    if (const Pos at = layout_.cat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kCatMarker.size());
        currentCategory_ = tree_.InsertItem(std::move(fields.name));
        tree_.SetItemLook(currentCategory_, CategoryLook());
        currentSubcategory_ = kNoItem;
        currentSubSubcategory_ = kNoItem;
        categoryAddress_.Set(line, fields.address, text_);
        if (stepProgress_) {
            stepProgress_();
        }
    }
    if (const Pos at = layout_.subcat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kSubcatMarker.size());
        currentSubcategory_ = tree_.InsertItem(std::move(fields.name), currentCategory_);
        tree_.SetItemLook(currentSubcategory_, SubcategoryLook());
        currentSubSubcategory_ = kNoItem;
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (const Pos at = layout_.subOfSubcat; at >= 0) {
        auto fields = CategoryFields(line, layout_, at, kSubOfSubcatMarker.size());
        // Without a current subcategory the item goes to the top level.
        currentSubSubcategory_ = tree_.InsertItem(std::move(fields.name), currentSubcategory_);
        tree_.SetItemLook(currentSubSubcategory_, SubcategoryLook());
        categoryAddress_.Set(line, fields.address, text_);
    }
    if (const Pos at = layout_.keyword; at >= 0) {
        const Pos fieldStart = at + static_cast<Pos>(kKeywordMarker.size());
        auto list =
            KeywordPairs(line, layout_, fieldStart, fieldStart, categoryAddress_.view(), text_);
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
    reader_.emplace(*tree_, [this] { services()->StepProgress(); });
    return true;
}

void CKeyWordsThread::FileBody(std::shared_ptr<const std::string> body) {
    reader_->ShareTextOf(std::move(body));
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
