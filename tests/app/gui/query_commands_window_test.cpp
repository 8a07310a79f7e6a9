// The main window's query commands on the sample marketplace: the new query after the painted
// "Hot Item Query" button, the query dialog it runs, the stop and report buttons with their
// refusals and pictures, and the report emptied whenever the query state is set.

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "app/gui/pictures.h"
#include "hotitems/gui/query_dialog.h"
#include "hotitems/gui/query_report_dialog.h"
#include "listings/gui/query_report_list.h"
#include "listings/word_report.h"
#include "sample_content.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <unistd.h>

namespace bidmoor {

namespace {

// Renders the icon at up to 48 by 32 and converts it to ARGB32, the format Picture gives as well.
// QImage's comparison takes size, format and pixels into account, so without one common format two
// equal-looking pictures could differ.
QImage IconImage(QPushButton* button) {
    return button->icon().pixmap(QSize(48, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Picture(const char* name) {
    return QImage(ResourcePicture(QString::fromLatin1(name)))
        .convertToFormat(QImage::Format_ARGB32);
}

// A result row made without any query. Only the title and the bids vary between tests; the other
// fields are fixed text, so a test can put a found item in the list directly.
HotItemRow Row(std::string title, std::string bids) {
    ListingRow listing;
    listing.title = std::move(title);
    listing.bids = std::move(bids);
    listing.timeLeft = "1d 02h 00m";
    listing.price = "$5.00";
    listing.itemUrl = "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=1";
    return MakeHotItemRow(std::move(listing));
}

std::unique_ptr<MainDialog> MakeWindow(MainApp& app) {
    return std::make_unique<MainDialog>(app);
}

// The main window on the sample marketplace, its start-up load complete.
struct Window {
    // The order of these members matters. They are built from top to bottom, since the app is
    // given the messages and the window is given the app, and they are destroyed in reverse, so
    // the window goes while both still exist.
    test::RecordingMessages messages;
    MainApp app;
    std::unique_ptr<MainDialog> window;
    MainDialog& dialog;
    // Not owned: it points into the file dialogs handed to the window, and is for reading what was
    // asked and setting answers while the window lives.
    test::ScriptedFileDialogs* files = nullptr;
    int dialogsRun = 0;

    Window(const Settings& settings, const std::string& lockDir, MessageAnswer answer)
        : messages(answer), app(settings, messages, lockDir), window(MakeWindow(app)),
          dialog(*window) {
        auto scripted = std::make_unique<test::ScriptedFileDialogs>();
        // The plain pointer is taken before the move below, after which scripted is empty.
        files = scripted.get();
        dialog.SetFileDialogs(std::move(scripted));
        dialog.show();
    }
    // Waits up to 30 seconds for the current load, asking for its number again on each poll. Only
    // when it has completed is the window's thread settled; on a timeout the result is false at
    // once, so tests check it before going on.
    bool Loaded() {
        LoadProtocol& protocol = dialog.Services().Protocol();
        return QTest::qWaitFor([&] { return protocol.LoadComplete(protocol.CurrentLoad()); },
                               30000) &&
               test::SettleGuiThread();
    }
    // Cancels the query dialog when it is run.
    void CancelDialogs() {
        // Returning false stands for a cancelled dialog, so no query starts, while the count still
        // shows that the window got as far as running it.
        dialog.SetQueryDialogRunner([this](QueryDialog&) {
            ++dialogsRun;
            return false;
        });
    }
    // Counts the messages where both text and title match exactly. Comparing the count with 1
    // therefore catches a message said twice as well as one not said.
    int Said(const std::string& text, const std::string& title) const {
        int count = 0;
        for (const Message& m : messages.shown()) {
            count += m.text == text && m.title == title ? 1 : 0;
        }
        return count;
    }
    std::size_t SaidCount() const { return messages.shown().size(); }
    QImage Stop() const { return IconImage(dialog.StopQueryButton()); }
    QImage Report() const { return IconImage(dialog.ReportButton()); }
    QueryReportDialog& ReportDialog() { return dialog.QueryReport(); }
};

} // namespace

// The slots share one server and its settings, but each builds its own Window, so messages, rows
// and query state start fresh. A failed check returns from the slot, and the Window is then
// cleaned up by its destructor.
class QueryCommandsWindowTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    Settings settings_;
    std::string previousDir_;

private slots:
    void initTestCase() {
        QVERIFY(server_.Start());
        QVERIFY(server_.WriteSettings(work_.File("sample.ini")));
        settings_ = Settings::Load(work_.File("sample.ini"));
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        // Files the window writes by relative path land in the temporary directory. The old
        // directory is kept so that cleanupTestCase can leave this one before work_ is destroyed.
        QVERIFY(::chdir(work_.path().c_str()) == 0);
    }
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }

    void noAtThePromptRunsNoDialog() {
        Window w(settings_, lockDir_.path(), MessageAnswer::No);
        QVERIFY(w.Loaded());
        w.CancelDialogs();
        // The start-up load may have said something already, so the prompt is checked as one
        // message more than before, not as the first.
        const std::size_t before = w.SaidCount();
        w.dialog.SelectViewFromButton(MainView::HotItems);
        // Refusing the prompt holds back only the query: the view has changed all the same.
        QCOMPARE(w.dialog.CurrentView(), MainView::HotItems);
        QCOMPARE(w.SaidCount(), before + 1);
        const Message prompt = w.messages.shown().back();
        QCOMPARE(prompt.text, std::string("Are you sure you wish to make a new query?"));
        QCOMPARE(prompt.title, std::string("Warning - This may take a while !"));
        QCOMPARE(prompt.buttons, MessageButtons::YesNo);
        QCOMPARE(w.dialogsRun, 0);
    }

    // The whole way: the prompt, the dialog over the USA index, the query, its report.
    void aNewQueryRunsAndItsReportIsComputedOnce() {
        Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
        QVERIFY(w.Loaded());
        const sample::SampleContent content(1, 1, server_.Port());
        const auto& top = content.Catalog(sample::Site::USA).top;
        std::vector<std::string> shownNames;
        // Plays the user in place of a shown dialog. The names are only collected here and
        // compared later, because QCOMPARE leaves its function with a plain return, which a lambda
        // returning bool can't have.
        w.dialog.SetQueryDialogRunner([&](QueryDialog& dialog) {
            ++w.dialogsRun;
            auto* list = qobject_cast<QListWidget*>(dialog.Control(QueryDialog::kCategoryListId));
            for (int row = 0; row < list->count(); ++row) {
                shownNames.push_back(list->item(row)->text().toStdString());
            }
            // Two categories are chosen, each with at least a first page to read, which is what
            // the later check for two or more searched pages counts on.
            list->item(0)->setSelected(true);
            list->item(1)->setSelected(true);
            // The click runs its handler before it returns, so the dialog's result can be read on
            // the next line.
            qobject_cast<QPushButton*>(dialog.Control(QueryDialog::kStartQueryId))->click();
            return dialog.result() == QDialog::Accepted;
        });
        w.dialog.SelectViewFromButton(MainView::HotItems);
        QCOMPARE(w.dialogsRun, 1);
        // The list shows the USA index in its order.
        QCOMPARE(shownNames.size(), top.size());
        // The sizes were compared first, so indexing both lists by i stays in range.
        for (std::size_t i = 0; i < top.size(); ++i) {
            QCOMPARE(shownNames[i], top[i].name);
        }
        QCOMPARE(w.Said("Your new query has now began - you will be notified when search has "
                        "ended.  Feel free to use Bidmoor normally while you wait.",
                        "Searching !"),
                 1);
        QVERIFY(w.dialog.Services().QueryRunning());
        QCOMPARE(w.Stop(), Picture(kStopRunningPicture));
        QCOMPARE(w.Report(), Picture(kReportReadyPicture));

        // While it runs the report is refused.
        w.dialog.Report();
        QCOMPARE(w.Said("Please wait for the query to finish", "Bidmoor Error"), 1);

        // The wait keeps the event loop turning, so calls posted to the window from the driver's
        // thread can run meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!w.dialog.Services().QueryRunning(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(
            w.Said("All data has been extracted from Ebay and is now ready for analysis",
                   "Search Complete"),
            1, 30000);
        // The query ends on its driver's thread, which posts the pictures to the window.
        QVERIFY(test::SettleGuiThread());
        QCOMPARE(w.Stop(), Picture(kStopIdlePicture));
        // A completed query greys the report picture even though rows were found, unlike a manual
        // stop. The button still works, as the click below shows.
        QCOMPARE(w.Report(), Picture(kReportIdlePicture));
        QVERIFY(w.dialog.Services().HotItems().RowCount() > 0);
        // Every page read counts, also those read before the dialog had closed.
        QVERIFY(w.dialog.Services().Protocol().SearchedPages() >= 2);

        // The report of the finished query: computed once, then shown or hidden.
        QTest::mouseClick(w.dialog.ReportButton(), Qt::LeftButton);
        QVERIFY(w.ReportDialog().isVisible());
        // The expected rows are computed here from the same listings, which no longer change now
        // that the query has ended.
        const std::vector<QueryReportRow> expected = QueryReportRows(
            ComputeWordStatistics(w.dialog.Services().HotItems().Listings()).entries());
        QTRY_COMPARE_WITH_TIMEOUT(w.ReportDialog().List().RowCount(),
                                  static_cast<int>(expected.size()), 20000);
        // Without this an empty report would pass: zero rows would equal zero expected and the
        // loop below would check nothing.
        QVERIFY(!expected.empty());
        for (int row = 0; row < static_cast<int>(expected.size()); ++row) {
            for (int column = 0; column < 4; ++column) {
                QCOMPARE(w.ReportDialog().List().Text(row, column),
                         expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]);
            }
        }
        QCOMPARE(w.ReportDialog().TotalWordsEdit()->text(), QString::number(expected.size()));
        // The button toggles the report: this click hides it and the next one shows it again.
        QTest::mouseClick(w.dialog.ReportButton(), Qt::LeftButton);
        QVERIFY(!w.ReportDialog().isVisible());
        QTest::mouseClick(w.dialog.ReportButton(), Qt::LeftButton);
        QVERIFY(w.ReportDialog().isVisible());
        // Shown again, nothing is computed: once every worker has ended the rows are as they were.
        QTRY_VERIFY_WITH_TIMEOUT(w.dialog.Services().WorkersFinished(), 20000);
        QCOMPARE(w.ReportDialog().List().RowCount(), static_cast<int>(expected.size()));

        // The next query's state hides and empties it.
        w.dialog.Services().SetQueryState(true);
        QVERIFY(!w.ReportDialog().isVisible());
        QCOMPARE(w.ReportDialog().List().RowCount(), 0);
        QCOMPARE(w.ReportDialog().TotalWordsEdit()->text(), QStringLiteral("0"));
        // No driver stands behind this state, so the test clears it itself, then waits for the
        // workers before the window is destroyed.
        w.dialog.Services().SetQueryState(false);
        QTRY_VERIFY(w.dialog.Services().WorkersFinished());
    }

    void stopRefusedWithoutAQuery() {
        Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
        QVERIFY(w.Loaded());
        w.CancelDialogs();
        // The prompt is answered yes but the dialog is cancelled, so the hot items view and its
        // buttons are showing with no query running.
        w.dialog.SelectViewFromButton(MainView::HotItems);
        QVERIFY(w.dialog.StopQueryButton()->isVisible());
        QTest::mouseClick(w.dialog.StopQueryButton(), Qt::LeftButton);
        QCOMPARE(w.Said("There is no hot item query process to stop", "Bidmoor Error"), 1);
        QCOMPARE(w.Stop(), Picture(kStopIdlePicture));
    }

    // Stopping greys the stop picture; the report picture greys only when nothing was found.
    void stopWithAndWithoutRows() {
        for (const bool withRows : {false, true}) {
            Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
            QVERIFY(w.Loaded());
            w.CancelDialogs();
            w.dialog.SelectViewFromButton(MainView::HotItems);
            if (withRows) {
                // The row goes in before the state is set. Setting the state leaves it in the
                // list, which is why the report picture can stay ready after the stop.
                w.dialog.Services().HotItems().InsertRow(0, Row("Brass Lamp", "2"));
            }
            // Only the state is set and no pages are fetched, so the query can't end by itself
            // before the stop button is clicked.
            w.dialog.Services().SetQueryState(true);
            QCOMPARE(w.Stop(), Picture(kStopRunningPicture));
            QCOMPARE(w.Report(), Picture(kReportReadyPicture));
            QTest::mouseClick(w.dialog.StopQueryButton(), Qt::LeftButton);
            QVERIFY(!w.dialog.Services().QueryRunning());
            QCOMPARE(w.Said("Bidmoor query analysis has been manually stopped", "Search Aborted"),
                     1);
            QCOMPARE(w.Stop(), Picture(kStopIdlePicture));
            // With no rows the report picture goes to idle; with the one Brass Lamp row it stays
            // ready.
            QCOMPARE(w.Report(), Picture(withRows ? kReportReadyPicture : kReportIdlePicture));
        }
    }

    void aNewQueryStopsTheRunningOneFirst() {
        Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
        QVERIFY(w.Loaded());
        w.CancelDialogs();
        w.dialog.Services().HotItems().InsertRow(0, Row("Brass Lamp", "2"));
        w.dialog.Services().SetQueryState(true);
        // One call goes the whole way: the prompt is answered yes, the running query is stopped,
        // and the dialog is run and cancelled, leaving no query at all.
        w.dialog.SelectViewFromButton(MainView::HotItems);
        QCOMPARE(w.dialogsRun, 1);
        QVERIFY(!w.dialog.Services().QueryRunning());
        QCOMPARE(w.Said("Bidmoor query analysis has been manually stopped", "Search Aborted"), 1);
        // Both pictures grey, found items or not; the cancelled dialog says nothing more.
        QCOMPARE(w.Stop(), Picture(kStopIdlePicture));
        // Here the row is present and the picture is grey even so, where the stop button in
        // stopWithAndWithoutRows would have left it ready.
        QCOMPARE(w.Report(), Picture(kReportIdlePicture));
        QCOMPARE(w.messages.shown().back().text, std::string("Bidmoor query analysis has been "
                                                             "manually stopped"));
    }

    void reportRefusedWithNothingToReport() {
        Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
        QVERIFY(w.Loaded());
        w.CancelDialogs();
        w.dialog.SelectViewFromButton(MainView::HotItems);
        QVERIFY(w.dialog.ReportButton()->isVisible());
        QTest::mouseClick(w.dialog.ReportButton(), Qt::LeftButton);
        QCOMPARE(w.Said("There are no items to currently report on at this time", "Bidmoor Error"),
                 1);
        QVERIFY(!w.ReportDialog().isVisible());
        // The refusal must also leave the protocol without a ready report, not just keep the
        // dialog hidden.
        QVERIFY(!w.dialog.Services().Protocol().ReportReady());
    }

    void theReportExportsThroughTheWindowsFileDialogs() {
        Window w(settings_, lockDir_.path(), MessageAnswer::Yes);
        QVERIFY(w.Loaded());
        w.dialog.Services().HotItems().InsertRow(0, Row("Brass Table Lamp", "4"));
        w.dialog.Report();
        // The report has a row for each different word, so the single title "Brass Table Lamp"
        // gives three. The rows arrive later than the call, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(w.ReportDialog().List().RowCount(), 3, 20000);
        QCOMPARE(IconImage(w.ReportDialog().ExportButton()), Picture(kExportReportPicture));
        // The answer is set before the click, because the export asks for its file name during it.
        w.files->Answer(QString::fromStdString(work_.File("report.html")));
        w.ReportDialog().ExportButton()->click();
        QCOMPARE(w.files->saves.size(), std::size_t{1});
        QCOMPARE(w.files->saves[0].title, QStringLiteral("Export Hot Item Query Report"));
        // The file is read as soon as the click returns, so the export must have finished writing
        // by then. It is compared with the HTML rendering of the rows the list itself holds.
        QCOMPARE(test::ReadFile(work_.File("report.html")),
                 RenderWordReport(ExportForm::Html, w.ReportDialog().List().ExportRows()));
        QCOMPARE(w.Said("List Has Been Successfully Exported.", "Bidmoor"), 1);
    }
};

} // namespace bidmoor

// The class is declared in this source file, so its generated moc code has to be included here,
// after the class, for the slots to be found and linked.
QTEST_MAIN(bidmoor::QueryCommandsWindowTest)
#include "query_commands_window_test.moc"
