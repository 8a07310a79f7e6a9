#pragma once
// The start-up probe: whether a server answers at all.

#include "marketplace/settings.h"

#include <string_view>

namespace bidmoor {

// Any answer of the server, whatever its status, counts as reachable. The probe keeps to at most
// these limits, whatever the settings say: it runs before any window is shown.
inline constexpr long kProbeConnectTimeoutSeconds = 5;
inline constexpr long kProbeTotalTimeoutSeconds = 10;
bool ProbeUrl(std::string_view url, const NetworkSettings& network = {});

} // namespace bidmoor
