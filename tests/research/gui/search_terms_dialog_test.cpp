// The search terms dialog on the offscreen platform, against the sample marketplace: the
// refusals, a load and a stopped one, the sort by the headings, the searches a term opens.

#include "research/gui/search_terms_dialog.h"
#include "research/gui/search_terms_list.h"

#include "sample_server.h"
#include "sample_suggestions.h"
#include "support/list_fixture.h"
#include "support/recording_messages.h"
#include "support/test_support.h"

#include <QAction>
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

// Drives the search terms dialog through its own widgets and compares what the list, the status
// line, the messages and the opened addresses then hold. One sample server answers for the whole
// run, while each test builds a dialog of its own; a test that needs a broken answer adds a fault
// to the server, and the cleanup after it takes the fault away. A click only begins a load, so the
// tests run the event loop until the dialog is idle before they read rows. The helpers turn
// messages and rows into string vectors, so that one comparison covers both content and order.
std::vector<std::string> Texts(const test::RecordingMessages& messages) {
    std::vector<std::string> texts;
    for (const Message& m : messages.shown()) {
        texts.push_back(m.title + ": " + m.text);
    }
    return texts;
}

// Reads through the model from row 0 down, so the result follows the current sort. Column 2 holds
// the search term and column 0 the rank.
std::vector<std::string> Terms(const SearchTermsListView& list, int column = 2) {
    std::vector<std::string> terms;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        terms.push_back(
            list.model()->data(list.model()->index(row, column)).toString().toStdString());
    }
    return terms;
}

// The expected terms in the order the generator gives them, which the tests take as the order of
// the page.
std::vector<std::string> SampleTerms(const std::string& word) {
    std::vector<std::string> terms;
    for (const sample::Suggestion& s : sample::Suggestions(word, 1)) {
        terms.push_back(s.term);
    }
    return terms;
}

// In the "title: text" form that Texts() builds; the title itself ends in " !", hence the "!:".
const std::string kStopped = "Bidmoor Error !: Search has been manually stopped";

// Messages that stay up for a while as a modal box does, the event loop running meanwhile, and
// note how many rows the list showed then.
class ModalMessages final : public Messages {
public:
    // The wait runs the event loop, so work already queued for the list gets its chance before the
    // rows are counted. Counting first would miss rows that slip in while the box is up.
    MessageAnswer Show(const Message& message) override {
        QTest::qWait(100);
        shown.push_back(message.text);
        // -1 tells a list that was never set from one that is empty, which gives 0.
        rowsWhileUp.push_back(list != nullptr ? list->RowCount() : -1);
        return MessageAnswer::Ok;
    }
    // Not owned, and set only after the dialog exists, because the dialog takes these messages in
    // its constructor.
    const SearchTermsListView* list = nullptr;
    std::vector<std::string> shown;
    std::vector<int> rowsWhileUp;
};

// A dialog with all it needs around it. Its callbacks hold the address of this object, so it has
// to stay where it was built.
struct Dialog {
    explicit Dialog(sample::SampleServer& server, const std::string& serviceUrl = {}) {
        // The port is known only once the server has started, so the address is put together here.
        // A test passes its own address to reach something other than the sample server.
        settings.suggestionUrl = serviceUrl.empty()
                                     ? "http://suggest.localhost:" + std::to_string(server.Port())
                                     : serviceUrl;
        settings.network.connectTimeoutSeconds = 5;
        // Keeps a stalled load short. The tests in which only a stop may end the load raise it to
        // an hour.
        settings.network.stallTimeoutSeconds = 1;
        dialog = std::make_unique<SearchTermsDialog>(settings, messages);
        List().SetOpen([this](const std::string& url) { opened.push_back(url); });
        // Reads the flag at each call, so a test can change the site after the dialog is built.
        // The written return type matters: without it the lambda would return a copy instead of
        // the member.
        List().SetCurrentSite(
            [this]() -> const MarketplaceSite& { return usa ? usaSite : ukSite; });
    }
    SearchTermsListView& List() { return dialog->List(); }
    // The same button stops a load that is running, so this starts a search only while the dialog
    // is idle.
    void Search(const char* word) {
        dialog->WordEdit()->setText(QString::fromLatin1(word));
        QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
    }
    // Runs the event loop while it waits, and gives false if the dialog is still running after 20
    // seconds.
    bool Idle() {
        return QTest::qWaitFor([this] { return !dialog->Running(); }, 20000);
    }

    // The two sites get different hosts, so an opened address shows which site it was made for.
    // Static, for the tests that build their dialog by hand.
    static Settings Sites() {
        Settings sites = Settings::Defaults();
        sites.usa.searchUrl = "http://search.usa.test/";
        sites.uk.searchUrl = "http://search.uk.test/";
        return sites;
    }

    // Members are initialized in the order they are declared, so this has to stand above the two
    // sites built from it.
    Settings settings = Sites();
    MarketplaceSite usaSite{SiteId::USA, settings.usa};
    MarketplaceSite ukSite{SiteId::UK, settings.uk};
    bool usa = true;
    test::RecordingMessages messages;
    std::vector<std::string> opened;
    // Declared last and so destroyed first, while the messages and the opened addresses it reports
    // to still exist.
    std::unique_ptr<SearchTermsDialog> dialog;
};

} // namespace

class SearchTermsDialogTest : public QObject {
    Q_OBJECT

private:
    sample::SampleServer server_{sample::SampleOptions{}};

private slots:
    // QtTest runs this before the tests, and runs none of them if it fails.
    void initTestCase() { QVERIFY(server_.Start()); }
    // Runs after each test and each data row, also after a failed one, so a fault cannot reach the
    // next.
    void cleanup() { server_.ClearFaults(); }

    void templateAndList() {
        Dialog d(server_);
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        QCOMPARE(d.dialog->windowTitle(),
                 QStringLiteral("Bidmoor - Find The Popular Search Terms"));
        QCOMPARE(d.List().geometry(), QRect(20, 60, 550, 330));
        const QStringList headings = {"Rank", "Occurrences", "Search Term"};
        // Together 80 + 150 + 315 = 545, which leaves 5 of the list's 550 pixels.
        const int widths[] = {80, 150, 315};
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(d.List().model()->headerData(column, Qt::Horizontal).toString(),
                     headings[column]);
            QCOMPARE(d.List().columnWidth(column), widths[column]);
        }
        QVERIFY(d.dialog->StatusLine()->isReadOnly());
        QCOMPARE(d.dialog->StatusLine()->alignment(), Qt::AlignCenter);
        QCOMPARE(d.dialog->StatusLine()->text(), QString());
        QVERIFY(!d.dialog->Running());
        // Closing only hides it.
        d.dialog->close();
        QVERIFY(!d.dialog->isVisible());
        // Toggle goes by what is visible now: the closed dialog is shown by the first call and
        // hidden by the second.
        d.dialog->Toggle();
        QVERIFY(d.dialog->isVisible());
        d.dialog->Toggle();
        QVERIFY(!d.dialog->isVisible());
    }

    void emptyWordIsRefused() {
        Dialog d(server_);
        d.Search("");
        QCOMPARE(Texts(d.messages),
                 std::vector<std::string>{
                     "Bidmoor Error !: Please input a keyword to perform a search"});
        // A failed QCOMPARE leaves the test, so front() is reached only with exactly one message
        // there.
        QVERIFY(d.messages.shown().front().systemModal);
        QVERIFY(!d.dialog->Running());
        QCOMPARE(d.dialog->LoadsUnderWay(), 0);
        QCOMPARE(d.dialog->StatusLine()->text(), QString());
    }

    void aLoadListsTheTermsInPageOrder() {
        Dialog d(server_);
        d.Search("ipod nano");
        // Running and the status text are set before the click returns, so they are checked
        // without a wait.
        QVERIFY(d.dialog->Running());
        QCOMPARE(d.dialog->StatusLine()->text(),
                 QStringLiteral("Now Performing The Search - Please Wait"));
        QVERIFY(d.Idle());
        QCOMPARE(Terms(d.List()), SampleTerms("ipod nano"));
        QCOMPARE(Terms(d.List(), 0).front(), std::string("1"));
        QCOMPARE(d.dialog->StatusLine()->text(), QString());
        QVERIFY(d.messages.shown().empty());
        // Rank ascending is the page's own order, which is why the terms above compare equal
        // without sorting.
        QCOMPARE(d.List().Sorting().column, 0);
        QVERIFY(d.List().Sorting().ascending);
    }

    void rankClickedTwiceAfterALoad() {
        Dialog d(server_);
        d.Search("lamp");
        QVERIFY(d.Idle());
        std::vector<std::string> terms = SampleTerms("lamp");
        QHeaderView* header = d.List().horizontalHeader();
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        // In the coordinates of the header's viewport, and 20 pixels in from the section's left
        // edge, clear of the handle that resizes columns.
        const QPoint rank(header->sectionViewportPosition(0) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, rank);
        // The load left the rank ascending, so the first click turns it round and the second turns
        // it back: a, b, c becomes c, b, a and then a, b, c again.
        QVERIFY(!d.List().Sorting().ascending);
        QCOMPARE(Terms(d.List()), std::vector<std::string>(terms.rbegin(), terms.rend()));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, rank);
        QVERIFY(d.List().Sorting().ascending);
        QCOMPARE(Terms(d.List()), terms);
    }

    void stoppedLoadThenANewOne() {
        // The fault names the term as well as the host, so the later search for "fast" is answered
        // normally.
        server_.AddFault({"suggest.localhost", "/d/searchinventory/suggestion/?term=slow",
                          sample::Fault::Kind::StallBody, 0});
        Dialog d(server_);
        // Only the stop can end the stalled load.
        d.settings.network.stallTimeoutSeconds = 3600;
        d.Search("slow");
        QVERIFY(d.dialog->Running());
        QTest::mouseClick(d.dialog->SearchButton(), Qt::LeftButton);
        // The dialog is idle as soon as the click returns, though the stopped load may still be
        // winding down; LoadsUnderWay() counts that one.
        QVERIFY(!d.dialog->Running());
        QCOMPARE(d.dialog->StatusLine()->text(), QString());
        QCOMPARE(Texts(d.messages), std::vector<std::string>{kStopped});
        // Started without waiting for the stopped load, so the two may overlap.
        d.Search("fast");
        QVERIFY(d.Idle());
        QCOMPARE(Terms(d.List()), SampleTerms("fast"));
        // The stopped load ends, its fetch cancelled: it shows nothing and adds nothing, also
        // once what it posted has run.
        QVERIFY(QTest::qWaitFor([&] { return d.dialog->LoadsUnderWay() == 0; }, 20000));
        QCoreApplication::processEvents();
        QCOMPARE(Terms(d.List()), SampleTerms("fast"));
        QCOMPARE(Texts(d.messages), std::vector<std::string>{kStopped});
        QVERIFY(!d.dialog->Running());
    }

    void closingTheDialogMidLoadStopsAndWaitsForIt() {
        server_.AddFault({"suggest.localhost", "/d/searchinventory/suggestion/?term=held",
                          sample::Fault::Kind::StallBody, 0});
        Settings settings = Dialog::Sites();
        settings.suggestionUrl = "http://suggest.localhost:" + std::to_string(server_.Port());
        // Only the stop can end the stalled load.
        settings.network.stallTimeoutSeconds = 3600;
        // Outlives the dialog, so that it can be checked after the dialog is gone.
        test::RecordingMessages messages;
        auto dialog = std::make_unique<SearchTermsDialog>(settings, messages);
        dialog->WordEdit()->setText(QStringLiteral("held"));
        QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
        // Waits until the server has logged the request, so that the dialog is destroyed with a
        // fetch really in flight and not before it was sent.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const auto log = server_.RequestLog();
                return !log.empty() && log.back().find("term=held") != std::string::npos;
            },
            20000));
        QCOMPARE(dialog->LoadsUnderWay(), 1);
        // Returns once the load has ended, its fetch cancelled; what it posted goes nowhere.
        dialog.reset();
        // Gives anything still queued the chance to run, or the check for no messages would prove
        // little. A stop by the button does show a message; this one must not.
        QCoreApplication::processEvents();
        QVERIFY(messages.shown().empty());
    }

    void fetchFailureShowsTheErrorAndEndsIdle_data() {
        QTest::addColumn<int>("fault"); // -1: a refused port
        QTest::addColumn<QString>("errorHolds");
        // Whether part of the page comes before the failure, in which case its terms must be
        // listed.
        QTest::addColumn<bool>("someRows");
        QTest::newRow("refused port") << -1 << "connect" << false;
        QTest::newRow("reset") << int(sample::Fault::Kind::ResetMidBody) << "" << true;
        QTest::newRow("stall") << int(sample::Fault::Kind::StallBody) << "No data received for 1 s"
                               << true;
    }
    void fetchFailureShowsTheErrorAndEndsIdle() {
        QFETCH(int, fault);
        QFETCH(QString, errorHolds);
        QFETCH(bool, someRows);
        if (fault >= 0) {
            // The table carries the kind as an int, so that -1 can mean no server fault.
            server_.AddFault({"suggest.localhost", "", sample::Fault::Kind(fault), 500});
        }
        Dialog d(server_, fault >= 0 ? std::string()
                                     : "http://127.0.0.1:" + std::to_string(test::ClosedPort()));
        d.Search("lamp");
        QVERIFY(d.Idle());
        const std::vector<Message> shown = d.messages.shown();
        // Checked first, because the lines below index the first message.
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].title, std::string("IESession Error"));
        QVERIFY(shown[0].systemModal);
        QVERIFY2(!shown[0].text.empty() &&
                     shown[0].text.find(errorHolds.toStdString()) != std::string::npos,
                 shown[0].text.c_str());
        // The rows of what arrived before the failure: the first terms of the page.
        const std::vector<std::string> shownTerms = Terms(d.List());
        const std::vector<std::string> all = SampleTerms("lamp");
        QCOMPARE(!shownTerms.empty(), someRows);
        // Also keeps the range below inside the full list: with 3 terms shown of 10, the first 3
        // are compared.
        QVERIFY(shownTerms.size() < all.size());
        QCOMPARE(shownTerms,
                 std::vector<std::string>(all.begin(), all.begin() + shownTerms.size()));
        QCOMPARE(d.dialog->StatusLine()->text(), QString());
    }

    void theRowsOfAFailedLoadComeOnceItsBoxIsClosed() {
        server_.AddFault({"suggest.localhost", "", sample::Fault::Kind::ResetMidBody, 500});
        Settings settings = Dialog::Sites();
        settings.suggestionUrl = "http://suggest.localhost:" + std::to_string(server_.Port());
        ModalMessages messages;
        SearchTermsDialog dialog(settings, messages);
        messages.list = &dialog.List();
        dialog.WordEdit()->setText(QStringLiteral("lamp"));
        QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !dialog.Running(); }, 20000));
        QCOMPARE(messages.shown.size(), std::size_t(1));
        // No rows after 100 ms of running events, so they are held back by the open box and not
        // merely late.
        QCOMPARE(messages.rowsWhileUp, std::vector<int>{0});
        QVERIFY(dialog.List().RowCount() > 0);
        QCOMPARE(dialog.StatusLine()->text(), QString());
    }

    void errorStatusIsAPageWithoutTerms() {
        server_.AddFault({"suggest.localhost", "", sample::Fault::Kind::ErrorStatus, 500});
        Dialog d(server_);
        d.Search("lamp");
        QVERIFY(d.Idle());
        // An error status is an answer that came whole, so unlike a reset or a stall it shows no
        // message.
        QVERIFY(d.messages.shown().empty());
        QCOMPARE(d.List().RowCount(), 0);
    }

    void doubleClickOpensTheCurrentSitesSearchEndingFirst() {
        Dialog d(server_);
        d.Search("ipod nano");
        QVERIFY(d.Idle());
        // Changed after the load, so the address has to follow the site current at the double
        // click, not the one at the search.
        d.usa = false;
        d.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.dialog.get()));
        // Row 1 is the second term, "new ipod nano". The rectangle is in viewport coordinates, so
        // the click goes to the viewport.
        const QPoint second = d.List().visualRect(d.List().model()->index(1, 0)).center();
        test::DoubleClick(d.List().viewport(), second);
        QCOMPARE(d.opened, std::vector<std::string>{"http://search.uk.test/new ipod nano"
                                                    "_W0QQsosortpropertyZ1"});
    }

    void menuOpensTheFourSortedSearches() {
        Dialog d(server_);
        d.Search("lamp");
        QVERIFY(d.Idle());
        d.List().SelectRow(0);
        std::unique_ptr<QMenu> menu = d.List().ContextMenu(0);
        QVERIFY(menu != nullptr);
        std::vector<int> ids;
        for (QAction* action : menu->actions()) {
            // An entry without data reads as 0, which is how the blank ones appear in the list of
            // ids.
            ids.push_back(action->data().toInt());
            if (action->isEnabled()) {
                action->trigger();
            }
        }
        // Blank entries between the commands and one at the end.
        QCOMPARE(ids, (std::vector<int>{32786, 0, 32787, 0, 32788, 0, 32789, 0}));
        const std::string search = "http://search.usa.test/lamp";
        // The addresses stand in the order the commands were triggered, so each pairs with its id
        // above: 32786 with the first, 32789 with the last.
        QCOMPARE(d.opened,
                 (std::vector<std::string>{search + "_W0QQsosortpropertyZ1",
                                           search + "_W0QQsosortorderZ2QQsosortpropertyZ2",
                                           search + "_W0QQsosortpropertyZ3",
                                           search + "_W0QQsosortorderZ2QQsosortpropertyZ3"}));
        // A row the list does not have gives no menu at all, not an empty one.
        QVERIFY(d.List().ContextMenu(99) == nullptr);
    }
};

} // namespace bidmoor

// Supplies main() with the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(bidmoor::SearchTermsDialogTest)
#include "search_terms_dialog_test.moc"
