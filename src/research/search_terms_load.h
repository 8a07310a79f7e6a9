#pragma once
// SearchTermsLoad: one load of the popular search terms of a word, a task whose fetch runs through
// the engine. It tells its owner what happens, each call carrying the load's number, so that an
// owner drops whatever a stopped or overtaken load still reports.

#include "base/task.h"
#include "marketplace/settings.h"
#include "pages/search_terms_scan.h"

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

inline constexpr const char* kSearchTermsFetchErrorTitle = "IESession Error";
inline constexpr const char* kExtractingStatus = "Now Extracting The Data";

// Called from the load's steps on the pool, one after the other, in this order: at most one
// failure, the status, the rows. None may wait for another thread (a window posts them to its
// own).
class SearchTermsOwner {
public:
    virtual ~SearchTermsOwner() = default;
    // The service page could not be opened or read: libcurl's description of the failure. The
    // load goes on with the text read before it.
    virtual void SearchTermsFetchFailed(long load, const std::string& error) = 0;
    virtual void SearchTermsStatus(long load, const std::string& text) = 0;
    // The terms in page order; the load is over. Also called, with no rows, when the load was
    // stopped or its work ended on an error of its own, so that an owner is never left waiting.
    virtual void SearchTermsLoaded(long load, const std::vector<SearchTermRow>& rows) = 0;
};

// Stopping the load cancels its transfer at once.
class SearchTermsLoad final : public Task {
public:
    SearchTermsLoad() = default;
    ~SearchTermsLoad() override;

    void SetWord(std::string word) { word_ = std::move(word); }
    // The service's host (the [suggestion] url setting) and the network limits.
    void SetService(std::string suggestionUrl, NetworkSettings network);
    // The engine of the transfer; null: the program's.
    void SetEngine(TransferEngine* engine) { engine_ = engine; }
    // Shared with the owner's other loads.
    void SetOwner(std::shared_ptr<SearchTermsOwner> owner, long load);

    long load() const { return load_; }
    const std::string& word() const { return word_; }

protected:
    void Run() override;
    void Finish() override;
    std::string_view TaskName() const override { return "search terms loader"; }

private:
    std::string word_;
    std::string suggestionUrl_;
    NetworkSettings network_;
    TransferEngine* engine_ = nullptr;
    std::shared_ptr<SearchTermsOwner> owner_;
    long load_ = 0;
    bool loaded_ = false;
};

} // namespace bidmoor
