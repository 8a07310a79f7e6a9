#include "app/shared_connection_fetch.h"

#include "base/main_window_services.h"

namespace bidmoor {

FetchResult SharedConnectionFetch(Connection& connection, std::string_view url) {
    return PageFetch(connection, url, MainWindowFetchOptions());
}

} // namespace bidmoor
