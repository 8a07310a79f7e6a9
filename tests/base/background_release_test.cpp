#include "base/background_release.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

// Writes its number into `order` and the thread it went on into `where` when destroyed.
struct Noted {
    Noted(int number, std::vector<int>& order, std::vector<std::thread::id>& where)
        : number(number), order(order), where(where) {}
    ~Noted() {
        order.push_back(number);
        where.push_back(std::this_thread::get_id());
    }
    int number;
    std::vector<int>& order;
    std::vector<std::thread::id>& where;
};

TEST(BackgroundRelease, FreesOnAnotherThreadInTheOrderHandedOver) {
    std::vector<int> order;
    std::vector<std::thread::id> where;
    for (int i = 0; i < 50; ++i) {
        ReleaseInBackground(std::make_shared<Noted>(i, order, where));
    }
    WaitForBackgroundReleases();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
        EXPECT_NE(where[static_cast<std::size_t>(i)], std::this_thread::get_id());
    }
}

TEST(BackgroundRelease, NothingHandedOverIsNoWork) {
    // Empty, yet with a deleter: where that runs tells whether the release thread was given it.
    std::vector<std::thread::id> where;
    ReleaseInBackground(std::shared_ptr<const void>(
        nullptr, [&where](const void*) { where.push_back(std::this_thread::get_id()); }));
    EXPECT_EQ(where, std::vector<std::thread::id>{std::this_thread::get_id()});
    WaitForBackgroundReleases();
    EXPECT_EQ(where.size(), 1u);
}

} // namespace
} // namespace bidmoor
