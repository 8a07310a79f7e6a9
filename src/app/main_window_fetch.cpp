/*
 * Reads a page over the caller's connection in 6000-byte steps, settling for partial text when the
 * transfer fails.
 */
#include "app/main_window_fetch.h"

namespace bidmoor {

namespace {

constexpr std::size_t kMainWindowReadBuffer = 6000;

} // namespace

FetchResult MainWindowFetch(Connection& connection, std::string_view url) {
    FetchOptions options;
    options.readBufferSize = kMainWindowReadBuffer;
    options.failurePolicy = FailurePolicy::ReturnPartial;
    return PageFetch(connection, url, options);
}

} // namespace bidmoor
