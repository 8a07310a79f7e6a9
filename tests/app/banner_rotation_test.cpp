/*
 * Checks how one line of the banner list is split, then runs the real rotation against a local web
 * server, which gives the list, and an FTP server process, which gives the pictures. The rotation
 * works on its own thread; RecordingBannerServices notes each link and picture it hands to the
 * window, and the fixture notes the length of each wait. A test sets up the servers and the
 * timing, starts the loader, waits until enough has been recorded and then compares the records.
 * Both records are filled on the loader's thread and read on the test's, so each has its mutex.
 */
#include "app/banner_rotation.h"

#include "base/main_window_services.h"
#include "marketplace/marketplace_site.h"

#include "banner_pictures.h"
#include "ftp_server_process.h"
#include "sample_content.h"
#include "sample_server.h"
#include "support/item_page_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using namespace std::chrono_literals;
using sample::BannerPicture;
using test::WaitFor;

// The name becomes the last part of the test's name, so it must be unique and made of letters and
// digits.
struct LineCase {
    const char* name;
    const char* line;
    BannerLine banner;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of its bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class BannerLineSplit : public testing::TestWithParam<LineCase> {};

TEST_P(BannerLineSplit, GivesTheThreeFields) {
    const BannerLine banner = SplitBannerLine(GetParam().line);
    EXPECT_EQ(banner.minutes, GetParam().banner.minutes);
    EXPECT_EQ(banner.link, GetParam().banner.link);
    EXPECT_EQ(banner.picture, GetParam().banner.picture);
}

// The time is read leniently and the other two fields are kept as they stand. " 4 min" gives 4,
// "two" and "-3" give 0, and a number too large for the type gives kLongestBannerMinutes. In
// "3|l|p|q|r|" the picture ends at the third bar, so q and r are dropped; a field that is not
// there comes out empty.
INSTANTIATE_TEST_SUITE_P(
    Fields, BannerLineSplit,
    testing::Values(
        LineCase{
            "ThreeFields", "2|http://v/offer.html|b1.gif|", {2, "http://v/offer.html", "b1.gif"}},
        LineCase{"NoLastBar", "1|http://v|b.gif", {1, "http://v", "b.gif"}},
        LineCase{"MoreFields", "3|l|p|q|r|", {3, "l", "p"}},
        LineCase{"MissingFields", "5|http://v", {5, "http://v", ""}},
        LineCase{"EmptyLine", "", {0, "", ""}}, LineCase{"OnlyBars", "|||", {0, "", ""}},
        LineCase{"TimeNotANumber", "two|l|p|", {0, "l", "p"}},
        LineCase{"TimeWithBlanksAndTail", " 4 min|l|p|", {4, "l", "p"}},
        LineCase{"NegativeTime", "-3|l|p|", {0, "l", "p"}},
        LineCase{"HugeTime", "99999999999999999999999|l|p|", {kLongestBannerMinutes, "l", "p"}},
        LineCase{"BlanksKeptInNames", "1| http://v | a b.gif |", {1, " http://v ", " a b.gif "}}),
    [](const auto& info) { return std::string(info.param.name); });

// What the loader does to the window, in order; a shown banner is told by its picture's bytes.
class RecordingBannerServices final : public BannerServices {
public:
    // One type serves both calls, and the picture value tells them apart: -1 means a link was set,
    // anything else that a banner was shown.
    struct Event {
        std::string link;      // SetBannerLink
        int picture = -1;      // ShowBanner: the index of the banner shown, -2 for another file
        std::size_t lists = 0; // ShowBanner: banner lists asked for so far
    };

    // The server is held by reference for its request log, so it must outlive this object.
    RecordingBannerServices(std::string base, const sample::SampleServer& server)
        : base_(std::move(base)), server_(server) {}

    const std::string& VendorBaseUrl() const override { return base_; }
    void SetBannerLink(const std::string& link) override {
        const std::lock_guard lock(mutex_);
        // The picture stays at -1, which marks the event as a link.
        events_.push_back({link});
    }
    void ShowBanner(const std::string& picturePath) override {
        // Read during the call, because the loader has a single picture path for all banners and
        // the next one replaces this content. For the same reason the bytes, not the path, tell
        // which banner it is.
        const std::string bytes = test::ReadFile(picturePath);
        int picture = -2;
        for (int i = 0; i < 3; ++i) {
            if (bytes == BannerPicture(static_cast<std::size_t>(i))) {
                picture = i;
            }
        }
        // Counted before the lock is taken, so that the mutex covers nothing but the event list.
        const std::size_t lists = ListRequests();
        const std::lock_guard lock(mutex_);
        events_.push_back({"", picture, lists});
    }

    // Gives a copy, so a test can walk through it while the loader goes on adding events.
    std::vector<Event> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Event> Shown() const {
        std::vector<Event> shown;
        for (const Event& e : events()) {
            // An unknown file (-2) is kept, so a wrong picture fails a test's comparison instead
            // of vanishing from the list.
            if (e.picture != -1) {
                shown.push_back(e);
            }
        }
        return shown;
    }
    std::vector<std::string> Links() const {
        std::vector<std::string> links;
        for (const Event& e : events()) {
            if (e.picture == -1) {
                links.push_back(e.link);
            }
        }
        return links;
    }
    std::size_t ListRequests() const {
        const auto log = server_.RequestLog();
        // A log entry is compared whole, as host, blank and path, so requests for other paths or
        // hosts do not count.
        return static_cast<std::size_t>(std::count(
            log.begin(), log.end(), std::string(sample::hosts::kVendor) + " /BidmoorBanners.txt"));
    }

private:
    std::string base_;
    const sample::SampleServer& server_;
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

class BannerLoaderTest : public testing::Test {
protected:
    // Both servers must be running before the account and the base address are put together, since
    // each of these contains a port that is asked of its server.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        std::filesystem::create_directories(FtpDir());
        ASSERT_TRUE(sample::WriteBannerPictures(FtpDir()));
        ftp_ = std::make_unique<sample::FtpServerProcess>("banners", "pass", FtpDir());
        ASSERT_TRUE(ftp_->Start());
        account_ = {"127.0.0.1:" + std::to_string(ftp_->Port()), "banners", "pass"};
        services_ = std::make_unique<RecordingBannerServices>(
            "http://" + std::string(sample::hosts::kVendor) + ":" + std::to_string(server_.Port()),
            server_);
    }
    void TearDown() override {
        // The loader has to go here and not with the other members: waits_ and mutex_ are declared
        // after it and would be destroyed first, while its wait observer still uses them. The
        // pointer is null when a test ends before StartLoader.
        if (loader_) {
            loader_->Stop();
            loader_.reset();
        }
    }

    std::string FtpDir() const { return dir_.File("ftp"); }
    std::string Picture(std::size_t i) const {
        return FtpDir() + "/" + std::string(sample::kBannerFiles[i]);
    }

    // Everything is set before Start(), after which the loader's thread uses it. Changes to the
    // servers that should affect the first fetch must be made before this call.
    void StartLoader(BannerTiming timing) {
        loader_ = std::make_unique<BannerRotation>(timing);
        loader_->SetServices(services_.get());
        loader_->SetFtpAccount(account_);
        NetworkSettings network;
        network.connectTimeoutSeconds = 5;
        network.stallTimeoutSeconds = 10;
        loader_->SetNetwork(network);
        loader_->SetPicturePath(dir_.File("BidmoorBanner.gif"));
        // Receives display waits, retries and the waits for a new list alike; tests tell them
        // apart by length. The lock is needed because the call comes while the test may be reading
        // waits_.
        loader_->SetWaitObserver([this](std::chrono::milliseconds wait) {
            const std::lock_guard lock(mutex_);
            waits_.push_back(wait);
        });
        loader_->Start();
    }
    std::vector<std::chrono::milliseconds> Waits() const {
        const std::lock_guard lock(mutex_);
        return waits_;
    }
    std::size_t WaitsOf(std::chrono::milliseconds length) const {
        const auto waits = Waits();
        return static_cast<std::size_t>(std::count(waits.begin(), waits.end(), length));
    }
    std::string Offer(const char* name) const {
        return services_->VendorBaseUrl() + "/offers/" + name + ".html";
    }

    // A minute lasts 1 ms, so a banner listed for 2 minutes is held for 2 ms. The retry of 7 ms
    // equals none of the sample list's display times, so WaitsOf(retry) counts retries alone. The
    // hour for an empty list cannot run out during a test.
    static BannerTiming Quick() {
        BannerTiming timing;
        timing.minute = 1ms;
        timing.retry = 7ms;
        timing.emptyListWait = 1h;
        timing.shortestPass = 0ms;
        return timing;
    }

    test::TempDir dir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    std::unique_ptr<sample::FtpServerProcess> ftp_;
    FtpAccount account_;
    std::unique_ptr<RecordingBannerServices> services_;
    std::unique_ptr<BannerRotation> loader_;
    mutable std::mutex mutex_;
    std::vector<std::chrono::milliseconds> waits_;
};

TEST_F(BannerLoaderTest, ShowsTheBannersInFileOrderThenFetchesTheListAgain) {
    StartLoader(Quick());
    // Four banners are one whole pass of the three and the start of the next, which needs the list
    // again.
    ASSERT_TRUE(WaitFor([&] { return services_->Shown().size() >= 4; }));
    loader_->Stop();
    loader_->Wait();

    const auto events = services_->events();
    // Each banner leaves two events, its link at an even index and its picture at the following
    // odd one, so four banners need eight. The fourth has i = 3, and 3 % 3 leads back to picture
    // 0.
    ASSERT_GE(events.size(), 8u);
    // Each line's link is set before its picture is shown.
    const std::vector<std::string> links = {Offer("research"), Offer("wholesale"),
                                            Offer("hot-items"), Offer("research")};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[2 * i].link, links[i]) << i;
        EXPECT_EQ(events[2 * i + 1].picture, static_cast<int>(i % 3)) << i;
    }
    // The list is fetched once for the first pass and again before the fourth banner.
    EXPECT_EQ(events[1].lists, 1u);
    EXPECT_EQ(events[5].lists, 1u);
    EXPECT_EQ(events[7].lists, 2u);
    // The display times of the sample list, 2, 1 and 1 minutes.
    const auto waits = Waits();
    ASSERT_GE(waits.size(), 3u);
    EXPECT_EQ(waits[0], 2ms);
    EXPECT_EQ(waits[1], 1ms);
    EXPECT_EQ(waits[2], 1ms);
}

TEST_F(BannerLoaderTest, DisplayTimeZeroShowsTheNextBannerAtOnce) {
    server_.SetBannerList("0|http://a.localhost/|banner1.gif|\r\n0|http://b.localhost/|"
                          "banner2.gif|\r\n");
    BannerTiming timing = Quick();
    timing.minute = 1h; // any other time would hold the rotation
    timing.shortestPass = 1h;
    StartLoader(timing);
    // The third wait is the long one at the end of the pass. The loader sits in it during the
    // checks below, so exact counts of banners and list requests hold.
    ASSERT_TRUE(WaitFor([&] { return Waits().size() >= 3; }));
    const auto shown = services_->Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].picture, 0);
    EXPECT_EQ(shown[1].picture, 1);
    const auto waits = Waits();
    EXPECT_EQ(waits[0], 0ms);
    EXPECT_EQ(waits[1], 0ms);
    // A pass of nothing but zeros waits out the shortest pass before the list is fetched again.
    EXPECT_GT(waits[2], 0ms);
    // Checked as a range, because the exact length depends on how long the pass itself took.
    EXPECT_LE(waits[2], 1h);
    EXPECT_EQ(services_->ListRequests(), 1u);
}

TEST_F(BannerLoaderTest, AnEmptyListIsNotFetchedAgainAtOnce) {
    server_.SetBannerList("");
    StartLoader(Quick());
    // This works only because the observer is told of a wait before it is over; otherwise the hour
    // would have to pass first.
    ASSERT_TRUE(WaitFor([&] { return !Waits().empty(); }));
    EXPECT_EQ(Waits().front(), 1h);
    EXPECT_EQ(services_->ListRequests(), 1u);
    EXPECT_TRUE(services_->events().empty());
    // Stopping wakes the long wait.
    loader_->Stop();
    loader_->Wait();
    EXPECT_TRUE(loader_->Finished());
}

TEST_F(BannerLoaderTest, RetriesEverySecondWhileTheFtpServerIsDown) {
    ftp_->Stop();
    const BannerTiming timing = Quick();
    StartLoader(timing);
    // Three waits of the retry length prove that the loader keeps trying and does not give up
    // after one failure.
    ASSERT_TRUE(WaitFor([&] { return WaitsOf(timing.retry) >= 3; }));
    // The new line's link is in force while its picture cannot be had; nothing is shown.
    EXPECT_EQ(services_->Links(), (std::vector<std::string>{Offer("research")}));
    EXPECT_TRUE(services_->Shown().empty());
    ASSERT_TRUE(ftp_->Start()); // on the same port
    ASSERT_TRUE(WaitFor([&] { return !services_->Shown().empty(); }));
    EXPECT_EQ(services_->Shown().front().picture, 0);
}

TEST_F(BannerLoaderTest, TheLinkOfABannerStillDownloadingIsTheNewOne) {
    // Moved out of the FTP directory, so only the second of the three pictures is missing.
    std::filesystem::rename(Picture(1), dir_.File("banner2.gif"));
    const BannerTiming timing = Quick();
    StartLoader(timing);
    ASSERT_TRUE(WaitFor([&] { return WaitsOf(timing.retry) >= 2; }));
    // The first banner stays up while the second's picture is missing; a click opens the
    // second's link.
    EXPECT_EQ(services_->Links(),
              (std::vector<std::string>{Offer("research"), Offer("wholesale")}));
    // Still one after at least two retries, so the rotation stays at the second line and does not
    // go on to the third.
    ASSERT_EQ(services_->Shown().size(), 1u);
    EXPECT_EQ(services_->Shown()[0].picture, 0);
    // A rename within the same directory tree puts the whole file back at once, so the server
    // cannot send half a picture.
    std::filesystem::rename(dir_.File("banner2.gif"), Picture(1));
    ASSERT_TRUE(WaitFor([&] { return services_->Shown().size() >= 2; }));
    EXPECT_EQ(services_->Shown()[1].picture, 1);
}

// Unlike a failed download, a refused name is not retried: its link is set, then the rotation goes
// on to the next line.
TEST_F(BannerLoaderTest, APictureNameRefusedBeforeAnyConnectionIsSkipped) {
    server_.SetBannerList("0|http://a.localhost/|../outside.gif|\r\n1|http://b.localhost/|"
                          "banner2.gif|\r\n");
    BannerTiming timing = Quick();
    timing.minute = 1h; // the second banner stays up
    StartLoader(timing);
    ASSERT_TRUE(WaitFor([&] { return !services_->Shown().empty(); }));
    EXPECT_EQ(services_->Links(),
              (std::vector<std::string>{"http://a.localhost/", "http://b.localhost/"}));
    EXPECT_EQ(services_->Shown()[0].picture, 1);
    // Treating the name as a failed download would have left waits of 7 ms here.
    EXPECT_EQ(WaitsOf(Quick().retry), 0u);
}

TEST_F(BannerLoaderTest, NoListAtStartShowsNothingAndEnds) {
    server_.AddFault({std::string(sample::hosts::kVendor), "/BidmoorBanners.txt",
                      sample::Fault::Kind::ResetMidBody});
    StartLoader(Quick());
    // There is no Stop() before this, so the test also proves that the loader ends by itself when
    // its first fetch fails.
    loader_->Wait();
    EXPECT_TRUE(services_->events().empty());
    EXPECT_TRUE(Waits().empty());
}

TEST_F(BannerLoaderTest, AListThatCannotBeFetchedAgainStartsOverWithThePreviousOne) {
    BannerTiming timing = Quick();
    StartLoader(timing);
    ASSERT_TRUE(WaitFor([&] { return !services_->Shown().empty(); }));
    // Added once the first list is in use, so that the failure hits the fetch before the second
    // pass.
    server_.AddFault({std::string(sample::hosts::kVendor), "/BidmoorBanners.txt",
                      sample::Fault::Kind::ResetMidBody});
    ASSERT_TRUE(WaitFor([&] { return services_->Shown().size() >= 4; }));
    const auto shown = services_->Shown();
    // The fourth banner is the first of the old list again, and the list still has its three
    // entries.
    EXPECT_EQ(shown[3].picture, 0);
    EXPECT_EQ(shown[3].lists, 2u); // the failed fetch was asked
    EXPECT_EQ(loader_->List().size(), 3u);
}

} // namespace
} // namespace bidmoor
