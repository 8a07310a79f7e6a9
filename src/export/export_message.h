#pragma once
// What the user is told once a list export has ended.

#include "base/messages.h"
#include "export/list_export.h"

namespace bidmoor {

// "List Has Been Successfully Exported." titled "Bidmoor"; otherwise why nothing was written,
// titled "Bidmoor Error".
Message ExportOutcomeMessage(const ExportResult& result);

} // namespace bidmoor
