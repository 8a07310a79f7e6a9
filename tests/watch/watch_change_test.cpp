#include "watch/watch_change.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bidmoor {
namespace {

const WatchStatus kRunning{"US $15.47", "3 ", "No"};
const WatchStatus kNotRead{};

struct ChangeCase {
    const char* name;
    WatchStatus before;
    WatchStatus after;
    // Empty: no change to tell.
    std::string text;
};

void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class WatchChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(WatchChanges, ToldOnceWithTheOldAndNewValuesOfWhatChanged) {
    const ChangeCase& c = GetParam();
    const std::optional<WatchChange> change = ChangeBetween("1000", c.before, c.after);
    if (c.text.empty()) {
        EXPECT_FALSE(change.has_value());
        return;
    }
    ASSERT_TRUE(change.has_value());
    EXPECT_EQ(*change, (WatchChange{"1000", c.before, c.after}));
    EXPECT_EQ(WatchChangeTitle(*change), "Watched item 1000");
    EXPECT_EQ(WatchChangeText(*change), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, WatchChanges,
    testing::Values(ChangeCase{"Unchanged", kRunning, kRunning, ""},
                    ChangeCase{"PriceRose",
                               kRunning,
                               {"US $16.00", "3 ", "No"},
                               "Price: US $15.47 -> US $16.00"},
                    // The bids' trailing blank is the page's; the message has none.
                    ChangeCase{"OneMoreBid", kRunning, {"US $15.47", "4 ", "No"}, "Bids: 3 -> 4"},
                    ChangeCase{"Ended", kRunning, {"US $15.47", "3 ", "Yes"}, "Ended: No -> Yes"},
                    // A new bid raises the price too: still one change, with both lines.
                    ChangeCase{"PriceAndBids",
                               kRunning,
                               {"US $17.25", "4 ", "No"},
                               "Price: US $15.47 -> US $17.25\nBids: 3 -> 4"},
                    ChangeCase{"AllThree",
                               kRunning,
                               {"US $20.00", "5 ", "Yes"},
                               "Price: US $15.47 -> US $20.00\nBids: 3 -> 5\nEnded: No -> Yes"},
                    ChangeCase{"ToBuyItNow",
                               kRunning,
                               {"Buy It Now", "-", "No"},
                               "Price: US $15.47 -> Buy It Now\nBids: 3 -> -"},
                    // The pound sign stays the page's byte.
                    ChangeCase{"PoundPrice",
                               {"\xA3"
                                "2.00",
                                "1 ", "No"},
                               {"\xA3"
                                "2.50",
                                "2 ", "No"},
                               "Price: \xA3"
                               "2.00 -> \xA3"
                               "2.50\nBids: 1 -> 2"},
                    // The first update fills the row: nothing was shown before it.
                    ChangeCase{"FirstReading", kNotRead, kRunning, ""},
                    // A page that could not be read (a network error reads so too) tells nothing,
                    // and neither does the next good reading after it.
                    ChangeCase{"PageNotRead", kRunning, InvalidWatchStatus(), ""},
                    ChangeCase{"ReadAgainAfterAFailure", InvalidWatchStatus(), kRunning, ""}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
