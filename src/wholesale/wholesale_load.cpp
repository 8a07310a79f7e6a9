/*
 * Passes the vendor's file to a reader that fills the tree; BeginFile must have returned true
 * first, since FileBody and FileLine use the reader it makes.
 */
#include "wholesale/wholesale_load.h"

namespace bidmoor {

WholesaleLoad::~WholesaleLoad() {
    StopAndWait();
}

bool WholesaleLoad::BeginFile() {
    if (tree_ == nullptr) {
        return false;
    }
    reader_.emplace(*tree_);
    return true;
}

void WholesaleLoad::FileBody(std::shared_ptr<const std::string> body) {
    reader_->ShareTextOf(std::move(body));
}

void WholesaleLoad::FileLine(std::string_view line) {
    reader_->Line(line);
}

void WholesaleLoad::EndFile() {
    if (treeSink_ != nullptr) {
        treeSink_->TreeFilled(*tree_);
    }
}

} // namespace bidmoor
