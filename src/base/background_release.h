#pragma once
// Large structures freed on a thread of their own, so that letting them go never holds up the
// thread that did (the GUI thread, when a refresh empties trees of tens of thousands of items).

#include <memory>

namespace bidmoor {

// `object` is destroyed on the release thread, after everything handed over before it. Nothing
// else may refer to it any more, and its destructor must touch no state of other threads. When no
// thread can be started, it is destroyed here.
void ReleaseInBackground(std::shared_ptr<void> object);

// Returns once everything handed over so far has been destroyed.
void WaitForBackgroundReleases();

} // namespace bidmoor
