#include "support/font_cell.h"
#include "watch/gui/watch_items_dialog.h"
#include "watch/gui/watch_list_view.h"

#include "support/item_page_server.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

using namespace std::chrono_literals;

// The blank between the count and "bids" matters: it comes back in the row, so a page made with 2
// bids is expected as "2 " in the Bids column.
std::string Running(const std::string& price, int bids) {
    return "<td>Current bid:</td><td><b>" + price + "</b></td>\r\n<td>History:</td><td><a href=x>" +
           std::to_string(bids) + " bids</a></td>";
}

// Reads through the model, top row first, so the result shows the order after adding, sorting or
// deleting. A list without rows gives an empty result.
QStringList Column(const WatchListView& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        texts << list.model()->data(list.model()->index(row, column)).toString();
    }
    return texts;
}

// Joins title and text with ": ", the same shape as the expected constants below, so one
// comparison checks both parts as well as the order and number of messages.
std::vector<std::string> Texts(const test::RecordingMessages& messages) {
    std::vector<std::string> texts;
    for (const Message& m : messages.shown()) {
        texts.push_back(m.title + ": " + m.text);
    }
    return texts;
}

// The dialog on the item pages of a scripted server; its timer only counts down unless a test
// asks for a quick one.
struct Dialog {
    // The hosts must be in the settings before the dialog is made from them, as both lines belong
    // to the state it starts with. The open callback records the address in place of starting a
    // browser.
    explicit Dialog(WatchTiming timing = {}) {
        settings.usa.itemHost = usa.ItemHost();
        settings.uk.itemHost = uk.ItemHost();
        settings.network.connectTimeoutSeconds = 5;
        settings.network.stallTimeoutSeconds = 20;
        dialog = std::make_unique<WatchItemsDialog>(settings, messages, timing);
        dialog->List()->SetOpen([this](const std::string& url) { opened.push_back(url); });
    }
    // Clears the edit first, then sends one key event for each character, so the edit's own
    // filtering is applied to the text. Setting the whole text directly would not go through the
    // keyboard path.
    void Type(const char* text) {
        dialog->ItemEdit()->setText(QString());
        QTest::keyClicks(dialog->ItemEdit(), QString::fromLatin1(text));
    }
    // An empty text leaves the edit cleared and still clicks the button, which is how the refusal
    // of an empty number is reached.
    void Add(const char* text) {
        Type(text);
        QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
    }

    test::ItemPageServer usa;
    test::ItemPageServer uk;
    Settings settings = Settings::Defaults();
    test::RecordingMessages messages;
    std::vector<std::string> opened;
    // Declared last so that it is destroyed first: the servers, the settings, the messages and the
    // vector its callback writes to are still alive while the dialog goes.
    std::unique_ptr<WatchItemsDialog> dialog;
};

const std::string kCannotAdd =
    std::string("Bidmoor Error !: ") + "Cannot add a new item while an update is taking place";
const std::string kCannotDelete =
    std::string("Bidmoor Error !: ") + "Cannot delete an item while an update is taking place";
const std::string kAlready = std::string("Bidmoor Error !: ") + "Item is already in the list";

} // namespace

class WatchItemsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void madeHiddenWithItsTemplate() {
        Dialog d;
        WatchItemsDialog& dialog = *d.dialog;
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Bidmoor - Please add an item to monitor"));
        WatchListView& list = *dialog.List();
        dialog.show();
        // Geometry is only compared once the window is exposed, when its size and the places of
        // its controls are settled.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(list.geometry(), QRect(20, 60, 550, 330));
        const QStringList headers{"Item No.", "Price", "Bids", "Ended?"};
        const QList<int> widths{100, 90, 80, 80};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(list.model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
            QCOMPARE(list.columnWidth(c), widths[c]);
        }
        QVERIFY(list.horizontalHeader()->sectionsClickable());
        QCOMPARE(test::CellHeight(list.font()), 17);
        QVERIFY(list.font().bold());
        QCOMPARE(list.palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(dialog.StatusLine()->isReadOnly());
        QCOMPARE(dialog.StatusLine()->alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(dialog.AddButton()->text(), QStringLiteral("Add"));
        // The controls stand in their template order, left to right and top to bottom.
        QVERIFY(dialog.ItemEdit()->geometry().right() < dialog.AddButton()->geometry().left() + 1);
        // QRect counts the bottom edge as part of the rectangle: a list at y 60 with height 330
        // ends at 389, so the status line has to start at 390 or lower.
        QVERIFY(dialog.StatusLine()->geometry().top() > list.geometry().bottom());
        QVERIFY(dialog.rect().contains(dialog.StatusLine()->geometry()));
        QVERIFY(dialog.rect().contains(list.geometry()));
    }

    void toggleShowsAndHidesAndClosingOnlyHides() {
        Dialog d;
        WatchItemsDialog& dialog = *d.dialog;
        dialog.Toggle();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.Toggle();
        QVERIFY(!dialog.isVisible());
        dialog.Toggle();
        QVERIFY(dialog.isVisible());
        // Closing must hide the dialog without destroying it, as the lines below go on using the
        // same object and its timer.
        QVERIFY(dialog.close());
        QVERIFY(!dialog.isVisible());
        // Still there, and still counting down.
        QVERIFY(!dialog.Watch().Timer().Finished());
        // The dialog is already hidden here; Escape must leave it so and not bring it back.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }

    void theEditTakesDigitsOnly() {
        Dialog d;
        // The letter, the dash and the blank are each dropped as they are typed, while the digits
        // around them are kept in order.
        d.Type("12a-3 4");
        QCOMPARE(d.dialog->ItemEdit()->text(), QStringLiteral("1234"));
    }

    void addPutsTheItemOnTopAndEmptiesTheFocusedEdit() {
        Dialog d;
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        d.Add("111");
        d.Add("222");
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"222", "111"}));
        QCOMPARE(Column(*d.dialog->List(), 1), (QStringList{"", ""}));
        QCOMPARE(d.dialog->ItemEdit()->text(), QString());
        // Focus may arrive only after further events are handled, so it is polled for and not read
        // once.
        QTRY_VERIFY(d.dialog->ItemEdit()->hasFocus());
        // Enter in the edit adds too.
        d.Type("333");
        QTest::keyClick(d.dialog->ItemEdit(), Qt::Key_Return);
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"333", "222", "111"}));
        // Return in a dialog can also set off a default button; here it must add the item without
        // closing the window.
        QVERIFY(d.dialog->isVisible());
        QVERIFY(d.messages.shown().empty());
    }

    void addRefusesDuplicatesAndEmptyNumbersAndWhileUpdating() {
        Dialog d;
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        d.Add("123");
        d.Add("123");
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"123"}));
        // A duplicate still empties the edit, unlike an add refused during an update, which keeps
        // the typed text.
        QCOMPARE(d.dialog->ItemEdit()->text(), QString());
        d.Add("");
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"123"}));
        QTRY_VERIFY(d.dialog->ItemEdit()->hasFocus());

        // Puts the list into its updating state by hand, without reading a page, so the refusal
        // below does not depend on timing.
        QVERIFY(d.dialog->Watch().List().BeginUpdate());
        QVERIFY(d.dialog->WatchUpdating());
        d.Add("456");
        // The edit keeps its text for after the update.
        QCOMPARE(d.dialog->ItemEdit()->text(), QStringLiteral("456"));
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"123"}));
        d.dialog->Watch().List().EndUpdate();
        QVERIFY(!d.dialog->WatchUpdating());
        // Two messages for three refusals: the empty number is turned down silently.
        QCOMPARE(Texts(d.messages), (std::vector<std::string>{kAlready, kCannotAdd}));
    }

    void addItemWatchAddsAndShowsTheDialogEvenWhenRefused() {
        Dialog d;
        ItemWatchSink& sink = *d.dialog;
        sink.AddItemWatch("4512");
        QVERIFY(d.dialog->isVisible());
        QCOMPARE(Column(*d.dialog->List(), 0), (QStringList{"4512"}));
        // Hidden again so that the second, refused call has to show the dialog by itself.
        d.dialog->hide();
        sink.AddItemWatch("4512");
        QVERIFY(d.dialog->isVisible());
        QCOMPARE(Texts(d.messages), (std::vector<std::string>{kAlready}));
    }

    void menuAndDoubleClickOpenTheItemPageOfTheSelectedSite() {
        Dialog d;
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        d.Add("77");
        d.Add("88");
        WatchListView& list = *d.dialog->List();
        // Only rows 0 and 1 exist, so row 5 has no menu.
        QVERIFY(list.ContextMenu(5) == nullptr);
        // No selection mark: nothing opens.
        list.DisplayPage();
        QVERIFY(d.opened.empty());

        // New items go on top, so row 0 is "88" and row 1 is "77".
        list.SelectRow(1);
        auto menu = list.ContextMenu(1);
        QVERIFY(menu != nullptr);
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->text(), QStringLiteral("Display Page"));
        QCOMPARE(actions[0]->data().toInt(), kDisplayPageCommand);
        QCOMPARE(actions[1]->text(), QStringLiteral("Delete Item"));
        QCOMPARE(actions[1]->data().toInt(), kDeleteItemCommand);
        actions[0]->trigger();
        // The site changes between the two openings. The first address must keep the USA host and
        // the second take the UK one, which shows that the host is chosen when the page is opened,
        // not when the item is added.
        d.dialog->SelectSite(SiteId::UK);
        // Aims at row 0 while row 1 is still selected, so the double click has to open the item
        // under the mouse, "88".
        const QPoint centre = list.visualRect(list.model()->index(0, 0)).center();
        test::DoubleClick(list.viewport(), centre);
        QCOMPARE(d.opened, (std::vector<std::string>{
                               d.usa.ItemHost() + "/ws/eBayISAPI.dll?ViewItem&item=77",
                               d.uk.ItemHost() + "/ws/eBayISAPI.dll?ViewItem&item=88"}));
    }

    void deleteRemovesTheMarkedRowUnlessUpdating() {
        Dialog d;
        for (const char* n : {"1", "2", "3"}) {
            d.Add(n);
        }
        WatchListView& list = *d.dialog->List();
        // The rows are "3", "2", "1" from the top, so the mark stands on "2".
        list.SelectRow(1);
        QVERIFY(d.dialog->Watch().List().BeginUpdate());
        // Entry 1 of the menu is the delete command. It can still be triggered during an update;
        // the refusal comes as a message and the rows stay.
        list.ContextMenu(1)->actions()[1]->trigger();
        QCOMPARE(Column(list, 0), (QStringList{"3", "2", "1"}));
        d.dialog->Watch().List().EndUpdate();
        list.ContextMenu(1)->actions()[1]->trigger();
        QCOMPARE(Column(list, 0), (QStringList{"3", "1"}));
        QCOMPARE(Texts(d.messages), (std::vector<std::string>{kCannotDelete}));
    }

    void headerClicksSortAndToggle() {
        Dialog d;
        for (const char* n : {"9", "100", "10"}) {
            d.Add(n);
        }
        WatchListView& list = *d.dialog->List();
        list.SelectRow(0); // "10"
        QHeaderView& header = *list.horizontalHeader();
        // Ten pixels into the first section keeps the click clear of the section's edge, where the
        // mouse would resize the column. The point is in the header viewport's coordinates, as the
        // click goes there.
        const QPoint first(header.sectionViewportPosition(0) + 10, header.height() / 2);
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, first);
        // The rows start as "10", "100", "9", which is also their order as text, so only a
        // comparison as numbers gives this result.
        QCOMPARE(Column(list, 0), (QStringList{"9", "10", "100"}));
        QVERIFY(header.isSortIndicatorShown());
        QCOMPARE(header.sortIndicatorSection(), 0);
        QCOMPARE(header.sortIndicatorOrder(), Qt::AscendingOrder);
        // The selected item stays selected where it went.
        QCOMPARE(list.MarkedItem(), std::optional<std::string>("10"));
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(Column(list, 0), (QStringList{"100", "10", "9"}));
        QCOMPARE(header.sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A quick timer on real item pages: the status line counts down, the update writes the rows
    // and the selection stays on its item.
    void theTimerCountsDownAndTheUpdateFillsTheRows() {
        WatchTiming timing;
        // Three steps of 5 ms bring an update round within a few hundredths of a second, so the
        // test need not sit through a normal countdown.
        timing.tick = 5ms;
        timing.steps = 3;
        Dialog d(timing);
        // Both pages are in place before the items are added, so an update cannot ask for one that
        // is not there yet.
        d.usa.SetPage("5", Running("US $5.00", 2));
        d.usa.SetPage("6", "<p>Buy It Now price: $9</p>");
        d.dialog->show();
        d.Add("5");
        d.Add("6");
        d.dialog->List()->SelectRow(1);
        // Item 6 was added last and stands on top. Polling keeps the event loop running, which the
        // timer needs.
        QTRY_COMPARE_WITH_TIMEOUT(Column(*d.dialog->List(), 1),
                                  (QStringList{"Buy It Now", "US $5.00"}), 20000);
        QCOMPARE(Column(*d.dialog->List(), 2), (QStringList{"-", "2 "}));
        QCOMPARE(Column(*d.dialog->List(), 3), (QStringList{"No", "No"}));
        QCOMPARE(d.dialog->List()->MarkedItem(), std::optional<std::string>("5"));
        // Only the fixed start of the text is compared, since the remainder changes with the
        // countdown.
        QTRY_VERIFY_WITH_TIMEOUT(
            d.dialog->StatusLine()->text().startsWith(QStringLiteral("Time for next update: ")),
            20000);
    }

    // The dialog goes while an item page is still on its way: the page is cancelled, not waited
    // for.
    void destroyingTheDialogCancelsThePageItReads() {
        WatchTiming timing;
        timing.tick = 1ms;
        timing.steps = 1;
        auto d = std::make_unique<Dialog>(timing);
        d->usa.Hold("9");
        d->Add("9");
        QTRY_VERIFY_WITH_TIMEOUT(d->usa.IsHeld("9"), 20000);
        d->dialog.reset();
        QVERIFY(d->usa.IsHeld("9"));
        QCOMPARE(d->usa.Requested().size(), std::size_t{1});
    }

    // The timer never waits for the GUI thread: while it is blocked, updates go on and their
    // calls queue up; once the dialog has gone, none of them runs.
    void queuedCallsGoWithTheDialog() {
        struct Changes final : WatchChangeSink {
            void WatchItemChanged(const WatchChange&) override { ++told; }
            int told = 0;
        } changes;
        WatchTiming timing;
        timing.tick = 1ms;
        timing.steps = 1;
        auto d = std::make_unique<Dialog>(timing);
        d->dialog->SetChangeSink(&changes);
        d->usa.SetPages("9", {Running("$1.00", 1), Running("$2.00", 2)});
        d->Add("9");
        // The second update's change is queued by the time the third asks for the page.
        QVERIFY(test::WaitFor([&] { return d->usa.Requested().size() >= 3; }));
        QCOMPARE(changes.told, 0);
        d->dialog.reset();
        QTest::qWait(50);
        QCOMPARE(changes.told, 0);
    }
};

} // namespace bidmoor

// Supplies main with the QApplication that widgets need. The moc output is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(bidmoor::WatchItemsDialogTest)
#include "watch_items_dialog_test.moc"
