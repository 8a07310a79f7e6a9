#pragma once
// What a worker that still runs at shutdown uses is kept for the rest of the process: the process
// ends without waiting for such workers, so they never meet freed state.

#include <memory>

namespace bidmoor {

// Never destroyed.
void KeepUntilExit(std::shared_ptr<void> object);

} // namespace bidmoor
