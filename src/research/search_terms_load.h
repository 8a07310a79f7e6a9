#pragma once
// SearchTermsLoad: one load of the popular search terms of a word, on its own thread and
// its own connection. It tells its owner what happens, each call carrying the load's number, so
// that an owner drops whatever a stopped or overtaken load still reports.

#include "base/worker_thread.h"
#include "marketplace/settings.h"
#include "pages/search_terms_scan.h"

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

inline constexpr const char* kSearchTermsFetchErrorTitle = "IESession Error";
inline constexpr const char* kExtractingStatus = "Now Extracting The Data";

// Called on the loader's thread, in this order: at most one failure, the status, the rows.
class SearchTermsOwner {
public:
    virtual ~SearchTermsOwner() = default;
    // The service page could not be opened or read: libcurl's description of the failure. The
    // load goes on with the text read before it.
    virtual void SearchTermsFetchFailed(long load, const std::string& error) = 0;
    virtual void SearchTermsStatus(long load, const std::string& text) = 0;
    // The terms in page order; the load is over. Also called, with no rows, when the load's work
    // ended on an error of its own, so that an owner is never left waiting.
    virtual void SearchTermsLoaded(long load, const std::vector<SearchTermRow>& rows) = 0;
};

class SearchTermsLoad final : public WorkerThread {
public:
    SearchTermsLoad() = default;
    ~SearchTermsLoad() override;

    void SetWord(std::string word) { word_ = std::move(word); }
    // The service's host (the [suggestion] url setting) and the network limits.
    void SetService(std::string suggestionUrl, NetworkSettings network);
    // Shared: a load that still runs when its dialog has gone reports into an owner that drops
    // it all.
    void SetOwner(std::shared_ptr<SearchTermsOwner> owner, long load);

    long load() const { return load_; }
    const std::string& word() const { return word_; }

protected:
    void Run() override;
    void Finish() override;
    std::string_view WorkerName() const override { return "search terms loader"; }

private:
    std::string word_;
    std::string suggestionUrl_;
    NetworkSettings network_;
    std::shared_ptr<SearchTermsOwner> owner_;
    long load_ = 0;
    bool loaded_ = false;
};

} // namespace bidmoor
