#pragma once
// How other parts of the window hand an item to the item watch and learn whether the watch is
// updating (while it is, deleting rows is refused, in the watch list and in the query report).

#include <string>

namespace bidmoor {

class ItemWatchSink {
public:
    virtual ~ItemWatchSink() = default;
    // Adds the item number to the watch list, or shows why it cannot, and then shows the watch
    // dialog either way. GUI thread.
    virtual void AddItemWatch(const std::string& itemNumber) = 0;
    // An update of the watched items is running. Any thread.
    virtual bool WatchUpdating() const = 0;
};

} // namespace bidmoor
