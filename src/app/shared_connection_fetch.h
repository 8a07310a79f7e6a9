#pragma once
// The main window page fetch, shared by every binding of the main window services.

#include "net/page_fetch.h"

#include <string_view>

namespace bidmoor {

// PageFetch on the main window's shared connection: page text, 6000-byte buffer, the text read so
// far on failure.
FetchResult SharedConnectionFetch(Connection& connection, std::string_view url);

} // namespace bidmoor
