#pragma once
// The item watch's changes told from the tray icon, one message per changed item, while the main
// window is hidden behind the icon.

#include "watch/watch_change.h"

namespace bidmoor {

class TrayDialog;

class WatchTrayNotices final : public WatchChangeSink {
public:
    explicit WatchTrayNotices(TrayDialog& window) : window_(window) {}
    // GUI thread.
    void WatchItemChanged(const WatchChange& change) override;

private:
    TrayDialog& window_;
};

} // namespace bidmoor
