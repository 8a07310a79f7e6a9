/*
 * Tests a dialog that hides behind a notification area icon when minimised and can paint a picture
 * as its background. A fake icon host replaces the desktop's and writes what it is asked to a
 * TrayLog shared with the test. Tests minimise the dialog, play the user's clicks by calling the
 * callbacks the dialog gave to the host, and then compare the dialog's state with the log. Because
 * the log is shared, it can still be read after the dialog is destroyed. The painting tests grab
 * the dialog and check chosen pixels.
 */
#include "app/gui/tray_dialog.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace bidmoor {

namespace {

// What the fake notification area saw; outlives the dialog that owns the host.
struct TrayLog {
    // Read at each Add(), so a test can switch it on while the dialog is in use.
    bool refuse = false;
    int adds = 0;     // accepted adds
    int attempts = 0; // every add
    int removes = 0;
    QString lastTip;
    // Set by the dialog through SetCallbacks(). Tests call them in place of real mouse clicks, and
    // only while the dialog exists.
    TrayIconHost::Callbacks callbacks;
    QStringList messages; // title, then text
};

class FakeTrayHost : public TrayIconHost {
public:
    explicit FakeTrayHost(std::shared_ptr<TrayLog> log) : log_(std::move(log)) {}
    bool Add(const QIcon&, const QString& tip) override {
        // Counted before the refusal, so one refused icon gives attempts 1 and adds 0. A check on
        // attempts can thus show that the host wasn't even asked.
        ++log_->attempts;
        log_->lastTip = tip;
        if (log_->refuse) {
            return false;
        }
        ++log_->adds;
        return true;
    }
    bool Remove() override {
        // Counted whether or not an icon was added, so a needless removal by the dialog would show
        // up in the count.
        ++log_->removes;
        return true;
    }
    bool ShowMessage(const QString& title, const QString& text) override {
        // Each message adds two entries, so one message makes the list two long.
        log_->messages << title << text;
        return true;
    }
    void SetCallbacks(Callbacks callbacks) override { log_->callbacks = std::move(callbacks); }

private:
    std::shared_ptr<TrayLog> log_;
};

// The dialog owns the host, while the log is shared with the test. The window flags are set before
// the dialog is first shown.
std::unique_ptr<TrayDialog> MakeDialog(const std::shared_ptr<TrayLog>& log) {
    auto dialog = std::make_unique<TrayDialog>(nullptr, std::make_unique<FakeTrayHost>(log));
    dialog->setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint);
    dialog->resize(200, 150);
    return dialog;
}

// The two ways into the tray: the dialog's own request, and a window that has already been
// minimised from outside.
enum class Minimise { Request, WindowState };

void DoMinimise(TrayDialog& dialog, Minimise how) {
    if (how == Minimise::Request) {
        dialog.MinimiseRequested();
    } else {
        // As the window manager would: the dialog acts once the state change has been delivered.
        dialog.showMinimized();
        QCoreApplication::processEvents();
    }
}

// The main window's tray menu: texts by position, separators at 1 and 6.
void FillTrayMenu(QMenu& menu) {
    // Eight entries in all, so "Exit" is at 7 and position 42 lies past the end.
    menu.addAction("Bidmoor Home");
    menu.addSeparator();
    menu.addAction("View Keywords");
    menu.addAction("View Auctions");
    menu.addAction("View Wholesale Items");
    menu.addAction("View Hot Items Query");
    menu.addSeparator();
    menu.addAction("Exit");
}

// Pure red and blue, so that painted pixels can be compared exactly.
const QColor kLeft(255, 0, 0);
const QColor kRight(0, 0, 255);

// 10 x 10: the left half red, the right half blue.
QImage TwoColourPicture(QSize size = QSize(10, 10)) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, size.width() / 2, size.height(), kLeft);
    // The right part takes what the left one leaves, so an odd width is covered too: 5 becomes 2
    // and 3. A new QImage has undefined contents, so no column may be left out.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), kRight);
    return picture;
}

// Paints the whole dialog anew for each pixel, which is fine for one or two points;
// backgroundPicture() grabs once and reads many.
QColor PixelAt(TrayDialog& dialog, QPoint point) {
    return dialog.grab().toImage().pixelColor(point);
}

} // namespace

} // namespace bidmoor

// The test tables carry these types in QVariant, which needs the declarations. The macro has to
// stand outside any namespace, so bidmoor is closed above and opened again below.
Q_DECLARE_METATYPE(bidmoor::Minimise)
Q_DECLARE_METATYPE(bidmoor::TrayDialog::PictureMode)

namespace bidmoor {

class TrayDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Also supplies the rows for refusedIconLeavesWindowVisible(), so a way of minimising added
    // here is tested in both.
    void minimiseHidesWindowBehindOneIcon_data() {
        QTest::addColumn<Minimise>("how");
        QTest::newRow("minimise request") << Minimise::Request;
        QTest::newRow("window minimised") << Minimise::WindowState;
    }
    void minimiseHidesWindowBehindOneIcon() {
        QFETCH(Minimise, how);
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->SetTrayTip("View Bidmoor Results");
        dialog->show();
        // The window has to be really on screen before it is minimised, or the state change would
        // not be the one a user causes.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

        DoMinimise(*dialog, how);
        QCOMPARE(log->adds, 1);
        QCOMPARE(log->lastTip, QString("View Bidmoor Results"));
        QVERIFY(dialog->TrayIconShown());
        QVERIFY(!dialog->isVisible());
        // Hidden but no longer minimised, so that showing it again brings back a normal window.
        QVERIFY(!(dialog->windowState() & Qt::WindowMinimized));

        // Hidden behind the icon already: no second icon.
        dialog->MinimiseRequested();
        // Attempts rather than adds: the second request must not reach the host at all.
        QCOMPARE(log->attempts, 1);
        QVERIFY(!dialog->isVisible());
    }

    void refusedIconLeavesWindowVisible_data() { minimiseHidesWindowBehindOneIcon_data(); }
    void refusedIconLeavesWindowVisible() {
        QFETCH(Minimise, how);
        auto log = std::make_shared<TrayLog>();
        log->refuse = true;
        auto dialog = MakeDialog(log);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

        DoMinimise(*dialog, how);
        QCOMPARE(log->attempts, 1);
        QVERIFY(!dialog->TrayIconShown());
        QVERIFY(dialog->isVisible());
        // For a window minimised from outside the state has already changed, so the dialog has to
        // undo it when the icon is refused. Otherwise the user would have neither window nor icon.
        QVERIFY(!dialog->isMinimized());
    }

    // A shown window says for itself what is new; a refused icon has no messages to show.
    void trayMessagesOnlyWhileHiddenBehindTheIcon() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Refused while the window is visible, without passing the message to the host.
        QVERIFY(!dialog->ShowTrayMessage("shown", "window"));

        dialog->MinimiseRequested();
        QVERIFY(dialog->ShowTrayMessage("Watched item 1", "Bids: 1 -> 2"));
        QCOMPARE(log->messages, QStringList({"Watched item 1", "Bids: 1 -> 2"}));

        // The restore makes messages unwelcome again; the position of the click plays no part.
        log->callbacks.leftButtonDoubleClick(QPoint(1, 1));
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->ShowTrayMessage("restored", "window"));

        log->refuse = true;
        dialog->MinimiseRequested();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->ShowTrayMessage("no", "tray"));
        // Still the title and text of the one accepted message: the three refused ones left no
        // trace in the log.
        QCOMPARE(log->messages.size(), 2);
    }

    void noTrayOnTheDesktopLeavesWindowVisible() {
        // The desktop's own host, not the fake, so the expected results depend on whether this
        // desktop has a notification area.
        auto host = MakeSystemTrayIconHost(nullptr);
        const bool available = QSystemTrayIcon::isSystemTrayAvailable();
        QCOMPARE(host->Add(QIcon(), "tip"), available);
        QCOMPARE(host->ShowMessage("title", "text"), available);
        if (available) {
            // The icon added above is removed before the skip, which leaves the test function. The
            // rest applies only where no icon can be shown.
            QVERIFY(host->Remove());
            QSKIP("this desktop has a notification area");
        }
        // Built without a host, so the dialog uses its default one and meets the missing
        // notification area by itself.
        TrayDialog dialog;
        dialog.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(!dialog.TrayIconShown());
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isMinimized());
    }

    void minimiseWithoutTrayMinimisesAsUsual() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->SetMinimiseToTray(false);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->MinimiseRequested();
        // With the tray switched off the host isn't asked, and the window is minimised in the
        // ordinary way.
        QCOMPARE(log->attempts, 0);
        QVERIFY(dialog->isMinimized());
    }

    void doubleClickRestoresAndRemovesIcon() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        DoMinimise(*dialog, Minimise::WindowState);
        QVERIFY(!dialog->isVisible());

        log->callbacks.leftButtonDoubleClick(QPoint(10, 10));
        QCOMPARE(log->removes, 1);
        QVERIFY(!dialog->TrayIconShown());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isMinimized());

        // Without an icon there is nothing to restore.
        log->callbacks.leftButtonDoubleClick(QPoint(10, 10));
        // The icon is already gone, so the second double click must not remove it again.
        QCOMPARE(log->removes, 1);
        // A single click does nothing.
        dialog->MinimiseRequested();
        // The dialog is hidden again first, so that a wrong restore on a single click would be
        // seen.
        log->callbacks.leftButtonDown(QPoint(10, 10));
        QVERIFY(!dialog->isVisible());
        QVERIFY(dialog->TrayIconShown());
    }

    // QDialog ends its modal run when hidden; hiding to the tray must not.
    void hidingToTrayKeepsModalRun() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        bool hiddenDuringRun = false;
        // Fires once exec() has started its event loop, so the hiding takes place inside the modal
        // run.
        QTimer::singleShot(0, dialog.get(), [&] {
            dialog->MinimiseRequested();
            // A second turn of the loop gives an exec() that ends on hiding the chance to do so.
            // The flag would then stay false and the result would not be Accepted.
            QTimer::singleShot(0, dialog.get(), [&] {
                hiddenDuringRun = !dialog->isVisible() && dialog->TrayIconShown();
                log->callbacks.leftButtonDoubleClick(QPoint());
                dialog->accept();
            });
        });
        QCOMPARE(dialog->exec(), int(QDialog::Accepted));
        QVERIFY(hiddenDuringRun);
        QCOMPARE(log->removes, 1);
    }

    // "Exit" from the tray menu while the window is hidden ends the modal run.
    void closingWhileHiddenEndsModalRun_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("byClose");
        QTest::newRow("accept") << int(QDialog::Accepted) << false;
        QTest::newRow("reject") << int(QDialog::Rejected) << false;
        // close() takes no result code, so here the column only holds the expected outcome,
        // Rejected.
        QTest::newRow("close") << int(QDialog::Rejected) << true;
    }
    void closingWhileHiddenEndsModalRun() {
        QFETCH(int, result);
        QFETCH(bool, byClose);
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        QTimer::singleShot(0, dialog.get(), [&] {
            dialog->MinimiseRequested();
            QTimer::singleShot(0, dialog.get(), [&] {
                // A failure here leaves the lambda alone, not the test; the guard timer then ends
                // the modal run.
                QVERIFY(dialog->isHidden());
                if (byClose) {
                    dialog->close();
                } else {
                    dialog->done(result);
                }
            });
        });
        // Should the run not end, this ends it with another code rather than hang.
        QTimer guard;
        guard.setSingleShot(true);
        // 42 is neither Accepted (1) nor Rejected (0), so a run ended by the guard fails the
        // comparison. The dialog is the context object, so the connection goes with it when it is
        // reset below.
        connect(&guard, &QTimer::timeout, dialog.get(), [&] {
            dialog->showNormal();
            dialog->done(42);
        });
        guard.start(10000);
        QCOMPARE(dialog->exec(), result);
        QVERIFY(!dialog->isVisible());
        dialog.reset();
        // Counted after the destruction: the icon is removed once in total, be it on closing or in
        // the destructor, and not a second time.
        QCOMPARE(log->removes, 1);
    }

    void trayMenuShowsDefaultItemInBold_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("keywords") << 2;
        QTest::newRow("auctions") << 3;
        QTest::newRow("wholesale") << 4;
        QTest::newRow("hot item query") << 5;
        QTest::newRow("home") << 0;
    }
    void trayMenuShowsDefaultItemInBold() {
        QFETCH(int, position);
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        QMenu menu;
        FillTrayMenu(menu);
        dialog->SetTrayMenu(&menu);
        // An earlier default must lose its bold.
        dialog->SetDefaultItem(7);
        // This first click applies the earlier default, so that "Exit" really is bold before the
        // default moves.
        log->callbacks.rightButtonDown(QPoint(300, 500));
        QVERIFY(menu.isVisible());
        menu.hide();

        dialog->SetDefaultItem(position);
        // The menu opens upwards from the click. QRect::bottom() is the last row inside, hence the
        // + 1 below: a menu 180 high starts at 320, its bottom() is 499, and the edge is at 500.
        const QPoint point(300, 500);
        log->callbacks.rightButtonDown(point);
        QVERIFY(menu.isVisible());
        const QList<QAction*> actions = menu.actions();
        QCOMPARE(actions.size(), 8);
        QCOMPARE(menu.defaultAction(), actions[position]);
        for (qsizetype i = 0; i < actions.size(); ++i) {
            // Checks each entry, so bold left on "Exit" from the first click would be caught.
            QCOMPARE(actions[i]->font().bold(), i == position);
        }
        // Bottom edge at the point.
        QCOMPARE(menu.geometry().bottom() + 1, point.y());
        QCOMPARE(menu.geometry().left(), point.x());
        menu.hide();
    }

    void trayMenuOnSeparatorHasNoDefault() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        QMenu menu;
        FillTrayMenu(menu);
        dialog->SetTrayMenu(&menu);
        // A separator and a position past the end are treated alike: no default entry and no bold
        // text, with the menu still shown.
        for (int position : {1, 42}) {
            dialog->SetDefaultItem(position);
            log->callbacks.rightButtonDown(QPoint(300, 500));
            QCOMPARE(menu.defaultAction(), nullptr);
            for (QAction* action : menu.actions()) {
                QVERIFY(!action->font().bold());
            }
            menu.hide();
        }
        // No menu: a right click does nothing.
        dialog->SetTrayMenu(nullptr);
        // Passes if nothing crashes. The dialog must not use the menu it was given before.
        log->callbacks.rightButtonDown(QPoint(300, 500));
    }

    void tipIsCutTo63Characters_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        // The rows lie on both sides of the limit: 63 is kept whole and 64 loses one character.
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("62") << 62 << 62;
        QTest::newRow("63") << 63 << 63;
        QTest::newRow("64") << 64 << 63;
        QTest::newRow("200") << 200 << 63;
    }
    void tipIsCutTo63Characters() {
        QFETCH(int, length);
        QFETCH(int, kept);
        QString tip;
        for (int i = 0; i < length; ++i) {
            // The letters run from a to z and start again, so a cut in the wrong place changes the
            // text. In the 64 character tip index 62 is 'k', the last one kept, and index 63 is
            // 'l', which is dropped.
            tip += QChar(u'a' + i % 26);
        }
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->SetTrayTip(tip);
        QCOMPARE(dialog->TrayTip(), tip.left(kept));
        QVERIFY(dialog->ShowTrayIcon());
        // The tip is already shortened when stored, and the host gets that same text.
        QCOMPARE(log->lastTip, tip.left(kept));
    }

    void showAndHideIconReportFailureWhenNothingChanges() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        QVERIFY(!dialog->HideTrayIcon());
        QVERIFY(dialog->ShowTrayIcon());
        QVERIFY(!dialog->ShowTrayIcon());
        // The repeated calls are answered by the dialog itself: the host saw one add, and below
        // one removal.
        QCOMPARE(log->attempts, 1);
        QVERIFY(dialog->HideTrayIcon());
        QVERIFY(!dialog->HideTrayIcon());
        QCOMPARE(log->removes, 1);
    }

    void nullIconIsRefused() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        // The refusal is reported through the result, and a later valid icon is still accepted.
        QVERIFY(!dialog->SetTrayIcon(QIcon()));
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        QVERIFY(dialog->SetTrayIcon(QIcon(pixmap)));
    }

    void destructorRemovesShownIconOnly() {
        auto log = std::make_shared<TrayLog>();
        // This dialog is created and destroyed at once without an icon, so the host must not be
        // asked to remove one.
        MakeDialog(log).reset();
        QCOMPARE(log->removes, 0);

        auto dialog = MakeDialog(log);
        dialog->show();
        dialog->MinimiseRequested();
        QVERIFY(dialog->TrayIconShown());
        dialog.reset();
        QCOMPARE(log->removes, 1);
    }

    void backgroundPicture_data() {
        QTest::addColumn<TrayDialog::PictureMode>("mode");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QList<QPoint>>("red");
        QTest::addColumn<QList<QPoint>>("blue");
        QTest::addColumn<QList<QPoint>>("bare");
        using Points = QList<QPoint>;
        // The tiles start at x 0, 10 and 20 and at y 0 and 10, and each is red for its first 5
        // columns. So x = 12 is column 2, red, and x = 17 is column 7, blue. The last tiles are
        // cut off by the 25 x 15 area, and no point stays bare.
        QTest::newRow("tile") << TrayDialog::PictureMode::Tile << QSize(25, 15) << QSize(10, 10)
                              << Points{{2, 2}, {12, 2}, {22, 2}, {2, 12}, {22, 12}}
                              << Points{{7, 2}, {17, 2}, {7, 12}, {17, 12}} << Points{};
        // The picture starts at ((30 - 10) / 2, (20 - 10) / 2) = (10, 5): red from x 10 to 14,
        // blue from 15 to 19, and (9, 10) is just outside. In the wider case below x starts at 0
        // and y at (60 - 20) / 2 = 20, so blue begins at x 20 and runs off the right edge.
        QTest::newRow("centre") << TrayDialog::PictureMode::Centre << QSize(30, 20) << QSize(10, 10)
                                << Points{{11, 6}, {14, 14}} << Points{{15, 6}, {19, 14}}
                                << Points{{2, 2}, {9, 10}, {25, 10}};
        // Wider than the client area: drawn from the left edge, still centred vertically.
        QTest::newRow("centre, picture wider")
            << TrayDialog::PictureMode::Centre << QSize(30, 60) << QSize(40, 20)
            << Points{{2, 22}, {19, 38}} << Points{{21, 22}} << Points{{2, 2}, {25, 55}};
        // At 40 x 20 the colours meet at x = 20. The points at 17 and 23 keep away from that line,
        // where scaling may blend red and blue.
        QTest::newRow("stretch") << TrayDialog::PictureMode::Stretch << QSize(40, 20)
                                 << QSize(10, 10) << Points{{1, 1}, {17, 10}, {5, 18}}
                                 << Points{{23, 10}, {38, 1}, {38, 18}} << Points{};
    }
    void backgroundPicture() {
        QFETCH(TrayDialog::PictureMode, mode);
        QFETCH(QSize, client);
        QFETCH(QSize, picture);
        QFETCH(QList<QPoint>, red);
        QFETCH(QList<QPoint>, blue);
        QFETCH(QList<QPoint>, bare);
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        // Replaces the size from MakeDialog() and keeps the window system from changing it, as the
        // points are worked out for exactly this area.
        dialog->setFixedSize(client);
        dialog->SetBackgroundPicture(TwoColourPicture(picture), mode);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QImage image = dialog->grab().toImage();
        // The points name the right pixels only if the image has one pixel for each unit of the
        // client area.
        QCOMPARE(image.size(), client);
        for (QPoint point : red) {
            QCOMPARE(image.pixelColor(point), kLeft);
        }
        for (QPoint point : blue) {
            QCOMPARE(image.pixelColor(point), kRight);
        }
        // Bare areas show the palette's window colour, which depends on the style, so it is read
        // from the dialog instead of being written down here.
        const QColor window = dialog->palette().color(QPalette::Window);
        for (QPoint point : bare) {
            QCOMPARE(image.pixelColor(point), window);
        }
    }

    void childrenPaintOverBackground() {
        auto log = std::make_shared<TrayLog>();
        auto dialog = MakeDialog(log);
        dialog->setFixedSize(40, 40);
        dialog->SetBackgroundPicture(TwoColourPicture());
        auto* child = new QWidget(dialog.get());
        child->setGeometry(0, 0, 20, 20);
        // Without this the child would not paint its own background and the picture would show
        // through.
        child->setAutoFillBackground(true);
        QPalette palette = child->palette();
        palette.setColor(QPalette::Window, Qt::green);
        child->setPalette(palette);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(PixelAt(*dialog, QPoint(2, 2)), QColor(Qt::green));
        // Also shows that the picture is tiled when no mode is given: in tiles, x = 22 is column
        // 2, red. A centred picture would cover 15 to 24 and a stretched one the whole width, and
        // both would be blue at 22.
        QCOMPARE(PixelAt(*dialog, QPoint(22, 22)), kLeft);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::TrayDialogTest)
#include "tray_dialog_test.moc"
