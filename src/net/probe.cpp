#include "net/probe.h"

#include "net/page_fetch.h"
#include "net/transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace bidmoor {

namespace {

// The probe reads nothing: the first header line (the status line) is answer enough.
std::size_t StopAtStatusLine(char*, std::size_t, std::size_t, void* user) {
    *static_cast<bool*>(user) = true;
    return 0;
}

std::size_t RefuseBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

} // namespace

bool ProbeUrl(std::string_view url, const NetworkSettings& network) {
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    const std::string address = EncodeUnsafeUrlBytes(url);
    const RequestHeaders headers;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool answered = false;
    // Only reachability is tested, before any window shows: short limits of its own.
    NetworkSettings limits = network;
    limits.connectTimeoutSeconds =
        std::min(ClampedSeconds(network.connectTimeoutSeconds), kProbeConnectTimeoutSeconds);
    limits.totalTimeoutSeconds =
        std::min(ClampedSeconds(network.totalTimeoutSeconds), kProbeTotalTimeoutSeconds);
    TransferWatch watch(curl, limits);

    SetHttpOptions(curl, address, headers, limits, errorBuffer, watch);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &StopAtStatusLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answered);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RefuseBody);

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return code == CURLE_OK || (answered && status > 0);
}

} // namespace bidmoor
