#pragma once
// Positions in byte text are signed; -1 means "not found" and flows through the cutting
// primitives without special cases at the call site.

namespace bidmoor {

using Pos = long;

} // namespace bidmoor
