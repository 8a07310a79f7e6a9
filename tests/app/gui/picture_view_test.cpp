/*
 * Exercises a picture control through its public calls. Load or LoadMemory takes in a picture,
 * Draw puts the current frame into a buffer and starts the animation when there are several, and
 * Stop and Unload end it. The control signals FrameShown for the frames of an animation;
 * FrameRecorder answers by copying the buffer, and the tests then compare indices and single
 * pixels with the known fixtures. Timers drive the frames, so the tests wait in the event loop.
 * Where nothing more may be drawn, a second control is run for a full round first.
 */
#include "app/gui/picture_view.h"
#include "pages/gif_frames.h"
#include "support/test_support.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace bidmoor {

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
// qRgb sets alpha to 255, so this is 0xFFFF0000. The helpers below force the same alpha on the
// pixels they read.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kMagenta = qRgb(255, 0, 255); // the background the tests set; in no fixture

QString FixturePath(const char* name) {
    return QString::fromUtf8(BIDMOOR_FIXTURES) + "/gif/" + QString::fromUtf8(name);
}
// The content of a fixture, for LoadMemory, for SplitGif and for tests that alter bytes;
// FixturePath serves Load.
std::string FixtureBytes(const char* name) {
    return test::ReadFile(std::string(BIDMOOR_FIXTURES) + "/gif/" + name);
}

// A position counted from the top left corner and the colour expected there, which must be opaque
// to match.
struct Pixel {
    int x;
    int y;
    QRgb colour;
};

// Goes on after a mismatch, so the log of a failed test lists every wrong pixel and not just the
// first.
bool HasPixels(const QImage& image, const std::vector<Pixel>& pixels) {
    bool ok = true;
    for (const Pixel& p : pixels) {
        // Alpha is forced to 255 so that only the colour counts: 0x00FF0000 becomes 0xFFFF0000 and
        // equals kRed.
        const QRgb actual = image.pixel(p.x, p.y) | 0xFF000000u;
        if (actual != p.colour) {
            qWarning("pixel (%d, %d) is %08x, expected %08x", p.x, p.y, actual, p.colour);
            ok = false;
        }
    }
    return ok;
}

bool AllPixels(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) | 0xFF000000u) != colour) {
                return false;
            }
        }
    }
    // A null image has no rows, so the loops find nothing wrong with it; this check keeps it from
    // passing.
    return !image.isNull();
}

// The buffer after every frame the control draws.
struct FrameRecorder {
    // Both vectors grow together: buffers[i] is the picture drawn for frames[i].
    std::vector<int> frames;
    std::vector<QImage> buffers;
    // The connected lambda holds the address of this recorder and lasts as long as the control, so
    // the recorder must stay in place while the control can still draw frames.
    explicit FrameRecorder(PictureView& ctrl) {
        QObject::connect(&ctrl, &PictureView::FrameShown, &ctrl, [this, &ctrl](int index) {
            frames.push_back(index);
            // The control goes on drawing into its buffer, so each frame is kept as a copy of its
            // own.
            buffers.push_back(ctrl.Buffer().copy());
        });
    }
};

// Waits until a control animated from now on has gone once round three_frames.gif (100, 50 and
// 100 ms). A frame that another control still had due, no later than its longest delay, fires
// before that on the same timers, so a control that shows none by then has none to come.
bool WitnessWentRound() {
    PictureView witness;
    FrameRecorder recorder(witness);
    if (!witness.Load(FixturePath("three_frames.gif")) || !witness.Draw()) {
        return false;
    }
    // The fourth entry is frame 0 for the second time, after delays of 100 + 50 + 100 = 250 ms.
    return QTest::qWaitFor([&] { return recorder.frames.size() >= 4; }, 20000);
}

} // namespace

class PictureCtrlTest : public QObject {
    Q_OBJECT

private:
    test::TempDir temp_;

    // Animates `file` over magenta until `count` frames were drawn, then stops.
    static void Animate(PictureView& ctrl, FrameRecorder& recorder, const char* file,
                        std::size_t count) {
        QVERIFY(ctrl.Load(FixturePath(file)));
        // The colour is set after Load because a control without a picture ignores it and Load
        // sets a colour of its own.
        ctrl.SetBkColor(QColor(kMagenta));
        QVERIFY(ctrl.Draw());
        QVERIFY(ctrl.IsAnimating());
        // At least count frames: the wait may see more than it asked for, so callers look only at
        // the first ones.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frames.size() >= count, 20000);
        ctrl.Stop();
        QVERIFY(!ctrl.IsAnimating());
    }

private slots:
    // The number of colours in a row is also the number of frames the file must split into.
    void everyFrameGifDecodes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QRgb>>("colours"); // at the centre of each frame's rectangle
        QTest::newRow("three frames") << "three_frames.gif" << QList<QRgb>{kRed, kGreen, kBlue};
        QTest::newRow("disposal 2") << "disposal2.gif" << QList<QRgb>{kRed, kYellow, kBlue};
        QTest::newRow("disposal 3") << "disposal3.gif" << QList<QRgb>{kRed, kGreen, kBlue};
        QTest::newRow("one frame") << "one_frame.gif" << QList<QRgb>{kRed};
    }
    void everyFrameGifDecodes() {
        QFETCH(QString, file);
        QFETCH(QList<QRgb>, colours);
        const GifFile gif = SplitGif(FixtureBytes(file.toUtf8().constData()));
        QCOMPARE(gif.frames.size(), static_cast<std::size_t>(colours.size()));
        for (qsizetype i = 0; i < colours.size(); ++i) {
            const GifFrame& frame = gif.frames[static_cast<std::size_t>(i)];
            // SplitGif hands out every frame as a GIF of its own, which Qt must be able to read
            // without the frames before it.
            const QImage image = QImage::fromData(QByteArray::fromStdString(frame.gif), "GIF");
            QVERIFY2(!image.isNull(), qPrintable(QString("frame %1").arg(i)));
            // Each single-frame GIF keeps the full 8 by 8 screen, even when the frame covers only
            // part of it.
            QCOMPARE(image.size(), QSize(8, 8));
            // The centre is counted from the screen's corner: a rectangle at left 2 with width 4
            // is probed at x = 2 + 4 / 2 = 4.
            const int x = frame.left + frame.width / 2;
            const int y = frame.top + frame.height / 2;
            QCOMPARE(image.pixel(x, y) | 0xFF000000u, colours[i]);
        }
    }

    void oneFrameIsShownStill() {
        PictureView ctrl;
        QSignalSpy shown(&ctrl, &PictureView::FrameShown);
        QVERIFY(ctrl.Load(FixturePath("one_frame.gif")));
        QCOMPARE(ctrl.Size(), QSize(8, 8));
        // Size() is the size of the picture and size() that of the widget, which takes on the
        // picture's size when it is loaded.
        QCOMPARE(ctrl.size(), QSize(8, 8));
        QCOMPARE(ctrl.FrameCount(), 1);
        QVERIFY(ctrl.Draw());
        QVERIFY(!ctrl.IsAnimating());
        QVERIFY(AllPixels(ctrl.Buffer(), kRed));
        // Painting copies the buffer.
        QVERIFY(AllPixels(ctrl.grab().toImage(), kRed));
        QVERIFY(WitnessWentRound());
        // A still picture is drawn without the signal, so neither Draw nor a late timer may have
        // raised the count.
        QCOMPARE(shown.count(), 0);
        QVERIFY(!ctrl.IsAnimating());
    }

    void threeFramesAnimateInOrderWithTheirDelays() {
        PictureView ctrl;
        QVERIFY(ctrl.LoadMemory(FixtureBytes("three_frames.gif")));
        QCOMPARE(ctrl.FrameCount(), 3);
        QCOMPARE(ctrl.Size(), QSize(8, 8));
        // 0 hundredths is shown for 100 ms, 5 for 50 ms, 10 for 100 ms.
        QCOMPARE(ctrl.FrameDelayMs(0), 100);
        QCOMPARE(ctrl.FrameDelayMs(1), 50);
        QCOMPARE(ctrl.FrameDelayMs(2), 100);
        // Index 3 is one past the last frame and gives 0.
        QCOMPARE(ctrl.FrameDelayMs(3), 0);
        FrameRecorder recorder(ctrl);
        // Loads the same picture again, this time from the file. Seven frames are two full rounds
        // and the start of a third.
        Animate(ctrl, recorder, "three_frames.gif", 7);
        QCOMPARE(std::vector<int>(recorder.frames.begin(), recorder.frames.begin() + 7),
                 (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
        const QRgb expected[] = {kRed, kGreen, kBlue};
        // The colour repeats every three frames: buffer 5 is compared with expected[5 % 3], which
        // is blue.
        for (std::size_t i = 0; i < 7; ++i) {
            QVERIFY(AllPixels(recorder.buffers[i], expected[i % 3]));
        }
        // The control may have drawn more than seven frames before the stop, so the last recorded
        // index decides the colour.
        QVERIFY(AllPixels(ctrl.grab().toImage(), expected[recorder.frames.back()]));
    }

    void disposalRestoresTheBackground() {
        PictureView ctrl;
        FrameRecorder recorder(ctrl);
        // The fourth frame is the first one of the second round, which shows what the loop leaves
        // behind.
        Animate(ctrl, recorder, "disposal2.gif", 4);
        const auto& b = recorder.buffers;
        // Top half red over the background.
        QVERIFY(HasPixels(b[0], {{0, 0, kRed}, {7, 3, kRed}, {0, 4, kMagenta}, {7, 7, kMagenta}}));
        // The yellow square from its local colour table.
        QVERIFY(
            HasPixels(b[1], {{2, 2, kYellow}, {5, 5, kYellow}, {1, 2, kRed}, {6, 5, kMagenta}}));
        // The square's area is background again, also where red was under it.
        QVERIFY(HasPixels(b[2], {{2, 2, kMagenta},
                                 {5, 3, kMagenta},
                                 {4, 5, kMagenta},
                                 {1, 2, kRed},
                                 {6, 3, kRed},
                                 {0, 6, kBlue},
                                 {1, 7, kBlue},
                                 {2, 7, kMagenta}}));
        // The loop starts again on a clean background: the blue square is gone.
        QCOMPARE(recorder.frames[3], 0);
        QVERIFY(
            HasPixels(b[3], {{0, 6, kMagenta}, {1, 7, kMagenta}, {3, 3, kRed}, {3, 5, kMagenta}}));
    }

    void disposalRestoresWhatWasUnder() {
        PictureView ctrl;
        FrameRecorder recorder(ctrl);
        Animate(ctrl, recorder, "disposal3.gif", 4);
        const auto& b = recorder.buffers;
        QVERIFY(AllPixels(b[0], kRed));
        // The green square covers 2 to 5 in both directions, and the red of the first frame stays
        // around it.
        QVERIFY(HasPixels(b[1], {{2, 2, kGreen}, {5, 5, kGreen}, {1, 1, kRed}, {6, 6, kRed}}));
        // The green is gone and the red it covered is back. Disposal to the background would show
        // magenta at these points.
        QVERIFY(HasPixels(b[2], {{0, 0, kBlue},
                                 {1, 1, kBlue},
                                 {2, 2, kRed},
                                 {3, 3, kRed},
                                 {5, 5, kRed},
                                 {6, 6, kRed}}));
        QVERIFY(AllPixels(b[3], kRed));
    }

    void stopHoldsTheFrameAndDrawResumesIt() {
        PictureView ctrl;
        // Connected before the stopping slot. Qt calls slots in the order of their connection, so
        // frame 1 is recorded before the control stops on it.
        FrameRecorder recorder(ctrl);
        QVERIFY(ctrl.Load(FixturePath("three_frames.gif")));
        // Stop from inside the frame notification, so the stop lands on frame 1 exactly.
        bool stopped = false;
        connect(&ctrl, &PictureView::FrameShown, &ctrl, [&ctrl, &stopped](int index) {
            // The flag lets frame 1 pass when Draw shows it again, otherwise the resumed animation
            // would stop at once.
            if (index == 1 && !stopped) {
                stopped = true;
                ctrl.Stop();
            }
        });
        QVERIFY(ctrl.Draw());
        QTRY_VERIFY_WITH_TIMEOUT(!ctrl.IsAnimating(), 20000);
        QCOMPARE(recorder.frames, (std::vector<int>{0, 1}));
        QCOMPARE(ctrl.CurrentFrame(), 1);
        // Gives a timer left over from before the stop the time to fire, so the unchanged count
        // below means something.
        QVERIFY(WitnessWentRound());
        QCOMPARE(recorder.frames.size(), 2u);
        QVERIFY(AllPixels(ctrl.Buffer(), kGreen));
        // Draw goes on from the frame it stopped on.
        QVERIFY(ctrl.Draw());
        QVERIFY(ctrl.IsAnimating());
        QCOMPARE(recorder.frames.back(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frames.size() >= 4, 20000);
        ctrl.Stop();
        // Draw showed frame 1 once more, so the record reads 0, 1, 1, 2 and its entry 3 is frame
        // 2.
        QCOMPARE(recorder.frames[3], 2);
    }

    void unloadReturnsToTheInitialState() {
        PictureView ctrl;
        QCOMPARE(ctrl.BkColor(), QColor(Qt::white));
        QVERIFY(ctrl.Load(FixturePath("three_frames.gif")));
        // Load replaces the initial white with the button colour of the palette, and Unload brings
        // the white back.
        QCOMPARE(ctrl.BkColor(), ctrl.palette().color(QPalette::Button));
        QVERIFY(ctrl.Draw());
        QVERIFY(ctrl.IsAnimating());
        ctrl.Unload();
        QVERIFY(!ctrl.IsAnimating());
        QVERIFY(!ctrl.IsReady());
        QCOMPARE(ctrl.Size(), QSize(0, 0));
        QCOMPARE(ctrl.FrameCount(), 0);
        QCOMPARE(ctrl.CurrentFrame(), 0);
        QVERIFY(ctrl.Buffer().isNull());
        QCOMPARE(ctrl.BkColor(), QColor(Qt::white));
        // Without a picture Draw reports failure and starts nothing.
        QVERIFY(!ctrl.Draw());
        // The spy is made after Unload, so it counts only frames that come too late.
        QSignalSpy shown(&ctrl, &PictureView::FrameShown);
        QVERIFY(WitnessWentRound());
        QCOMPARE(shown.count(), 0);
    }

    void backgroundColourNeedsAPicture() {
        PictureView ctrl;
        // Without a picture the call has no effect, and the colour stays white.
        ctrl.SetBkColor(QColor(kBlue));
        QCOMPARE(ctrl.BkColor(), QColor(Qt::white));
        QVERIFY(ctrl.Load(FixturePath("one_frame.gif")));
        ctrl.SetBkColor(QColor(kBlue));
        QCOMPARE(ctrl.BkColor(), QColor(kBlue));
        // Setting the colour fills the buffer at once. The red frame covers it only when Draw is
        // called.
        QVERIFY(AllPixels(ctrl.Buffer(), kBlue));
        QVERIFY(ctrl.Draw());
        QVERIFY(AllPixels(ctrl.Buffer(), kRed));
    }

    void loadingStopsTheRunningAnimation() {
        PictureView ctrl;
        QVERIFY(ctrl.Load(FixturePath("three_frames.gif")));
        QVERIFY(ctrl.Draw());
        QVERIFY(ctrl.IsAnimating());
        QSignalSpy shown(&ctrl, &PictureView::FrameShown);
        // Loaded while the first animation still has a frame due. The new picture has one frame
        // and sends no signal, so any signal counted below would come from the old one.
        QVERIFY(ctrl.Load(FixturePath("one_frame.gif")));
        QVERIFY(!ctrl.IsAnimating());
        QCOMPARE(ctrl.CurrentFrame(), 0);
        QVERIFY(WitnessWentRound());
        QCOMPARE(shown.count(), 0);
    }

    void unreadablePicturesLeaveTheControlEmpty_data() {
        QTest::addColumn<QByteArray>("bytes"); // written to a file; empty for a missing file
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing file") << QByteArray() << true;
        QTest::newRow("broken fixture")
            << QByteArray::fromStdString(FixtureBytes("broken.gif")) << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("garbage") << QByteArray("\x01\x02\x03 not a picture at all", 25) << false;
        // A GIF without any frame: 6 bytes of signature, 7 of screen description and the end mark
        // make 14. The length is given because the zero bytes would end a plain string.
        QTest::newRow("screen only")
            << QByteArray("GIF89a\x08\x00\x08\x00\x00\x00\x00;", 14) << false;
        // Bytes 6 to 9 hold the width and height of the screen. With zeros there the screen is 0
        // by 0, while the frame data is unchanged.
        QTest::newRow("empty logical screen")
            << QByteArray::fromStdString(FixtureBytes("one_frame.gif")).replace(6, 4, "\0\0\0\0", 4)
            << false;
        // The 8 byte signature, a 4 byte length and the chunk name make 16 bytes; the 13 bytes of
        // header that the length announces do not follow.
        QTest::newRow("cut png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) << false;
    }
    void unreadablePicturesLeaveTheControlEmpty() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, missing);
        const std::string path = temp_.File("picture.bin");
        // All rows use the same path, so a file left by an earlier row has to go before the path
        // counts as missing.
        if (missing) {
            ::unlink(path.c_str());
        } else {
            test::WriteFile(path, bytes.toStdString());
        }
        PictureView ctrl;
        // A good picture first, so that nothing of it may survive the failed load.
        QVERIFY(ctrl.Load(FixturePath("one_frame.gif")));
        QVERIFY(ctrl.Draw());
        QVERIFY(!ctrl.Load(QString::fromStdString(path)));
        QVERIFY(!ctrl.IsReady());
        QCOMPARE(ctrl.Size(), QSize(0, 0));
        QCOMPARE(ctrl.FrameCount(), 0);
        QVERIFY(ctrl.Buffer().isNull());
        QVERIFY(!ctrl.Draw());
        QVERIFY(!ctrl.IsAnimating());
        // Paints nothing: the old red picture is not shown.
        const QImage painted = ctrl.grab().toImage();
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                QVERIFY((painted.pixel(x, y) | 0xFF000000u) != kRed);
            }
        }
        // The same bytes must fail from memory too. For the missing file this is an empty string.
        QVERIFY(!ctrl.LoadMemory(bytes.toStdString()));
        QCOMPARE(ctrl.Size(), QSize(0, 0));
    }

    void aDirectoryIsNotAPicture() {
        PictureView ctrl;
        // The path exists but is no file that can be read, so Load must report failure.
        QVERIFY(!ctrl.Load(QString::fromStdString(temp_.path())));
        QCOMPARE(ctrl.Size(), QSize(0, 0));
    }

    void truncatedGifShowsItsCompleteFrame() {
        PictureView ctrl;
        QVERIFY(ctrl.Load(FixturePath("truncated.gif")));
        // Only the frame that is complete counts, so the control treats the file as a still
        // picture.
        QCOMPARE(ctrl.FrameCount(), 1);
        QCOMPARE(ctrl.Size(), QSize(8, 8));
        QVERIFY(ctrl.Draw());
        QVERIFY(!ctrl.IsAnimating());
        QVERIFY(AllPixels(ctrl.Buffer(), kRed));
    }

    void otherFormatsAtTheirPixelSize_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("exact");
        QTest::newRow("png") << "PNG" << true;
        QTest::newRow("bmp") << "BMP" << true;
        // JPEG is lossy even at quality 100, so its colour is only checked within limits.
        QTest::newRow("jpeg") << "JPEG" << false;
    }
    void otherFormatsAtTheirPixelSize() {
        QFETCH(QString, format);
        QFETCH(bool, exact);
        // Width and height differ, so swapped dimensions would be noticed.
        QImage source(13, 7, QImage::Format_RGB32);
        source.fill(QColor(kBlue));
        const QString path = QString::fromStdString(temp_.File("picture." + format.toStdString()));
        QVERIFY(source.save(path, format.toLatin1().constData(), 100));
        PictureView ctrl;
        QVERIFY(ctrl.Load(path));
        QCOMPARE(ctrl.Size(), QSize(13, 7));
        QCOMPARE(ctrl.FrameCount(), 1);
        QVERIFY(ctrl.Draw());
        QVERIFY(!ctrl.IsAnimating());
        // The middle of 13 by 7, rounded down: 13 / 2 = 6 and 7 / 2 = 3.
        const QColor centre(ctrl.Buffer().pixel(6, 3));
        if (exact) {
            QVERIFY(AllPixels(ctrl.Buffer(), kBlue));
        } else {
            QVERIFY(centre.blue() > 230 && centre.red() < 25 && centre.green() < 25);
        }
        // The same bytes from memory.
        PictureView fromMemory;
        // There is no file name here, so the format has to be found from the bytes alone.
        QVERIFY(fromMemory.LoadMemory(test::ReadFile(path.toStdString())));
        QCOMPARE(fromMemory.Size(), QSize(13, 7));
    }

    void transparentPixelsKeepTheBuffer() {
        // One frame over a transparent colour: the frame's transparent pixels show the buffer.
        std::string data = FixtureBytes("disposal3.gif");
        const GifFile gif = SplitGif(data);
        QCOMPARE(gif.frames.size(), 3u);
        // Make green (index 2) the transparent colour of the second frame.
        const std::size_t control = data.find("\x21\xF9\x04\x0C", 0, 4);
        // The search finds the first graphic control block, introduced by 21 F9 and 4 bytes long,
        // whose flags are 0C: disposal 3 and no transparent colour.
        QVERIFY(control != std::string::npos);
        // Flags 0D keep disposal 3 in the higher bits and set the lowest bit, which turns
        // transparency on.
        data[control + 3] = '\x0D';
        // Two bytes of delay follow the flags, which puts the index of the transparent colour at
        // offset 6.
        data[control + 6] = '\x02';
        PictureView ctrl;
        FrameRecorder recorder(ctrl);
        QVERIFY(ctrl.LoadMemory(data));
        QVERIFY(ctrl.Draw());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.frames.size() >= 2, 20000);
        ctrl.Stop();
        // All of the green square is transparent now, so the second frame leaves the red of the
        // first one everywhere.
        QVERIFY(AllPixels(recorder.buffers[1], kRed));
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::PictureCtrlTest)
#include "picture_view_test.moc"
