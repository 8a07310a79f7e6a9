// The item watch's changes as messages from the main window's tray icon, on the sample
// marketplace with the watched items' pages on a scripted server.

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "app/gui/tray_dialog.h"
#include "watch/gui/watch_items_dialog.h"

#include "sample_server.h"
#include "support/item_page_server.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QtTest>

#include <memory>
#include <string>

#include <unistd.h>

namespace bidmoor {

namespace {

using namespace std::chrono_literals;

struct TrayRecord {
    bool accept = true;
    QStringList messages; // title, then text
};

class FakeTray final : public TrayIconHost {
public:
    explicit FakeTray(TrayRecord& record) : record_(record) {}
    bool Add(const QIcon&, const QString&) override { return record_.accept; }
    bool Remove() override { return true; }
    bool ShowMessage(const QString& title, const QString& text) override {
        record_.messages << title << text;
        return true;
    }
    void SetCallbacks(Callbacks) override {}

private:
    TrayRecord& record_;
};

std::string Running(const std::string& price, int bids) {
    return "<td>Current bid:</td><td><b>" + price + "</b></td>\r\n<td>History:</td><td><a href=x>" +
           std::to_string(bids) + " bids</a></td>";
}

enum class Where { HiddenInTray, Shown, NoTray };

} // namespace

} // namespace bidmoor

Q_DECLARE_METATYPE(bidmoor::Where)

namespace bidmoor {

class WatchNotificationsTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    std::string previousDir_;
    Settings settings_;

private slots:
    // The window keeps its banner picture in the working directory.
    void initTestCase() {
        QVERIFY(server_.Start());
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        QVERIFY(::chdir(work_.path().c_str()) == 0);
        const std::string path = work_.File("sample.ini");
        QVERIFY(server_.WriteSettings(path));
        settings_ = Settings::Load(path);
    }
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }

    void oneMessagePerChangedItem_data() {
        QTest::addColumn<Where>("where");
        QTest::addColumn<QStringList>("expected");
        // Item 1's price and bids change in the same update: one message with both.
        QTest::newRow("hidden in the tray")
            << Where::HiddenInTray
            << QStringList{"Watched item 1", "Price: US $1.00 -> US $2.50\nBids: 1 -> 2"};
        QTest::newRow("window shown") << Where::Shown << QStringList{};
        QTest::newRow("no tray") << Where::NoTray << QStringList{};
    }
    void oneMessagePerChangedItem() {
        QFETCH(Where, where);
        QFETCH(QStringList, expected);
        test::ItemPageServer pages;
        pages.SetPages("1", {Running("US $1.00", 1), Running("US $2.50", 2)});
        pages.SetPage("2", Running("US $7.00", 3)); // never changes
        Settings settings = settings_;
        settings.usa.itemHost = pages.ItemHost();

        test::RecordingMessages messages;
        TrayRecord tray;
        tray.accept = where != Where::NoTray;
        MainApp app(settings, messages, lockDir_.path());
        app.SetWatchTiming(WatchTiming{1ms, 1});
        MainDialog dialog(app, nullptr, std::make_unique<FakeTray>(tray));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (where != Where::Shown) {
            dialog.MinimiseRequested();
        }
        QCOMPARE(dialog.isVisible(), where != Where::HiddenInTray);
        dialog.WatchItems().AddItem("1");
        dialog.WatchItems().AddItem("2");

        // Five pages asked for: the third update has begun, so the second, which saw item 1
        // change, has told it.
        QVERIFY(QTest::qWaitFor([&] { return pages.Requested().size() >= 5; }, 20000));
        QCOMPARE(tray.messages, expected);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::WatchNotificationsTest)
#include "watch_notifications_test.moc"
