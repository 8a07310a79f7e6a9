/*
 * Holds the main window's navigation rules as plain lookups. A mouse position is turned into a
 * region by HitRegionAt, a region into a view by IsViewButton, and a view into its controls by
 * ControlsForView and its tray entry by TrayDefaultItem. Nothing here keeps state, so the caller
 * remembers the current view and applies the results.
 */
#include "app/main_navigation.h"

#include "base/dialog_units.h"

namespace bidmoor {

namespace {

// The order must match HitRegion, because an enumerator is used as an index here and an index is
// cast back to an enumerator.
constexpr std::array<PixelRect, kHitRegionCount> kRegions = {{
    {148, 5, 270, 23},    // "Todays Keywords"
    {148, 27, 270, 45},   // "Todays Auctions"
    {148, 49, 270, 67},   // "Wholesale Items"
    {148, 71, 270, 89},   // "Hot Item Query"
    {180, 103, 213, 115}, // "home"
    {230, 103, 275, 115}, // "refresh"
    {292, 103, 334, 115}, // "eXport"
    {351, 103, 404, 115}, // "my eBay"
    {422, 103, 464, 115}, // "Search:"
}};

} // namespace

const std::array<PixelRect, kHitRegionCount>& HitRegionRects() {
    return kRegions;
}

PixelRect HitRegionRect(HitRegion region) {
    return kRegions[static_cast<std::size_t>(region)];
}

// The point (200, 30) misses the first rectangle, whose bottom is 23, and lies in the second,
// giving Auctions. Rows 23 to 26 between those two belong to no region. On a miss `region` keeps
// its old value.
bool HitRegionAt(int x, int y, HitRegion& region) {
    for (std::size_t i = 0; i < kRegions.size(); ++i) {
        if (kRegions[i].Contains(x, y)) {
            region = static_cast<HitRegion>(i);
            return true;
        }
    }
    return false;
}

// HotItems leaves the switch and shares the final return, so the function yields a region even for
// a value outside the enumeration.
HitRegion ViewButton(MainView view) {
    switch (view) {
    case MainView::Keywords:
        return HitRegion::Keywords;
    case MainView::Auctions:
        return HitRegion::Auctions;
    case MainView::Wholesale:
        return HitRegion::Wholesale;
    case MainView::HotItems:
        break;
    }
    return HitRegion::HotItems;
}

// `view` is written only when the result is true; the five lower regions leave it as it was.
bool IsViewButton(HitRegion region, MainView& view) {
    switch (region) {
    case HitRegion::Keywords:
        view = MainView::Keywords;
        return true;
    case HitRegion::Auctions:
        view = MainView::Auctions;
        return true;
    case HitRegion::Wholesale:
        view = MainView::Wholesale;
        return true;
    case HitRegion::HotItems:
        view = MainView::HotItems;
        return true;
    default:
        return false;
    }
}

ShownControls ControlsForView(MainView view, SiteId site, bool fromViewButton) {
    // Any site other than USA selects the UK controls, so exactly one of each site pair is shown
    // in the Keywords and Auctions views.
    const bool usa = site == SiteId::USA;
    ShownControls shown;
    switch (view) {
    case MainView::Keywords:
        shown.usaTree = usa;
        shown.usaKeywords = usa;
        shown.ukTree = !usa;
        shown.ukKeywords = !usa;
        shown.searchTerms = true;
        shown.relatedWords = true;
        break;
    case MainView::Auctions:
        shown.usaAuctions = usa;
        shown.usaTotal = usa;
        shown.ukAuctions = !usa;
        shown.ukTotal = !usa;
        shown.watchItems = true;
        break;
    case MainView::Wholesale:
        shown.wholesaleTree = true;
        shown.wholesaleSites = true;
        break;
    case MainView::HotItems:
        shown.results = true;
        shown.searchedPages = true;
        shown.stopQuery = true;
        shown.report = fromViewButton;
        break;
    }
    return shown;
}

int TrayDefaultItem(MainView view) {
    switch (view) {
    case MainView::Keywords:
        return 2;
    case MainView::Auctions:
        return 3;
    case MainView::Wholesale:
        return 4;
    case MainView::HotItems:
        break;
    }
    return 5;
}

// Eight units across are 8 * 6 / 4 = 12 pixels, while eight units down are 13, so the two axes
// need separate conversions.
int DialogUnitsToPixelsX(int units) {
    return DialogUnitsToPixelsX(kMsSansSerif8Units, units);
}

int DialogUnitsToPixelsY(int units) {
    return DialogUnitsToPixelsY(kMsSansSerif8Units, units);
}

QRect DialogUnitsRect(int x, int y, int width, int height) {
    return DialogUnitsRect(kMsSansSerif8Units, x, y, width, height);
}

std::string WelcomeText(const std::string& supportEmail) {
    return "Please be patient while Bidmoor loads - this may take a while depending on what speed "
           "connection you have.  Any queries then contact " +
           supportEmail;
}

Message WelcomeMessage(const std::string& supportEmail) {
    return {WelcomeText(supportEmail), kWelcomeTitle, MessageButtons::Ok, MessageIcon::None, true};
}

} // namespace bidmoor
