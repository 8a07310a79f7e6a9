/*
 * Drives a CategoryFileReader over one keyword file and publishes the result at the end. BeginFile
 * refuses to start without a tree; otherwise it creates the reader that the body, line and end
 * steps use unchecked.
 */
#include "keywords/keywords_thread.h"

namespace bidmoor {

CKeyWordsThread::~CKeyWordsThread() {
    // The worker's steps use members of this class, so it must end before they are destroyed.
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
