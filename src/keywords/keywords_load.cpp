/*
 * Feeds a keyword file line by line into a reader that fills the tree, then hands the reader's top
 * list and the filled tree to whichever sinks are set.
 */
#include "keywords/keywords_load.h"

namespace bidmoor {

KeywordsLoad::~KeywordsLoad() {
    // Stops the task while reader_ and this class's overrides still exist; by the time the base
    // destructor runs, both are gone.
    StopAndWait();
}

bool KeywordsLoad::BeginFile() {
    if (tree_ == nullptr) {
        return false;
    }
    reader_.emplace(*tree_, [this] { services()->StepProgress(); });
    return true;
}

void KeywordsLoad::FileBody(std::shared_ptr<const std::string> body) {
    reader_->ShareTextOf(std::move(body));
}

void KeywordsLoad::FileLine(std::string_view line) {
    reader_->Line(line);
}

void KeywordsLoad::EndFile() {
    const KeywordRecordList* top = reader_->Finish();
    if (keywordSink_ != nullptr) {
        keywordSink_->ShowKeywords(top);
    }
    if (treeSink_ != nullptr) {
        treeSink_->TreeFilled(*tree_);
    }
}

std::string_view KeywordsLoad::TaskName() const {
    return fileName() == kCategoryListUK ? "UK keyword loader" : "USA keyword loader";
}

} // namespace bidmoor
