// The views of the main window on the sample marketplace: the load that fills them, refresh,
// export and search.

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/gui/file_dialogs.h"
#include "export/list_export.h"
#include "keywords/gui/auctions_list.h"
#include "keywords/gui/category_tree.h"
#include "keywords/gui/keyword_list.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/test_support.h"
#include "wholesale/gui/sites_list.h"
#include "wholesale/gui/wholesale_tree.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <set>
#include <unistd.h>

namespace bidmoor {

namespace {

// Answers the save dialog with a fixed choice and records what it was asked.
class FakeFileDialogs final : public FileDialogs {
public:
    // Only references are kept, so the three variables must stay alive as long as dialogs can be
    // asked for. In return a test can change the answer between two exports without installing a
    // new fake.
    FakeFileDialogs(std::optional<QString>& answer, std::vector<QString>& titles, QString& filter)
        : answer_(answer), titles_(titles), filter_(filter) {}
    std::optional<QString> SaveFileName(QWidget*, const SaveDialogRequest& request) override {
        titles_.push_back(request.title);
        filter_ = request.filter;
        return answer_;
    }
    std::optional<QString> OpenFileName(QWidget*, const OpenDialogRequest&) override {
        // Reports that no file was chosen; none of the tests opens a file.
        return std::nullopt;
    }

private:
    std::optional<QString>& answer_;
    std::vector<QString>& titles_;
    QString& filter_;
};

// One application with its main dialog, and everything a test observes about it: the messages
// shown and what the save dialog was asked. The dialog runs without a person because both channels
// are replaced by recorders.
struct Window {
    test::RecordingMessages messages;
    MainApp app;
    std::unique_ptr<MainDialog> dialog;
    std::optional<QString> saveAs;
    std::vector<QString> dialogTitles;
    QString dialogFilter;

    Window(const Settings& settings, const std::string& lockDir)
        : app(settings, messages, lockDir) {
        // The dialog is created in the constructor body, when every member already exists, because
        // the fake below binds references to saveAs, dialogTitles and dialogFilter, which are
        // declared after it.
        dialog = std::make_unique<MainDialog>(app);
        dialog->SetFileDialogs(
            std::make_unique<FakeFileDialogs>(saveAs, dialogTitles, dialogFilter));
        dialog->show();
    }
    // Runs the event loop until the protocol is idle, for at most 30 seconds, and then lets the
    // GUI thread settle. It returns false when either step fails. The wait ends the first time
    // Busy() is false, so the load must already be under way when this is called.
    bool WaitForLoad() {
        return QTest::qWaitFor([this] { return !dialog->Services().Protocol().Busy(); }, 30000) &&
               test::SettleGuiThread();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.shown()) {
            texts.push_back(m.text);
        }
        return texts;
    }
    // Text and title must both match exactly, and the whole history is searched. A message from an
    // earlier step therefore also counts, so tests that need a new message compare the number of
    // messages or look at the last one.
    bool Shown(const std::string& text, const std::string& title = "Bidmoor") const {
        for (const auto& m : messages.shown()) {
            if (m.text == text && m.title == title) {
                return true;
            }
        }
        return false;
    }
};

// The headings a list shows, joined by ",".
std::string ShownHeadings(const QAbstractItemView& list) {
    QStringList names;
    for (int column = 0; column < list.model()->columnCount(); ++column) {
        names.push_back(list.model()->headerData(column, Qt::Horizontal).toString());
    }
    return names.join(QLatin1Char(',')).toStdString();
}

// Reads column 0 from top to bottom, so comparing two results checks the order of the rows as well
// as their names.
std::vector<std::string> AuctionNames(AuctionsListView& list) {
    std::vector<std::string> names;
    for (int row = 0; row < list.RowCount(); ++row) {
        names.push_back(list.Text(row, 0));
    }
    return names;
}

// Turns a grouped number back into a value, for example "1,234" into 1234. Text without digits
// makes std::stoll throw.
long long Count(const std::string& grouped) {
    std::string digits;
    for (char c : grouped) {
        if (c != ',') {
            digits.push_back(c);
        }
    }
    return std::stoll(digits);
}

} // namespace

// Qt Test runs the private slots in the order of declaration, with initTestCase first and
// cleanupTestCase last. The server, the settings and both directories are shared by all tests,
// while each test builds its own window.
class MainViewsTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    Settings settings_;
    std::string settingsPath_;
    std::string previousDir_;

    // A window whose start-up load has completed; null when it does not complete, which the
    // caller's QVERIFY turns into a failure.
    std::unique_ptr<Window> Loaded() {
        auto w = std::make_unique<Window>(settings_, lockDir_.path());
        if (!w->WaitForLoad()) {
            return nullptr;
        }
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(server_.Start());
        settingsPath_ = work_.File("sample.ini");
        // The settings go through a file because the command line program is later started with
        // the same path, so window and program work from the same configuration.
        QVERIFY(server_.WriteSettings(settingsPath_));
        settings_ = Settings::Load(settingsPath_);
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        // Relative paths used here or by a started process now resolve inside the temporary
        // directory.
        QVERIFY(::chdir(work_.path().c_str()) == 0);
    }
    // Steps out of the temporary directory while work_ still exists.
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }
    // Runs after every test, also after one that failed halfway, so a fault added by one test
    // cannot disturb the next on the shared server.
    void cleanup() { server_.ClearFaults(); }

    void startUpLoadFillsEveryView() {
        auto w = Loaded();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        for (SiteId site : {SiteId::USA, SiteId::UK}) {
            const CategoryTreeData& tree = d.Tree(site)->Data();
            QVERIFY(tree.TopLevelItems().size() > 30);
            QCOMPARE(tree.Text(tree.TopLevelItems()[0]), std::string("Top 200 Keywords"));
            // The top list is shown in the site's keyword list.
            const KeywordRecordList* top = KeywordsOf(tree, tree.TopLevelItems()[0]);
            QVERIFY(top != nullptr && !top->empty());
            QCOMPARE(d.KeywordList(site)->RowCount(), static_cast<int>(top->size()));
            QCOMPARE(d.KeywordList(site)->Text(0, 0), top->front().keyword());

            AuctionsListView& auctions = *d.AuctionsList(site);
            QVERIFY(auctions.RowCount() > 30);
            // The auctions are ordered by falling count, with ties allowed, and the total field
            // must equal the sum of the rows. Counts are compared as numbers because as text
            // "1,000" would sort before "999".
            long long sum = 0;
            for (int row = 0; row < auctions.RowCount(); ++row) {
                sum += Count(auctions.Text(row, 1));
                if (row > 0) {
                    QVERIFY(Count(auctions.Text(row, 1)) <= Count(auctions.Text(row - 1, 1)));
                }
            }
            QCOMPARE(Count(d.TotalEdit(site)->text().toStdString()), sum);
        }
        QVERIFY(d.WholesaleTree()->Data().TopLevelItems().size() >= 10);
        // Either state is accepted after the load: the splash is already gone, or it is still
        // there but may be closed.
        QVERIFY(d.CurrentSplash() == nullptr || d.CurrentSplash()->ClosingAllowed());
    }

    void refreshIsRefusedWhileLoadingAndGivesTheSameViews() {
        // A keyword file that stalls keeps the first load running until the stall time-out.
        sample::Fault stall;
        stall.path = "/CategoryListUSA2.txt";
        stall.kind = sample::Fault::Kind::StallBody;
        server_.AddFault(stall);
        const auto stallingAsked = [this] {
            const auto log = server_.RequestLog();
            return std::count_if(log.begin(), log.end(), [](const std::string& request) {
                return request.ends_with(" /CategoryListUSA2.txt");
            });
        };
        // The shared server's log may already hold requests for this file from earlier tests, so
        // the count taken before the window exists is the baseline. With one old entry, the wait
        // below ends at the second.
        const auto asked = stallingAsked();
        Settings stalling = settings_;
        // The shortest permitted time-out keeps the test quick. Only this copy changes, not the
        // settings the other tests share.
        stalling.network.stallTimeoutSeconds = kMinTimeoutSeconds;
        // Loaded() cannot be used here, since it returns only after the load has finished.
        auto w = std::make_unique<Window>(stalling, lockDir_.path());
        MainDialog& d = *w->dialog;
        // The load has reached the stalling file.
        QTRY_VERIFY_WITH_TIMEOUT(stallingAsked() > asked, 20000);
        QVERIFY(d.Services().Protocol().Busy());
        d.Refresh();
        QVERIFY(w->Shown("System Is Already Refreshing Display"));
        QVERIFY(w->WaitForLoad());
        server_.ClearFaults();

        // This baseline comes from the load that met the stall, while the refresh below runs
        // without the fault. The comparisons thus also require that the stall left nothing missing
        // from these views.
        const auto usaRows = AuctionNames(*d.AuctionsList(SiteId::USA));
        const auto usaTotal = d.TotalEdit(SiteId::USA)->text();
        const auto wholesale = d.WholesaleTree()->Data().TopLevelItems().size();
        // The refusal from the first part stays in the history, so only an unchanged count shows
        // that this refresh was accepted.
        const auto messages = w->messages.shown().size();
        d.Refresh();
        QCOMPARE(w->messages.shown().size(), messages); // accepted: no message
        QVERIFY(d.Services().Protocol().Busy());
        QVERIFY(d.CurrentSplash() != nullptr);
        QVERIFY(w->WaitForLoad());
        QCOMPARE(AuctionNames(*d.AuctionsList(SiteId::USA)), usaRows);
        QCOMPARE(d.TotalEdit(SiteId::USA)->text(), usaTotal);
        // Every wholesale category once.
        const WholesaleTreeData& tree = d.WholesaleTree()->Data();
        QCOMPARE(tree.TopLevelItems().size(), wholesale);
        std::set<std::string> names;
        for (TreeItem item : tree.TopLevelItems()) {
            // insert() reports false for a name already in the set, which would happen if a
            // refresh added categories to the old ones instead of replacing them.
            QVERIFY(names.insert(tree.Text(item)).second);
        }
    }

    void exportWritesWhatTheCommandLineWrites() {
        auto w = Loaded();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        // One export done twice, by the window and by the command line program. The extension of
        // file selects the format, and cli holds the arguments placed before --export: the first
        // case runs "keywords usa --export" followed by the path of cli-top.html.
        struct Case {
            MainView view;
            SiteId site;
            const char* file;
            std::vector<std::string> cli;
            const char* title;
        };
        const Case cases[] = {
            {MainView::Keywords,
             SiteId::USA,
             "top.html",
             {"keywords", "usa"},
             "Export Todays Keywords List"},
            {MainView::Keywords,
             SiteId::UK,
             "top.txt",
             {"keywords", "uk"},
             "Export Todays Keywords List"},
            {MainView::Auctions,
             SiteId::UK,
             "auctions.html",
             {"auctions", "uk"},
             "Export Todays Auctions List"},
            {MainView::Auctions,
             SiteId::USA,
             "auctions.txt",
             {"auctions", "usa"},
             "Export Todays Auctions List"},
            {MainView::Keywords,
             SiteId::UK,
             "top.csv",
             {"keywords", "uk"},
             "Export Todays Keywords List"},
            {MainView::Auctions,
             SiteId::UK,
             "auctions.csv",
             {"auctions", "uk"},
             "Export Todays Auctions List"},
        };
        for (const Case& c : cases) {
            d.SelectViewFromButton(c.view);
            d.SelectSite(c.site);
            // The prefixes keep the two outputs apart in one directory and leave the extension,
            // and so the format, unchanged.
            const std::string gui = work_.File(std::string("gui-") + c.file);
            const std::string cli = work_.File(std::string("cli-") + c.file);
            w->saveAs = QString::fromStdString(gui);
            d.Export();
            QCOMPARE(w->dialogTitles.back(), QString::fromLatin1(c.title));
            QCOMPARE(w->dialogFilter,
                     QStringLiteral("Html File (*.html);;Text File (*.txt);;CSV File (*.csv)"));
            QVERIFY(w->Shown("List Has Been Successfully Exported."));
            if (ExtensionOf(c.file) == "csv") {
                // The header row is the list's own headings, then the address the HTML links.
                const QAbstractItemView& list =
                    c.view == MainView::Keywords
                        ? static_cast<const QAbstractItemView&>(*d.KeywordList(c.site))
                        : *d.AuctionsList(c.site);
                // Comparing the two files alone would miss a wrong heading written by both, so the
                // start of the file is also checked against the list on screen. A file shorter
                // than the header simply fails the comparison.
                const std::string header = ShownHeadings(list) + ",Address\r\n";
                QCOMPARE(test::ReadFile(gui).substr(0, header.size()), header);
            }
            std::vector<std::string> argv{BIDMOOR_CLI, "--settings", settingsPath_};
            argv.insert(argv.end(), c.cli.begin(), c.cli.end());
            argv.push_back("--export");
            argv.push_back(cli);
            const auto r = test::RunProcess(argv);
            QCOMPARE(r.exitCode, 0);
            QVERIFY(test::ReadFile(gui) == test::ReadFile(cli));
            // Two empty files would also be equal, so the output must have content.
            QVERIFY(!test::ReadFile(gui).empty());
        }
    }

    void exportRefusalsAndFailures() {
        auto w = Loaded();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        d.SelectViewFromButton(MainView::Wholesale);
        d.Export();
        QVERIFY(w->Shown("Nothing to export"));
        // The refusal comes before the save dialog: no title was recorded.
        QVERIFY(w->dialogTitles.empty());

        d.SelectViewFromButton(MainView::Keywords);
        w->saveAs.reset(); // cancelled
        const auto before = w->messages.shown().size();
        d.Export();
        QCOMPARE(w->messages.shown().size(), before);

        // An extension that is none of the offered formats must give an error naming the path, and
        // no file may be left behind.
        const std::string unknown = work_.File("list.doc");
        w->saveAs = QString::fromStdString(unknown);
        d.Export();
        QCOMPARE(w->messages.shown().back().title, std::string("Bidmoor Error"));
        QVERIFY(w->messages.shown().back().text.find(unknown) != std::string::npos);
        QVERIFY(!test::FileExists(unknown));

        // The extension is valid here, so the failure comes from the missing directory when the
        // file is written.
        const std::string unwritable = work_.File("no-such-dir/list.html");
        w->saveAs = QString::fromStdString(unwritable);
        d.Export();
        QCOMPARE(w->messages.shown().back().title, std::string("Bidmoor Error"));
        QVERIFY(w->messages.shown().back().text.find(unwritable) != std::string::npos);
        // Checked last, over the whole history, so it covers every attempt in this test.
        QVERIFY(!w->Shown("List Has Been Successfully Exported."));
    }

    void searchInEveryView() {
        auto w = Loaded();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        for (MainView view :
             {MainView::Keywords, MainView::Auctions, MainView::Wholesale, MainView::HotItems}) {
            d.SelectViewFromButton(view);
            d.SearchEdit()->clear();
            // The same text is expected for each view, and after the first one Shown() would find
            // the old message. The count proves that each view gives its own.
            const auto before = w->messages.shown().size();
            d.Search(false);
            QCOMPARE(w->messages.shown().size(), before + 1);
            QVERIFY(w->Shown("Please Input A Search Word !"));
        }
        d.SelectViewFromButton(MainView::Wholesale);
        // The word must not be empty, or the request for a search word would come first. Pressing
        // Return instead of calling Search() also tests that the key in the edit field starts the
        // search.
        d.SearchEdit()->setText(QStringLiteral("x"));
        d.SearchEdit()->setFocus();
        QTest::keyClick(d.SearchEdit(), Qt::Key_Return);
        QVERIFY(w->Shown("Nothing to search"));

        d.SelectViewFromButton(MainView::Keywords);
        // The word is taken from row 1, so a match is certain to exist, and a selection left on
        // row 0 would fail the check.
        const std::string second = d.KeywordList(SiteId::USA)->Text(1, 0);
        d.SearchEdit()->setText(QString::fromStdString(second));
        d.Search(false);
        QCOMPARE(d.KeywordList(SiteId::USA)->SelectionMark(), 1);
    }
};

} // namespace bidmoor

// Supplies main(), which creates the Qt application object the widgets need and runs the slots.
// The moc output is included afterwards because the Q_OBJECT class is defined in a source file,
// not in a header.
QTEST_MAIN(bidmoor::MainViewsTest)
#include "main_views_test.moc"
