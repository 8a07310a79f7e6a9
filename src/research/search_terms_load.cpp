#include "research/search_terms_load.h"

#include "marketplace/marketplace_site.h"
#include "net/page_fetch.h"

namespace bidmoor {

namespace {

constexpr std::size_t kReadBuffer = 6000;

} // namespace

SearchTermsLoad::~SearchTermsLoad() {
    StopAndWait();
}

void SearchTermsLoad::SetService(std::string suggestionUrl, NetworkSettings network) {
    suggestionUrl_ = std::move(suggestionUrl);
    network_ = network;
}

void SearchTermsLoad::SetOwner(std::shared_ptr<SearchTermsOwner> owner, long load) {
    owner_ = std::move(owner);
    load_ = load;
}

void SearchTermsLoad::Run() {
    Connection connection(network_, engine_);
    FetchOptions options;
    options.readBufferSize = kReadBuffer;
    Fetch(connection, SearchTermsAddress(suggestionUrl_, word_), std::move(options),
          [this](FetchResult page) {
              // A stopped load reads nothing; Finish tells the owner it is over.
              if (page.aborted) {
                  return;
              }
              if (page.failed && owner_) {
                  owner_->SearchTermsFetchFailed(load_, page.error);
              }
              if (owner_) {
                  owner_->SearchTermsStatus(load_, kExtractingStatus);
              }
              const std::vector<SearchTermRow> rows = ScanSearchTerms(page.text);
              loaded_ = true;
              if (owner_) {
                  owner_->SearchTermsLoaded(load_, rows);
              }
          });
}

void SearchTermsLoad::Finish() {
    if (!loaded_ && owner_) {
        loaded_ = true;
        owner_->SearchTermsLoaded(load_, {});
    }
}

} // namespace bidmoor
