/*
 * Checks the pictures built into the program as Qt resources and the functions that find them.
 * ResourcePicture turns a name into a path that QImage can read, and PictureFile does the same but
 * looks for a file in the working directory first. The tests load the results and compare sizes
 * and a few pixels.
 */
#include "app/gui/pictures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtTest>

namespace bidmoor {

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    // Rows carry the name of their picture, so a failure tells which one is wrong.
    void everyPictureLoadsAtItsSize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << ResourcePicture(kBackgroundPicture) << QSize(796, 596);
        QTest::newRow("splash") << ResourcePicture(kSplashPicture) << QSize(518, 315);
        for (const char* name : {kStopRunningPicture, kStopIdlePicture, kWatchPicture,
                                 kReportReadyPicture, kReportIdlePicture, kExportReportPicture,
                                 kRelatedWordsPicture, kSearchTermsPicture}) {
            QTest::newRow(name) << ResourcePicture(name) << QSize(48, 32);
        }
        for (const char* name : {kStartPicture, kStopPicture, kExportPicture}) {
            QTest::newRow(name) << ResourcePicture(name) << QSize(48, 32);
        }
        QTest::newRow("usa.gif") << ResourcePicture("usa.gif") << QSize(39, 20);
        QTest::newRow("usaselected.gif") << ResourcePicture("usaselected.gif") << QSize(39, 20);
        QTest::newRow("uk.gif") << ResourcePicture("uk.gif") << QSize(42, 20);
        QTest::newRow("ukselected.gif") << ResourcePicture("ukselected.gif") << QSize(42, 20);
        QTest::newRow("About.gif") << ResourcePicture("About.gif") << QSize(128, 96);
        for (int size : {16, 32, 48}) {
            // For 16 this reads icon128-16.png and expects 16 by 16 pixels.
            QTest::newRow(qPrintable(QString("icon %1").arg(size)))
                << ResourcePicture(QString("icon128-%1.png").arg(size)) << QSize(size, size);
        }
    }
    void everyPictureLoadsAtItsSize() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        // QImage is null both for a missing path and for data it cannot decode, so the path is
        // printed.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
    }

    void aboutPictureIsAnimated() {
        QImageReader reader(ResourcePicture("About.gif"));
        QVERIFY(reader.supportsAnimation());
        // supportsAnimation speaks for the format; the count shows that this file really holds
        // several frames.
        QVERIFY(reader.imageCount() >= 3);
    }

    void selectedFlagsAreHighlighted() {
        for (const char* site : {"usa", "uk"}) {
            const QImage plain(ResourcePicture(QString("%1.gif").arg(site)));
            const QImage selected(ResourcePicture(QString("%1selected.gif").arg(site)));
            // The rim: amber when selected, grey otherwise.
            const QColor rim = selected.pixelColor(1, 10);
            const QColor plainRim = plain.pixelColor(1, 10);
            // Amber has much red and little blue. In grey the two are close, so 150 against 140
            // passes the check below and 200 against 100 does not.
            QVERIFY2(rim.red() > 200 && rim.blue() < 100, site);
            QVERIFY2(std::abs(plainRim.red() - plainRim.blue()) < 40, site);
        }
    }

    void pictureFilePrefersTheWorkingDirectory() {
        test::TempDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QString::fromStdString(dir.path())));
        // The directory is still empty, so the lookup falls back to the resource.
        QCOMPARE(PictureFile("usa.gif"), QString(":/pictures/usa.gif"));
        QCOMPARE(PictureFile(std::string("About.gif")), QString(":/pictures/About.gif"));

        // A file of that name in the working directory wins, and can be read from there.
        QImage(4, 3, QImage::Format_RGB32).save(QString::fromStdString(dir.File("usa.gif")), "PNG");
        const QString local = PictureFile("usa.gif");
        QVERIFY(!local.startsWith(":"));
        // The size tells the two apart: the built-in flag is 39 by 20. Qt recognises the PNG data
        // in spite of the file's extension.
        QCOMPARE(QImage(local).size(), QSize(4, 3));
        // A directory of that name is no picture.
        QVERIFY(QDir(QString::fromStdString(dir.path())).mkdir("uk.gif"));
        QCOMPARE(PictureFile("uk.gif"), QString(":/pictures/uk.gif"));
        // The old directory is set again before the temporary one is destroyed at the end of the
        // test.
        QVERIFY(QDir::setCurrent(previous));
    }

    void programIconHasItsSizes() {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        // QIcon does not enlarge its pictures, so a pixmap of the full size proves that one at
        // least that large is there.
        QCOMPARE(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
        QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    }
};

} // namespace bidmoor

// Pixmaps and icons need the application object that this creates.
QTEST_MAIN(bidmoor::PicturesTest)
#include "pictures_test.moc"
