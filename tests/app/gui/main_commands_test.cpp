// The main window's commands of the item watch, the banner and the About box, on the sample
// marketplace with its FTP side.

#include "app/banner_rotation.h"
#include "app/gui/about_dialog.h"
#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "app/gui/picture_view.h"
#include "app/gui/tray_dialog.h"
#include "research/gui/related_keywords_dialog.h"
#include "research/gui/search_terms_dialog.h"
#include "research/gui/search_terms_list.h"
#include "watch/gui/watch_items_dialog.h"
#include "watch/gui/watch_list_view.h"

#include "banner_pictures.h"
#include "ftp_server_process.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace bidmoor {

namespace {

using namespace std::chrono_literals;

// Accepts every icon and drops the callbacks, so the window behaves as if it had a notification
// area without touching the desktop's.
class NoTray final : public TrayIconHost {
public:
    bool Add(const QIcon&, const QString&) override { return true; }
    bool Remove() override { return true; }
    void SetCallbacks(Callbacks) override {}
};

// Members go in reverse order, so the dialog is destroyed before the app it works on, and the app
// before the messages it was given.
struct Window {
    test::RecordingMessages messages;
    MainApp app;
    std::unique_ptr<MainDialog> dialog;

    Window(const Settings& settings, const std::string& lockDir)
        : app(settings, messages, lockDir) {
        // Set before the dialog exists, so no banner work can start under other timing. The 10 ms
        // retry is what lets a banner appear soon after the FTP server returns in
        // theLinkOfABannerStillDownloading.
        BannerTiming quick;
        quick.minute = 1h; // the first banner stays up
        quick.retry = 10ms;
        app.SetBannerTiming(quick);
        dialog = std::make_unique<MainDialog>(app, nullptr, std::make_unique<NoTray>());
        dialog->show();
    }
};

// A browser command that writes each address it is given into a file of its own directory.
class RecordingBrowser {
public:
    RecordingBrowser() {
        script_ = dir_.File("browser.sh");
        // The script writes part.$$ and then renames it, so a launch.* file is complete from the
        // moment it can be seen. $$ is the shell's process number, which keeps two running
        // launches apart. printf adds no newline, so the content equals the address.
        test::WriteFile(script_, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir_.path() +
                                     "/part.$$\"\nmv \"" + dir_.path() + "/part.$$\" \"" +
                                     dir_.path() + "/launch.$$\"\n");
        ::chmod(script_.c_str(), 0755);
    }
    const std::string& Command() const { return script_; }
    // A set, so the same address opened twice counts once and count() on it gives 0 or 1.
    std::set<std::string> Launches() const {
        std::set<std::string> seen;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path().filename().string().starts_with("launch.")) {
                seen.insert(test::ReadFile(entry.path().string()));
            }
        }
        return seen;
    }

private:
    test::TempDir dir_;
    std::string script_;
};

// Runs `check` on the modal box once it is up, then closes it.
template <typename Check> void OnModal(Check check) {
    // Has to be queued before the box is opened: opening blocks the caller in the box's own event
    // loop, and the timer fires in there. A comparison that fails inside check returns from check
    // only, so the OK click still follows and the caller gets control back.
    QTimer::singleShot(0, [check] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
        QVERIFY(about != nullptr);
        check(*about);
        about->OkButton()->click();
    });
}

} // namespace

class MainCommandsTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    // Created in initTestCase, because it serves a directory that has to be filled first.
    std::unique_ptr<sample::FtpServerProcess> ftp_;
    std::string previousDir_;
    Settings settings_;
    RecordingBrowser browser_;

    // Waits for the load to end and then for the updates it posted to this thread. A timeout gives
    // a warning, not a null pointer, so callers use the result unchecked.
    std::unique_ptr<Window> Open() {
        auto window = std::make_unique<Window>(settings_, lockDir_.path());
        if (!QTest::qWaitFor([&] { return !window->dialog->Services().Protocol().Busy(); },
                             30000) ||
            !test::SettleGuiThread()) {
            qWarning("the start-up load did not complete");
        }
        return window;
    }

private slots:
    void initTestCase() {
        QVERIFY(server_.Start());
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        QVERIFY(::chdir(work_.path().c_str()) == 0);
        std::filesystem::create_directories(work_.File("ftp"));
        QVERIFY(sample::WriteBannerPictures(work_.File("ftp")));
        ftp_ = std::make_unique<sample::FtpServerProcess>("banners", "pass", work_.File("ftp"));
        QVERIFY(ftp_->Start());
        // The port is known only after Start, so the settings file that names it is written after
        // that.
        const sample::FtpInfo ftp{"127.0.0.1:" + std::to_string(ftp_->Port()), "banners", "pass"};
        QVERIFY(server_.WriteSettings(work_.File("sample.ini"), &ftp));
        settings_ = Settings::Load(work_.File("sample.ini"));
        settings_.browserCommand = browser_.Command();
    }
    void cleanupTestCase() {
        // Ends the FTP process while the directory it serves still exists.
        ftp_.reset();
        QVERIFY(::chdir(previousDir_.c_str()) == 0);
    }

    void watchButtonTogglesTheHiddenWatchDialog() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        WatchItemsDialog& watch = d.WatchItems();
        QVERIFY(!watch.isVisible());
        // The button belongs to the auctions view and is hidden in the one the window starts in.
        d.SelectViewFromButton(MainView::Auctions);
        QWidget* watchButton = d.WatchItemsButton();
        QVERIFY(watchButton->isVisible());
        QTest::mouseClick(watchButton, Qt::LeftButton);
        QVERIFY(watch.isVisible());
        QTest::mouseClick(watchButton, Qt::LeftButton);
        QVERIFY(!watch.isVisible());
        QTest::mouseClick(watchButton, Qt::LeftButton);
        watch.close();
        QVERIFY(!watch.isVisible());
        // Closing the dialog only hides it: the watch timer behind it has not finished.
        QVERIFY(!watch.Watch().Timer().Finished());
    }

    void relatedKeywordsButtonTogglesTheHiddenDialog() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        RelatedKeywordsDialog& related = d.RelatedKeywords();
        QVERIFY(!related.isVisible());
        d.SelectViewFromButton(MainView::Keywords);
        QWidget* button = d.RelatedKeywordsButton();
        QVERIFY(button->isVisible());
        // Entered while the dialog is still hidden, so finding it at the end shows that one object
        // lives through the hides and shows.
        related.KeywordEdit()->setText(QStringLiteral("kept"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(related.isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!related.isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        related.close();
        QVERIFY(!related.isVisible());
        // Closing only hid it: the next showing has what it had.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(related.isVisible());
        QCOMPARE(related.KeywordEdit()->text(), QStringLiteral("kept"));
    }

    void searchTermsButtonTogglesTheHiddenDialogOnTheCurrentSite() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        SearchTermsDialog& terms = d.SearchTerms();
        QVERIFY(!terms.isVisible());
        d.SelectViewFromButton(MainView::Keywords);
        QPushButton* button = d.SearchTermsButton();
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(terms.isVisible());
        QVERIFY(!terms.SearchButton()->icon().isNull());
        terms.WordEdit()->setText(QStringLiteral("lamp"));
        terms.OnSearch();
        QVERIFY(QTest::qWaitFor([&] { return !terms.Running(); }, 20000));
        QVERIFY(terms.List().RowCount() > 0);
        std::vector<std::string> opened;
        terms.List().SetOpen([&](const std::string& url) { opened.push_back(url); });
        terms.List().SelectRow(0);
        // The search ran under the start-up site; switching now shows that the address is put
        // together when the entry is opened. With lamp in row 0 it is the UK searchUrl, then lamp,
        // then the fixed ending.
        d.SelectSite(SiteId::UK);
        QVERIFY(terms.List().ContextMenu(0) != nullptr);
        terms.List().ContextMenu(0)->actions().front()->trigger();
        QCOMPARE(opened, std::vector<std::string>{settings_.uk.searchUrl + "lamp" +
                                                  "_W0QQsosortpropertyZ1"});
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!terms.isVisible());
    }

    void theWatchFollowsTheSite() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        WatchItemsDialog& watch = d.WatchItems();
        watch.AddItem("1001");
        std::vector<std::string> opened;
        watch.List()->SetOpen([&](const std::string& url) { opened.push_back(url); });
        watch.List()->SelectRow(0);
        d.SelectSite(SiteId::UK);
        // The item was added once, before any switch; its page address follows the site current at
        // this call, so the UK page comes first and the USA page second.
        watch.List()->DisplayPage();
        d.SelectSite(SiteId::USA);
        watch.List()->DisplayPage();
        QCOMPARE(opened, (std::vector<std::string>{
                             MarketplaceSite(SiteId::UK, settings_.uk).ItemPage("1001"),
                             MarketplaceSite(SiteId::USA, settings_.usa).ItemPage("1001")}));
    }

    void f1AndTheTrayMenuOpenTheAboutBox() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        int seen = 0;
        OnModal([&](AboutDialog& about) {
            QCOMPARE(about.windowTitle(), QStringLiteral("About Bidmoor"));
            QCOMPARE(about.VersionText()->text(), QStringLiteral("Bidmoor Version 2.0"));
            QCOMPARE(about.EmailText()->text(), QStringLiteral("Email: support@vendor.localhost"));
            // Counted last, since a failed comparison leaves the lambda early and seen then stays
            // 0.
            ++seen;
        });
        QTest::keyClick(&d, Qt::Key_F1);
        // keyClick returns only after the box has closed, so the count can be read without
        // waiting.
        QCOMPARE(seen, 1);
        QAction* last = d.TrayMenu()->actions().back();
        QCOMPARE(last->text(), QStringLiteral("About Bidmoor..."));
        QCOMPARE(last->data().toInt(), MainDialog::kAboutCommand);
        QVERIFY(d.TrayMenu()->actions()[d.TrayMenu()->actions().size() - 2]->isSeparator());
        OnModal([&](AboutDialog&) { ++seen; });
        last->trigger();
        QCOMPARE(seen, 2);
    }

    // The first line of the sample banner list: its picture at the top right corner, its link
    // opened by a click.
    void theBannerStandsInTheCornerAndOpensItsLink() {
        auto w = Open();
        MainDialog& d = *w->dialog;
        PictureView& banner = *d.BannerPicture();
        QTRY_VERIFY_WITH_TIMEOUT(banner.IsReady(), 20000);
        // 234 x 60 is the picture's size, so the left edge is the client width less 234 and the
        // top is 0.
        QCOMPARE(banner.geometry(), QRect(MainDialog::kClientWidth - 234, 0, 234, 60));
        QCOMPARE(banner.Buffer().size(), QSize(234, 60));
        const std::string offer = w->app.VendorBaseUrl() + "/offers/research.html";
        QCOMPARE(d.BannerLink(), offer);
        QVERIFY(test::FileExists(work_.File("BidmoorBanner.gif")));
        // Sent to the dialog at the picture's centre, not to the picture control, so the dialog's
        // own handling of the position is what opens the link.
        QTest::mouseClick(&d, Qt::LeftButton, {}, banner.geometry().center());
        // The browser is a separate process, so its file turns up some time after the click.
        QTRY_COMPARE_WITH_TIMEOUT(browser_.Launches().count(offer), std::size_t{1}, 20000);
    }

    // While the FTP side is down the corner stays empty, but the link is already the banner's.
    void theLinkOfABannerStillDownloading() {
        // Stopped before the window opens, so the first download cannot succeed.
        ftp_->Stop();
        auto w = Open();
        MainDialog& d = *w->dialog;
        const std::string offer = w->app.VendorBaseUrl() + "/offers/research.html";
        QTRY_COMPARE_WITH_TIMEOUT(d.BannerLink(), offer, 20000);
        QVERIFY(!d.BannerPicture()->IsReady());
        QVERIFY(w->messages.shown().size() <= 1); // the welcome message alone
        // settings_ still names the port of the first start, so the server has to come back on
        // that one. The retry then fetches the picture with no further action from the test.
        QVERIFY(ftp_->Start());
        QTRY_VERIFY_WITH_TIMEOUT(d.BannerPicture()->IsReady(), 20000);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::MainCommandsTest)
#include "main_commands_test.moc"
