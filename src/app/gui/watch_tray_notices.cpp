/*
 * Turns each watch change into a title and text; the result is ignored, so a refused message is
 * lost.
 */
#include "app/gui/watch_tray_notices.h"

#include "app/gui/tray_dialog.h"
#include "base/gui/display_text.h"

namespace bidmoor {

void WatchTrayNotices::WatchItemChanged(const WatchChange& change) {
    window_.ShowTrayMessage(ToDisplay(WatchChangeTitle(change)),
                            ToDisplay(WatchChangeText(change)));
}

} // namespace bidmoor
