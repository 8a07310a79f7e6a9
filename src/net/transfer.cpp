#include "net/transfer.h"

namespace bidmoor {

namespace {

constexpr std::size_t kMaxErrorLength = 260;
constexpr long kMaxRedirects = 10;

std::string ErrorText(CURLcode code, const char* buffer) {
    std::string text = buffer[0] != '\0' ? buffer : curl_easy_strerror(code);
    if (text.size() > kMaxErrorLength) {
        text.resize(kMaxErrorLength);
    }
    return text;
}

int CheckTransfer(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferWatch*>(user)->Check();
}

std::size_t CountHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<TransferWatch*>(user)->Arrived();
    return size * count;
}

} // namespace

void GlobalInit() {
    // Thread-safe once: function-local statics are initialised exactly once.
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

long ClampedSeconds(long seconds) {
    return std::clamp(seconds, kMinTimeoutSeconds, kMaxTimeoutSeconds);
}

curl_off_t PageLimitBytes(const NetworkSettings& network) {
    return static_cast<curl_off_t>(std::clamp(network.maxPageMb, kMinPageMb, kMaxPageMb)) * 1024 *
           1024;
}

void SetTransportOptions(CURL* curl, const NetworkSettings& network, char* errorBuffer,
                         TransferWatch& watch) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // The environment's proxy variables must not route us anywhere.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ClampedSeconds(network.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, ClampedSeconds(network.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, PageLimitBytes(network));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckTransfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CountHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &watch);
}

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

std::string WithoutSecret(std::string text, std::string_view secret) {
    if (secret.empty()) {
        return text;
    }
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
        text.replace(at, secret.size(), "***");
        at += 3;
    }
    return text;
}

std::string FailureText(CURLcode code, const char* buffer, TransferWatch& watch) {
    if (code == CURLE_FILESIZE_EXCEEDED) {
        watch.TooLarge();
    }
    return watch.reason().empty() ? ErrorText(code, buffer) : watch.reason();
}

void SetHttpOptions(CURL* curl, const std::string& url, const RequestHeaders& headers,
                    const NetworkSettings& network, char* errorBuffer, TransferWatch& watch) {
    SetTransportOptions(curl, network, errorBuffer, watch);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
}

} // namespace bidmoor
