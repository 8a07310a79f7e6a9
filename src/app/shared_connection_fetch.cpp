/*
 * Sets only the buffer size and failure policy, leaves the other options at their defaults and
 * returns PageFetch's result unchanged.
 */
#include "app/shared_connection_fetch.h"

namespace bidmoor {

namespace {

constexpr std::size_t kMainWindowReadBuffer = 6000;

} // namespace

FetchResult SharedConnectionFetch(Connection& connection, std::string_view url) {
    FetchOptions options;
    options.readBufferSize = kMainWindowReadBuffer;
    options.failurePolicy = FailurePolicy::ReturnPartial;
    return PageFetch(connection, url, options);
}

} // namespace bidmoor
