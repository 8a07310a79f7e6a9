/*
 * Tests the About box and the banner picture with real widgets. The private slots are the test
 * methods, which Qt Test finds and runs by itself. The box is checked through the accessors for
 * its parts. The banner tests write a picture file and have it shown, once directly and once from
 * a second thread, then check the size and place that the view has taken.
 */
#include "app/gui/about_dialog.h"
#include "app/gui/gui_banner_services.h"
#include "app/gui/picture_view.h"

#include "banner_pictures.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace bidmoor {

class AboutAndBannerTest : public QObject {
    Q_OBJECT

private slots:
    void aboutBoxTexts() {
        AboutDialog about("help@vendor.localhost");
        QCOMPARE(about.windowTitle(), QStringLiteral("About Bidmoor"));
        QCOMPARE(about.VersionText()->text(), QStringLiteral("Bidmoor Version 2.0"));
        QCOMPARE(about.EmailText()->text(), QStringLiteral("Email: help@vendor.localhost"));
        QCOMPARE(about.OkButton()->text(), QStringLiteral("OK"));
        QVERIFY(about.OkButton()->isDefault());
        // The list's type is written out so that the different widget types convert to QWidget*.
        // Each part must lie wholly inside the box, or it would be cut off.
        for (QWidget* part : std::initializer_list<QWidget*>{about.VersionText(), about.EmailText(),
                                                             about.Picture()}) {
            QVERIFY(about.rect().contains(part->geometry()));
        }
    }

    void aboutBoxAnimatesItsPictureOnWhite() {
        AboutDialog about("help@vendor.localhost");
        PictureView& picture = *about.Picture();
        QVERIFY(picture.IsReady());
        QCOMPARE(picture.Size(), QSize(128, 96));
        QCOMPARE(picture.BkColor(), QColor(Qt::white));
        QVERIFY(picture.FrameCount() > 1);
        QVERIFY(picture.IsAnimating());
        QCOMPARE(about.palette().color(QPalette::Window), QColor(Qt::white));
    }

    void okEndsTheBox() {
        AboutDialog about("x@y.localhost");
        // exec() does not return until the box closes, so the click is queued first and runs once
        // the box's own event loop turns.
        QTimer::singleShot(0, &about, [&about] { about.OkButton()->click(); });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }

    // The banner goes to the top right corner with the picture's size; the next one replaces it.
    void bannerStandsAtTheTopRightCorner() {
        test::TempDir dir;
        QWidget window;
        window.resize(796, 596);
        // The window is the parent and deletes the view; the test must not.
        auto* banner = new PictureView(&window);
        // Starts with another place and size, so that the check below proves a move.
        banner->setGeometry(700, 10, 30, 30);
        const std::string file = dir.File("BidmoorBanner.gif");
        test::WriteFile(file, sample::BannerPicture(0));
        ShowBannerPicture(*banner, QString::fromStdString(file));
        // The left edge is the window's width less the picture's: 796 - 234 = 562.
        QCOMPARE(banner->geometry(), QRect(796 - 234, 0, 234, 60));
        QVERIFY(banner->IsReady());
        // The same file name with new content: the second call has to read the file again, and a
        // view with more than one frame shows that it did.
        test::WriteFile(file, sample::BannerPicture(2));
        ShowBannerPicture(*banner, QString::fromStdString(file));
        QVERIFY(banner->FrameCount() > 1);
        // A picture that cannot be read leaves the control empty and the rotation going.
        test::WriteFile(file, "not a picture");
        ShowBannerPicture(*banner, QString::fromStdString(file));
        QVERIFY(!banner->IsReady());
        QCOMPARE(banner->geometry().size(), QSize(0, 0));
    }

    // From the loader's thread: the link at once, the picture on the GUI thread.
    void servicesFromAnotherThread() {
        test::TempDir dir;
        QWidget window;
        window.resize(796, 596);
        auto* banner = new PictureView(&window);
        auto link = std::make_shared<BannerLink>();
        GuiBannerServices services("http://www.vendor.localhost", link, banner);
        QCOMPARE(services.VendorBaseUrl(), std::string("http://www.vendor.localhost"));
        const std::string file = dir.File("BidmoorBanner.gif");
        test::WriteFile(file, sample::BannerPicture(1));
        // Written by the loader thread and read by this one, hence atomic.
        std::atomic<bool> done{false};
        std::thread loader([&] {
            services.SetBannerLink("http://www.vendor.localhost/offers/wholesale.html");
            services.ShowBanner(file);
            done = true;
        });
        // Keeps handling events while it waits. The flag is the thread's last step, so the join
        // that follows has next to nothing to wait for.
        QTRY_VERIFY(done.load());
        loader.join();
        QCOMPARE(link->Get(), std::string("http://www.vendor.localhost/offers/wholesale.html"));
        // The picture was posted to the GUI thread: it shows with the next events.
        QTRY_COMPARE(banner->geometry(), QRect(796 - 234, 0, 234, 60));
    }
};

} // namespace bidmoor

// Supplies main() with the application object that widgets need. The include after it brings in
// the code that Qt's moc generates for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(bidmoor::AboutAndBannerTest)
#include "about_dialog_test.moc"
