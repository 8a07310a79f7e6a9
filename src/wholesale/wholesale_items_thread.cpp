/*
 * Passes the fetched wholesale file through a reader into the caller's tree: BeginFile makes the
 * reader that FileBody and FileLine rely on, and EndFile hands the tree to the optional sink.
 */
#include "wholesale/wholesale_items_thread.h"

namespace bidmoor {

CWholesaleItemsThread::~CWholesaleItemsThread() {
    // The hooks use this class's members, so the thread must end before they go.
    Wait();
}

bool CWholesaleItemsThread::BeginFile() {
    if (tree_ == nullptr) {
        return false;
    }
    reader_.emplace(*tree_);
    return true;
}

void CWholesaleItemsThread::FileBody(std::shared_ptr<const std::string> body) {
    reader_->ShareTextOf(std::move(body));
}

void CWholesaleItemsThread::FileLine(std::string_view line) {
    reader_->Line(line);
}

void CWholesaleItemsThread::EndFile() {
    if (treeSink_ != nullptr) {
        treeSink_->TreeFilled(*tree_);
    }
}

} // namespace bidmoor
