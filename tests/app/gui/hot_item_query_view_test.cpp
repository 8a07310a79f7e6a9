// The Hot Item Query view of the main window on the sample marketplace: a query started through
// the main window's entry point fills the results list, a click on a heading sorts it, and the
// view's export and search act on it.

#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "base/gui/file_dialogs.h"
#include "controls/gui/sort_header.h"
#include "hotitems/hot_item_query.h"
#include "listings/gui/hot_items_list.h"
#include "sample_content.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/test_support.h"
#include "text/search.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <optional>
#include <unistd.h>

namespace bidmoor {

namespace {

// Answers a save request at once with a fixed path, so an export runs through without a dialog
// waiting for a user. The titles go into the caller's vector, because the object itself is handed
// over to the main window.
class AnsweringFileDialogs final : public FileDialogs {
public:
    AnsweringFileDialogs(std::optional<QString> answer, std::vector<QString>& titles)
        : answer_(std::move(answer)), titles_(titles) {}
    std::optional<QString> SaveFileName(QWidget*, const SaveDialogRequest& request) override {
        titles_.push_back(request.title);
        return answer_;
    }
    std::optional<QString> OpenFileName(QWidget*, const OpenDialogRequest&) override {
        return std::nullopt;
    }

private:
    std::optional<QString> answer_;
    std::vector<QString>& titles_;
};

} // namespace

// The server, the settings and the directories are shared by the whole run. The process works
// inside work_ from initTestCase to cleanupTestCase, which Qt Test calls before the first and
// after the last test method.
class HotItemQueryViewTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    Settings settings_;
    std::string previousDir_;

    // Counts the messages where both text and title match, so a test can demand exactly one and
    // notice a message shown twice.
    int Shown(const test::RecordingMessages& messages, const std::string& text,
              const std::string& title) const {
        int count = 0;
        for (const auto& m : messages.shown()) {
            count += m.text == text && m.title == title ? 1 : 0;
        }
        return count;
    }

private slots:
    void initTestCase() {
        // The server has to be up first: it writes the settings file, which is then loaded for the
        // main window.
        QVERIFY(server_.Start());
        QVERIFY(server_.WriteSettings(work_.File("sample.ini")));
        settings_ = Settings::Load(work_.File("sample.ini"));
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        QVERIFY(::chdir(work_.path().c_str()) == 0);
    }
    // Leaves work_ before the test object, and the directory with it, is destroyed.
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }

    void aQueryFillsTheViewAndAHeadingClickOrdersIt() {
        test::RecordingMessages messages;
        // The application is given the messages and the window is given the application, so they
        // are declared in this order and destroyed in reverse.
        MainApp app(settings_, messages, lockDir_.path());
        MainDialog dialog(app);
        std::vector<QString> titles;
        dialog.SetFileDialogs(std::make_unique<AnsweringFileDialogs>(
            QString::fromStdString(work_.File("results.txt")), titles));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // Built with the running server's port; the category names in the query come from this
        // content instead of being typed in.
        const sample::SampleContent content(1, 1, server_.Port());
        const auto& top = content.Catalog(sample::Site::USA).top;
        HotItemQuery query;
        query.site = SiteId::USA;
        query.categories = {top[0].name, top[1].name};
        query.pageDepth = 2;
        query.sort = ResultsSort::DateEnded;
        // The driver is kept by reference and is still asked for its ending after the query has
        // finished.
        HotItemQueryDriver& driver = dialog.Services().StartHotItemQuery(query);
        dialog.SelectViewFromTray(MainView::HotItems);

        HotItemsListView* list = dialog.ResultsList();
        QVERIFY(list != nullptr);
        QVERIFY(list->isVisible());
        QVERIFY(dialog.Views().results == list);
        // The macro handles events while it waits, so work posted to the GUI thread goes on during
        // the query.
        QTRY_VERIFY_WITH_TIMEOUT(driver.Finished(), 30000);
        // What it posted to the window comes with the GUI thread's next events.
        QVERIFY(test::SettleGuiThread());
        QCOMPARE(driver.ending(), HotItemQueryDriver::Ending::Completed);
        QCOMPARE(Shown(messages,
                       "All data has been extracted from Ebay and is now ready for analysis",
                       "Search Complete"),
                 1);
        // QCOMPARE wants the same type on both sides, hence the cast to the list's int. The lower
        // bound makes sure that the ordering checks below have enough rows to mean something.
        const int rows = static_cast<int>(dialog.Services().HotItems().RowCount());
        QVERIFY(rows > 20);
        QTRY_COMPARE(list->RowCount(), rows);
        QTRY_COMPARE(list->SortHeader().sortColumn(), 0);
        QCOMPARE(dialog.SearchedPagesEdit()->text(),
                 QString::fromStdString(dialog.Services().Protocol().SearchedPagesText()));
        QVERIFY(!dialog.Services().QueryRunning());

        // A click on the price heading, once the splash of the start-up load lets clicks through:
        // ascending by the price's number.
        QTRY_VERIFY_WITH_TIMEOUT(
            dialog.Services().Protocol().LoadComplete(dialog.Services().Protocol().CurrentLoad()),
            30000);
        QVERIFY(test::SettleGuiThread());
        QHeaderView* header = list->horizontalHeader();
        // The middle of column 2: a section that starts at 300 and is 80 wide gives x = 340. Near
        // a section's edge a press could take hold of the resize handle instead of sorting.
        const QPoint price(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                           header->height() / 2);
        // Goes to the viewport, since that is the widget of a header view that receives the mouse.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        QCOMPARE(list->SortHeader().sortColumn(), 2);
        QVERIFY(list->SortHeader().ascending());
        // Checks each neighbouring pair, which is enough for the whole order; equal prices pass.
        // The column's own comparison is used because as plain text "$10.00" would come before
        // "$9.50".
        for (int row = 1; row < list->RowCount(); ++row) {
            QVERIFY2(CompareColumnTexts(ColumnKind::Price, list->Text(row - 1, 2),
                                        list->Text(row, 2)) <= 0,
                     (list->Text(row - 1, 2) + " before " + list->Text(row, 2)).c_str());
        }
        // A second click on the same heading turns the order round. Here only the first and the
        // last row are compared.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, price);
        QVERIFY(!list->SortHeader().ascending());
        QVERIFY(CompareColumnTexts(ColumnKind::Price, list->Text(0, 2), list->Text(rows - 1, 2)) >=
                0);

        // The view's export and search act on the results list.
        dialog.Export();
        // Exactly one save request, with the title for this view. The written file must then equal
        // the same rows rendered directly.
        QVERIFY(titles == std::vector<QString>{"Export Todays Hot Items Query Results List"});
        QCOMPARE(test::ReadFile(work_.File("results.txt")),
                 RenderHotItems(ExportForm::Text,
                                HotItemExportRows(dialog.Services().HotItems().Rows())));
        // The CSV form's header row: the list's own headings, then the item's address.
        QStringList headings;
        // Read from the list's model, so a heading renamed there but not in the export fails the
        // comparison. The address is a column of the export only.
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            headings.push_back(list->model()->headerData(column, Qt::Horizontal).toString());
        }
        const std::string csv =
            RenderHotItems(ExportForm::Csv, HotItemExportRows(dialog.Services().HotItems().Rows()));
        // CSV rows end in CR LF, so this cuts out the header row without its line end.
        QCOMPARE(csv.substr(0, csv.find("\r\n")),
                 headings.join(QLatin1Char(',')).toStdString() + ",Address");
        // Taken from the list, so at least one row is sure to match.
        const std::string title = list->Text(rows - 1, 1);
        dialog.SearchEdit()->setText(QString::fromStdString(title));
        dialog.Search(false);
        // A negative mark means that no row is selected; this must be ruled out before the mark is
        // used as a row number.
        QVERIFY(list->SelectionMark() >= 0);
        // Upper case on both sides, and contained rather than equal: a search for "Lamp" may
        // rightly stop at "LAMP shade" in an earlier row.
        QVERIFY(UpperCased(list->Text(list->SelectionMark(), 1)).find(UpperCased(title)) !=
                std::string::npos);

        // Closing while nothing runs leaves no worker behind.
        QTRY_VERIFY(dialog.Services().WorkersFinished());
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::HotItemQueryViewTest)
#include "hot_item_query_view_test.moc"
