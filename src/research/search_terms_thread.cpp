#include "research/search_terms_thread.h"

#include "web/marketplace_site.h"
#include "web/page_fetch.h"

namespace bidmoor {

namespace {

constexpr std::size_t kReadBuffer = 6000;

// The password of "scheme://user:password@host...", or nothing.
std::string_view UrlPassword(std::string_view url) {
    const auto scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return {};
    }
    std::string_view authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    const auto at = authority.rfind('@');
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view user = authority.substr(0, at);
    const auto colon = user.find(':');
    return colon == std::string_view::npos ? std::string_view() : user.substr(colon + 1);
}

} // namespace

std::string SearchTermsErrorText(const std::string& error, const std::string& suggestionUrl) {
    std::string text = error;
    const std::string_view password = UrlPassword(suggestionUrl);
    if (password.empty()) {
        return text;
    }
    for (auto at = text.find(password); at != std::string::npos; at = text.find(password, at)) {
        text.replace(at, password.size(), "***");
        at += 3;
    }
    return text;
}

CLoadSearchTermsThread::~CLoadSearchTermsThread() = default;

void CLoadSearchTermsThread::SetService(std::string suggestionUrl, NetworkSettings network) {
    suggestionUrl_ = std::move(suggestionUrl);
    network_ = network;
}

void CLoadSearchTermsThread::SetOwner(std::shared_ptr<SearchTermsOwner> owner, long load) {
    owner_ = std::move(owner);
    load_ = load;
}

void CLoadSearchTermsThread::Run() {
    Connection connection(network_);
    FetchOptions options;
    options.readBufferSize = kReadBuffer;
    const FetchResult page =
        PageFetch(connection, SearchTermsAddress(suggestionUrl_, word_), options);
    if (page.failed && owner_) {
        owner_->SearchTermsFetchFailed(load_, SearchTermsErrorText(page.error, suggestionUrl_));
    }
    if (owner_) {
        owner_->SearchTermsStatus(load_, kExtractingStatus);
    }
    const std::vector<SearchTermRow> rows = ScanSearchTerms(page.text);
    loaded_ = true;
    if (owner_) {
        owner_->SearchTermsLoaded(load_, rows);
    }
}

void CLoadSearchTermsThread::Finish() {
    if (!loaded_ && owner_) {
        loaded_ = true;
        owner_->SearchTermsLoaded(load_, {});
    }
}

} // namespace bidmoor
