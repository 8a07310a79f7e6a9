#pragma once
// Large structures freed on a thread of their own, so that letting them go never holds up the
// thread that did (the GUI thread, when a refresh empties trees of tens of thousands of items).

#include <memory>

namespace bidmoor {

// `object` is destroyed on the release thread, after everything handed over before it, unless
// another holder still shares it (then the last holder frees it where it lets go). Its destructor
// must touch no state of other threads. When no thread can be started, it is destroyed here.
void ReleaseInBackground(std::shared_ptr<const void> object);

// Once everything handed over so far has been destroyed, the release thread gives the pages the
// allocator keeps free back to the system: after a load has completed, when the data of the load
// before has gone and the new one is in place.
void ReturnFreedMemory();

// Returns once everything handed over so far has been destroyed (and the memory returned).
void WaitForBackgroundReleases();

} // namespace bidmoor
