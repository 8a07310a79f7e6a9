#pragma once
// The main window's navigation without widgets: the painted hit regions, which controls each
// view shows, the tray menu's default entry per view, dialog units in pixels and the welcome
// message.

#include "base/messages.h"
#include "marketplace/marketplace_site.h"

#include <QRect>

#include <array>
#include <string>

namespace bidmoor {

enum class MainView { Keywords, Auctions, Wholesale, HotItems };

// Client-area pixels; right and bottom are outside.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
};

// The nine painted areas that react to the mouse, in the order they are tested.
enum class HitRegion {
    Keywords,
    Auctions,
    Wholesale,
    HotItems,
    Home,
    Refresh,
    Export,
    MyEbay,
    Search
};
inline constexpr int kHitRegionCount = 9;
const std::array<PixelRect, kHitRegionCount>& HitRegionRects();
PixelRect HitRegionRect(HitRegion region);
// The first region that contains the point; false when none does.
bool HitRegionAt(int x, int y, HitRegion& region);
// The painted view button of a view (regions 1 to 4).
HitRegion ViewButton(MainView view);
// Regions 1 to 4 choose a view.
bool IsViewButton(HitRegion region, MainView& view);

// What a view shows; every control not set is hidden.
struct ShownControls {
    bool usaTree = false;
    bool ukTree = false;
    bool usaKeywords = false;
    bool ukKeywords = false;
    bool usaAuctions = false;
    bool ukAuctions = false;
    bool usaTotal = false; // the total items edits
    bool ukTotal = false;
    bool wholesaleTree = false;
    bool wholesaleSites = false;
    bool results = false;
    bool searchedPages = false;
    bool stopQuery = false; // the picture buttons
    bool report = false;
    bool watchItems = false;
    bool searchTerms = false;
    bool relatedWords = false;

    bool operator==(const ShownControls&) const = default;
};
// `fromViewButton`: the view was chosen with its painted button (only then the report button
// shows in the Hot Item Query view).
ShownControls ControlsForView(MainView view, SiteId site, bool fromViewButton);

// Position in the tray menu of the current view's entry: 2, 3, 4 or 5.
int TrayDefaultItem(MainView view);

// The template font's average character is 6 x 13 pixels per 4 x 8 dialog units.
int DialogUnitsToPixelsX(int units);
int DialogUnitsToPixelsY(int units);
QRect DialogUnitsRect(int x, int y, int width, int height);

inline constexpr const char* kWelcomeTitle =
    "Welcome to Bidmoor Keyword / Auction / Hot Item Application";
std::string WelcomeText(const std::string& supportEmail);
Message WelcomeMessage(const std::string& supportEmail);

} // namespace bidmoor
