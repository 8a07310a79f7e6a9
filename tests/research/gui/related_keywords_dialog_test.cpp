// The related keywords dialog on the offscreen platform: its places, the two tabs, the search
// button's states with the status line, the refusal of an empty keyword, and the two exports.

#include "listings/gui/hot_items_list.h"
#include "listings/gui/query_report_list.h"
#include "marketplace/settings.h"
#include "research/gui/related_keywords_dialog.h"
#include "sample_search.h"
#include "sample_server.h"
#include "support/font_cell.h"
#include "support/raw_http_server.h"
#include "support/recording_messages.h"
#include "support/scripted_file_dialogs.h"
#include "support/test_support.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace bidmoor {

namespace {

// A picture of one colour, so that the button's picture tells which it shows.
QIcon Picture(Qt::GlobalColor colour) {
    // The size equals the one Shown() asks for, so the comparison sees the colour unscaled.
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    return QIcon(QPixmap::fromImage(image));
}

// Brings both sides of a comparison to one size and one pixel format. QIcon has no equality
// operator, and QImage's compares pixels meaningfully when the formats agree.
QImage Shown(const QIcon& icon) {
    return icon.pixmap(QSize(48, 32)).toImage().convertToFormat(QImage::Format_RGB32);
}

// The address is the same for every listing made here, so a test that follows a row's link sets
// itemUrl itself afterwards.
ListingRow Listing(std::string title, std::string timeLeft, std::string price, std::string bids) {
    ListingRow row;
    row.title = std::move(title);
    row.itemUrl = "http://cgi.usa.localhost/ws/eBayISAPI.dll?ViewItem&item=1";
    row.timeLeft = std::move(timeLeft);
    row.price = std::move(price);
    row.bids = std::move(bids);
    return row;
}

// A search host whose answers wait until the test lets them go: a search stays on its probe
// page for as long as the test needs.
class HeldSearchHost {
public:
    // The targets in `answered` ("/lamp") are answered at once with their pages.
    explicit HeldSearchHost(std::map<std::string, std::string> answered = {})
        : answered_(std::move(answered)), server_([this](const std::string& request) {
              // Cuts the target out of the request line, between its first two spaces: in "GET
              // /lamp HTTP/1.1" start is 4, the next space is at 9, and the target is the five
              // characters "/lamp".
              const std::size_t start = request.find(' ') + 1;
              const std::string target = request.substr(start, request.find(' ', start) - start);
              // This lookup needs no lock because the map is const after construction. Requests
              // answered here are not counted in requests_.
              if (const auto found = answered_.find(target); found != answered_.end()) {
                  return test::RawReply{test::HttpResponse(found->second),
                                        test::RawReply::After::Close};
              }
              // The request is counted before the wait begins, so once Requests() has risen the
              // test knows that a request has arrived and is being held.
              std::unique_lock lock(mutex_);
              ++requests_;
              changed_.notify_all();
              // The wait gives up the mutex while it sleeps, which lets Requests() and Release()
              // in. With the predicate, a request that comes after Release() passes straight
              // through, and page_ is read with the lock held again.
              changed_.wait(lock, [this] { return released_; });
              return test::RawReply{test::HttpResponse(page_), test::RawReply::After::Close};
          }) {}
    // Wakes a handler that still waits, so that a test which returns early on a failed check does
    // not leave server_ to be destroyed with a handler asleep on changed_.
    ~HeldSearchHost() { Release(""); }

    std::string SearchUrl() const { return server_.Url("/"); }
    // Answers every request held and every later one with `page`.
    void Release(std::string page) {
        // Page and flag change under one lock, so a woken handler cannot see released_ set with
        // the old page. A second call replaces the page for requests not yet answered.
        const std::lock_guard lock(mutex_);
        page_ = std::move(page);
        released_ = true;
        changed_.notify_all();
    }
    // Requests held so far.
    int Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string page_;
    bool released_ = false;
    int requests_ = 0;
    const std::map<std::string, std::string> answered_;
    // Declared last on purpose: the handler uses all the members above, so they must exist before
    // the server starts and outlive it when the object is destroyed.
    test::RawHttpServer server_;
};

// Lines enough that the fetch looks at the running flag after the first.
std::string ManyLines() {
    // 200 lines of 12 characters each, 2400 in all, and none of them holds a page count.
    std::string page;
    for (int line = 0; line < 200; ++line) {
        page += "<p>line</p>\n";
    }
    return page;
}

// Messages that record each one with the search's status line as it stood when it was shown.
class StatusAtMessages final : public Messages {
public:
    // Asks the search for its status inside the call, which catches the text at the moment of the
    // message. The lock is held meanwhile, so StatusText() must not come back to this object.
    // Before SetSearch() the part after the slash is empty.
    MessageAnswer Show(const Message& message) override {
        const std::lock_guard lock(mutex_);
        shown_.push_back(message.text + " / " + (search_ ? search_->StatusText() : ""));
        return MessageAnswer::Ok;
    }
    // The dialog takes the messages in its constructor, so its search can be made known here only
    // afterwards. The pointer is not owned, and no message may be shown through it once the dialog
    // is gone.
    void SetSearch(const RelatedKeywordsSearch* search) {
        const std::lock_guard lock(mutex_);
        search_ = search;
    }
    std::vector<std::string> Shown() const {
        const std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    const RelatedKeywordsSearch* search_ = nullptr;
    std::vector<std::string> shown_;
};

// The order of the members matters. The sites are built from settings, and the dialog from
// settings, messages and files, so these stand above it and are destroyed after it.
struct Fixture {
    Settings settings;
    // Optional so that SearchAt() can build the site anew in place with another search address.
    std::optional<MarketplaceSite> usa{std::in_place, SiteId::USA, settings.usa};
    MarketplaceSite uk{SiteId::UK, settings.uk};
    // The site selected in the main window.
    bool usaSelected = true;
    test::RecordingMessages messages;
    test::ScriptedFileDialogs files;
    test::TempDir work;
    RelatedKeywordsDialog dialog{settings, messages, files};
    const QIcon start = Picture(Qt::green);
    const QIcon stop = Picture(Qt::red);
    const QIcon exportPicture = Picture(Qt::blue);

    explicit Fixture(Settings s = Settings::Defaults()) : settings(std::move(s)) {
        // The selection is looked up at each call, so a test switches the site by setting
        // usaSelected, without telling the dialog.
        dialog.SetCurrentSite(
            [this]() -> const MarketplaceSite& { return usaSelected ? *usa : uk; });
        dialog.SetPictures(start, stop, exportPicture);
        // The file lies in this fixture's own temporary directory, which keeps the tests from
        // sharing it.
        dialog.Search().SetProbeCopyFile(work.File("table.txt"));
    }
    // Runs before any member is destroyed, so the search still has its messages and site while it
    // ends. A HeldSearchHost declared after the fixture is destroyed first and lets its request
    // go, without which this wait could last on an early return.
    ~Fixture() { dialog.Search().WaitUntilDone(); }
    // The USA site with its searches at `searchUrl`.
    void SearchAt(const std::string& searchUrl) {
        // Works on a copy, so settings.usa keeps its own address. The emplace destroys the
        // previous site, so call this before a search is started.
        SiteSettings site = settings.usa;
        site.searchUrl = searchUrl;
        usa.emplace(SiteId::USA, site);
    }
    void Search(const char* keyword) {
        dialog.KeywordEdit()->setText(QString::fromLatin1(keyword));
        Press();
    }
    // Until the search has no thread left, its last changes shown.
    bool Settled() {
        // qWaitFor keeps handling events, so work queued for the GUI thread gets done during the
        // wait. It gives up after 20 seconds and the result is then false. Busy() is polled and
        // not Running(), because a stopped search is no longer running while its thread still
        // winds down.
        const bool settled = QTest::qWaitFor([this] { return !dialog.Search().Busy(); }, 20000);
        dialog.Refresh();
        return settled;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& message : messages.shown()) {
            texts.push_back(message.text);
        }
        return texts;
    }
    QString Status() const { return dialog.StatusLine()->text(); }
    bool ShowsStop() const { return Shown(dialog.SearchButton()->icon()) == Shown(stop); }
    bool ShowsStart() const { return Shown(dialog.SearchButton()->icon()) == Shown(start); }
    void Press() { QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton); }
    void AddTitle(ListingRow row) {
        // The index equal to the row count puts the row behind the last, so titles stand in the
        // order in which they were added. The view is brought up to date by the Refresh() that
        // follows.
        dialog.Titles().InsertRow(static_cast<long>(dialog.Titles().RowCount()),
                                  MakeHotItemRow(std::move(row)));
        dialog.TitlesList().Refresh();
    }
    // Goes around the search and puts the word at the top of the report, so two words added one
    // after the other are listed in reverse order.
    void AddWord(std::string word, long long bids, long long occurrences) {
        WordStatistic entry;
        entry.word = std::move(word);
        entry.bidSum = bids;
        entry.occurrences = occurrences;
        dialog.ReportList().AddReportRow(entry);
    }
    void SelectTab(int tab) {
        // A real click on the middle of the tab, so the switch takes the path of a user's click
        // and not that of setCurrentIndex().
        QTest::mouseClick(dialog.Tabs()->tabBar(), Qt::LeftButton, {},
                          dialog.Tabs()->tabBar()->tabRect(tab).center());
    }
};

// A column of a list as shown.
std::vector<std::string> Column(const QAbstractItemModel* model, int column) {
    // Reads the text the model gives to the view, so the checks see what the user sees and not the
    // stored records.
    std::vector<std::string> texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts.push_back(model->data(model->index(row, column)).toString().toStdString());
    }
    return texts;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Bids sum and occurrences of every word of four or more characters of the shown titles, by
// the word upper-cased: what the report must say, counted here from the titles list.
std::map<std::string, std::pair<long long, long long>>
CountWords(const QAbstractItemModel* titles) {
    std::map<std::string, std::pair<long long, long long>> words;
    // Column 1 of the titles list is the item title and column 3 its bids; both are read in the
    // same row order, so one index serves for the two.
    const std::vector<std::string> shown = Column(titles, 1);
    const std::vector<std::string> bids = Column(titles, 3);
    for (std::size_t row = 0; row < shown.size(); ++row) {
        std::size_t at = 0;
        // The bound includes the size itself, so an empty title or one with a blank at its end
        // gives one last empty word, which the length check drops. "Old lamp" with 2 bids: "Old"
        // is too short, "lamp" adds 2 bids and 1 occurrence to LAMP, and at becomes 9, past the
        // size of 8.
        while (at <= shown[row].size()) {
            std::size_t end = shown[row].find(' ', at);
            if (end == std::string::npos) {
                end = shown[row].size();
            }
            const std::string word = shown[row].substr(at, end - at);
            if (word.size() >= 4) {
                // A new word starts with both numbers at zero. A word that stands twice in one
                // title adds that title's bids twice.
                auto& [sum, occurrences] = words[Upper(word)];
                sum += std::stoll(bids[row]);
                ++occurrences;
            }
            at = end + 1;
        }
    }
    return words;
}

} // namespace

// One sample server and its settings serve all the tests, while each test builds a dialog of its
// own, so no list or search state passes from one to the next. Tests that need real result pages
// take settings_; the others run on the defaults or on a HeldSearchHost.
class RelatedKeywordsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and a failure here keeps them all from running. The server must
    // be started before it writes its settings, and these are loaded while the temporary directory
    // still exists.
    void initTestCase() {
        QVERIFY(server_.Start());
        test::TempDir dir;
        QVERIFY(server_.WriteSettings(dir.File("sample.ini")));
        settings_ = Settings::Load(dir.File("sample.ini"));
    }

    void aSearchOfTheSampleMarketplaceFillsBothLists() {
        Fixture f(settings_);
        f.dialog.show();
        // "lamp3" has three result pages.
        f.Search("lamp3");
        // Asked straight after the click, before any wait: the click itself has to put the dialog
        // into its running state.
        QVERIFY(f.dialog.Running());
        QVERIFY(f.Settled());
        QCOMPARE(f.Texts(), std::vector<std::string>{"The query has successfully finished !"});
        QVERIFY(!f.dialog.Running());
        QVERIFY(f.ShowsStart());
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
        // Only listings with bids, each from the USA site.
        const QAbstractItemModel* titles = f.dialog.TitlesList().model();
        // Without this check the loops below would pass on an empty list.
        QVERIFY(titles->rowCount() > 0);
        for (const std::string& bids : Column(titles, 3)) {
            QVERIFY2(std::stoll(bids) > 0, bids.c_str());
        }
        for (int row = 0; row < titles->rowCount(); ++row) {
            const ListingRow* listing = f.dialog.TitlesList().RecordAt(row);
            QVERIFY(listing != nullptr);
            // rfind with position 0 can match only at the very start, so this asks whether the
            // address begins with the USA item host.
            QVERIFY(listing->itemUrl.rfind(f.settings.usa.itemHost, 0) == 0);
        }
        // The report: every word of the titles once, with its bids and occurrences, highest bids
        // first, and their number in "Total Words :".
        const auto expected = CountWords(titles);
        const QAbstractItemModel* report = f.dialog.ReportList().model();
        // Finds words that are missing from the report, which the loop below would not notice,
        // since it goes from the report to the count.
        QCOMPARE(static_cast<std::size_t>(report->rowCount()), expected.size());
        QCOMPARE(f.dialog.TotalWordsEdit()->text(), QString::number(expected.size()));
        const std::vector<std::string> words = Column(report, 0);
        const std::vector<std::string> sums = Column(report, 1);
        const std::vector<std::string> occurrences = Column(report, 2);
        for (std::size_t row = 0; row < words.size(); ++row) {
            // The count is keyed by upper-cased words, so the report's spelling is folded the same
            // way before the lookup.
            const auto found = expected.find(Upper(words[row]));
            QVERIFY2(found != expected.end(), words[row].c_str());
            QCOMPARE(std::stoll(sums[row]), found->second.first);
            QCOMPARE(std::stoll(occurrences[row]), found->second.second);
            // Equal sums may stand in either order; only a rise from one row to the next fails.
            if (row > 0) {
                QVERIFY(std::stoll(sums[row - 1]) >= std::stoll(sums[row]));
            }
        }
    }

    void theStatusLineTellsTheSearchInItsOrder() {
        // Two result pages: page 0 is the probe page (it holds no listing), page 1 waits.
        HeldSearchHost host(
            std::map<std::string, std::string>{{"/lamp", "<p><b>Page 1</b> of 2</p>"}});
        // The test builds its own dialog because Fixture comes with another kind of messages. All
        // that the dialog uses is declared before it and so outlives it.
        StatusAtMessages shown;
        test::ScriptedFileDialogs files;
        test::TempDir work;
        Settings settings = settings_;
        settings.usa.searchUrl = host.SearchUrl();
        // Built after the search address was replaced, since the site is made from the settings as
        // they are at this point.
        const MarketplaceSite usa(SiteId::USA, settings.usa);
        RelatedKeywordsDialog dialog(settings, shown, files);
        shown.SetSearch(&dialog.Search());
        dialog.SetCurrentSite([&]() -> const MarketplaceSite& { return usa; });
        dialog.Search().SetProbeCopyFile(work.File("table.txt"));
        const auto status = [&] { return dialog.StatusLine()->text(); };
        dialog.KeywordEdit()->setText(QStringLiteral("lamp"));
        QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
        // Read with no wait after the click, so the click itself must have set this text.
        QCOMPARE(status(), QStringLiteral("Preparing New Search"));
        // The 2 comes from the "Page 1 of 2" of the probe page, which the host answers at once.
        QVERIFY(QTest::qWaitFor([&] { return status() == "Searching 1 of 2 Pages"; }, 20000));
        // The host counts only the requests it holds, so the probe page does not appear here and
        // the one counted is page 1.
        QVERIFY(QTest::qWaitFor([&] { return host.Requests() == 1; }, 20000));
        QVERIFY(dialog.Running());
        // Page 1 with listings of the sample marketplace: they are counted, the report's
        // computation starts, the end message is shown, and then the search is idle.
        host.Release(
            sample::RenderSearchPage(sample::Site::USA, {"lamp2", 1}, 1, settings.usa.itemHost));
        QVERIFY(QTest::qWaitFor([&] { return !dialog.Search().Busy(); }, 20000));
        // The status recorded with the message proves the order: the end message comes while the
        // calculation text still stands, and the idle text follows later.
        QCOMPARE(shown.Shown(),
                 std::vector<std::string>{"The query has successfully finished ! / Calculating "
                                          "Related Keywords - Please Wait"});
        dialog.Refresh();
        QVERIFY(dialog.TitlesList().RowCount() > 0);
        QCOMPARE(status(), QStringLiteral("No Search Detected"));
        QVERIFY(!dialog.Running());
        QVERIFY(dialog.ReportList().RowCount() > 0);
    }

    void theSiteIsTheOneSelectedWhenTheSearchStarts() {
        Fixture f(settings_);
        // The UK site is selected before the click. Were the site asked for again after the switch
        // below, addresses of the USA host would turn up in the list.
        f.usaSelected = false;
        f.Search("lamp2");
        // Switching the site meanwhile changes nothing of the search.
        f.usaSelected = true;
        QVERIFY(f.Settled());
        QCOMPARE(f.Texts(), std::vector<std::string>{"The query has successfully finished !"});
        QVERIFY(f.dialog.TitlesList().RowCount() > 0);
        for (int row = 0; row < f.dialog.TitlesList().RowCount(); ++row) {
            QVERIFY(f.dialog.TitlesList().RecordAt(row)->itemUrl.rfind(f.settings.uk.itemHost, 0) ==
                    0);
        }
    }

    void aNewSearchAfterAFinishedOneStartsFromEmptyLists() {
        Fixture f(settings_);
        f.Search("lamp2");
        QVERIFY(f.Settled());
        QVERIFY(f.dialog.ReportList().RowCount() > 0);
        // Makes sure there is something to lose, so that the zeros after the second start mean
        // that the lists were emptied.
        QVERIFY(f.dialog.TotalWordsEdit()->text() != QStringLiteral("0"));
        // A keyword ending in 0 has no results: the lists stay empty after the new start.
        f.Search("lamp0");
        // Checked before Settled(), so the click has to empty the lists and not the end of the
        // search.
        QCOMPARE(f.dialog.TitlesList().RowCount(), 0);
        QCOMPARE(f.dialog.ReportList().RowCount(), 0);
        QCOMPARE(f.dialog.TotalWordsEdit()->text(), QStringLiteral("0"));
        QVERIFY(f.Settled());
        // The messages of both searches add up in one list. The extra parentheses keep the macro
        // from splitting the braced list at its comma.
        QCOMPARE(f.Texts(), (std::vector<std::string>{"The query has successfully finished !",
                                                      "No results found for this query !"}));
        QCOMPARE(f.dialog.TitlesList().RowCount(), 0);
        QCOMPARE(f.dialog.ReportList().RowCount(), 0);
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
    }

    void controlsAtTheirPlaces() {
        Fixture f;
        f.dialog.show();
        // The geometry is read once the window is on the screen, when the layout has its final
        // sizes.
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Bidmoor - Related Winning Keywords"));
        QVERIFY(!f.dialog.isModal());
        // Dialog units of Times New Roman 14: 2.5 pixels across, 2.625 down.
        QCOMPARE(f.dialog.Tabs()->geometry(), QRect(10, 8, 615, 562));
        QCOMPARE(f.dialog.KeywordLabel()->text(),
                 QStringLiteral("Please input your keyword to search:"));
        // Worked in dialog units: 6 across and 24 down give the corner (15, 63), and 113 by 8 give
        // the size, with 282.5 rounded up to 283 and 8 times 2.625 making 21.
        QCOMPARE(f.dialog.KeywordLabel()->geometry(), QRect(15, 63, 283, 21));
        QCOMPARE(f.dialog.KeywordEdit()->geometry(), QRect(298, 58, 255, 32));
        QCOMPARE(f.dialog.SearchButton()->geometry(), QRect(563, 55, 48, 37));
        QCOMPARE(f.dialog.TitlesList().geometry(), QRect(15, 100, 602, 380));
        // This rectangle overlaps that of the titles list. The two belong to different tabs, and
        // tabsShowTheirSides checks that they are not visible together.
        QCOMPARE(f.dialog.ReportList().geometry(), QRect(15, 60, 602, 440));
        QCOMPARE(f.dialog.TotalWordsLabel()->text(), QStringLiteral("Total Words :"));
        QCOMPARE(f.dialog.TotalWordsEdit()->geometry(), QRect(293, 517, 108, 32));
        QCOMPARE(f.dialog.ExportReportButton()->geometry(), QRect(413, 515, 48, 37));
        QCOMPARE(f.dialog.ExportTitlesButton()->geometry(), QRect(295, 494, 48, 37));
        QCOMPARE(f.dialog.StatusLine()->geometry(), QRect(20, 536, 593, 24));
        QCOMPARE(f.dialog.StatusLine()->alignment(), Qt::AlignCenter);
        QVERIFY(f.dialog.TotalWordsEdit()->isReadOnly());
        QCOMPARE(f.dialog.TotalWordsEdit()->alignment(), Qt::AlignCenter);
        QCOMPARE(f.dialog.TotalWordsEdit()->text(), QStringLiteral("0"));
        QCOMPARE(test::CellHeight(f.dialog.TotalWordsEdit()->font()), 17);
        QCOMPARE(f.dialog.TotalWordsEdit()->font().weight(), QFont::Bold);
        // Every control lies inside the dialog and nothing the user sees overlaps on one tab.
        for (QWidget* child : f.dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A child's geometry is in its parent's coordinates, so only direct children can be
            // held against the dialog's own rectangle.
            QVERIFY2(f.dialog.rect().contains(child->geometry()),
                     qPrintable(child->metaObject()->className()));
        }
    }

    void listsHaveTheirColumns() {
        Fixture f;
        // Shown, so that the lists have been fitted to their viewports.
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        // Visits the report tab and returns, so both lists have been visible once before their
        // column widths are read.
        f.SelectTab(1);
        f.SelectTab(0);
        const struct {
            QAbstractItemModel* model;
            QTableView* view;
            QStringList headings;
            std::vector<int> widths;
        } lists[] = {
            {f.dialog.TitlesList().model(),
             &f.dialog.TitlesList(),
             {"Time Left", "Item Title", "Price", "Bids"},
             {95, 345, 100, 60}},
            {f.dialog.ReportList().model(),
             &f.dialog.ReportList(),
             {"Word", "Bids Per Word", "Occurrences", "Bids/Occurrences"},
             {140, 130, 120, 150}},
        };
        for (const auto& list : lists) {
            // Columns wider together than the viewport give way in proportion, the last taking
            // what is left.
            const int available = list.view->viewport()->width();
            // The titles' widths add up to 600 and the report's to 540. Which branch below applies
            // depends on the viewport, so the expected widths are worked out and not written down.
            const int total = std::accumulate(list.widths.begin(), list.widths.end(), 0);
            int used = 0;
            for (int column = 0; column < 4; ++column) {
                QCOMPARE(list.model->headerData(column, Qt::Horizontal).toString(),
                         list.headings[column]);
                int width = list.widths[static_cast<std::size_t>(column)];
                if (total > available) {
                    // Multiplies before dividing and drops the fraction; the last column takes the
                    // remainder so that the four fill the viewport exactly. With 580 pixels for
                    // the titles, 95, 345 and 100 become 91, 333 and 96, and the last gets 580 -
                    // 520 = 60.
                    width = column == 3 ? available - used : width * available / total;
                }
                QCOMPARE(list.view->columnWidth(column), width);
                used += width;
            }
            QCOMPARE(test::CellHeight(list.view->font()), 17);
            QCOMPARE(list.view->font().weight(), QFont::Bold);
            QVERIFY(list.view->showGrid());
            QCOMPARE(list.view->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(list.view->selectionMode(), QAbstractItemView::SingleSelection);
        }
    }

    void tabsShowTheirSides_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Search Keyword") << 0;
        QTest::newRow("Related Keywords Report") << 1;
    }
    void tabsShowTheirSides() {
        QFETCH(int, tab);
        Fixture f;
        // A child counts as visible only when its window is shown too, so without this every
        // isVisible() below would be false.
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        QCOMPARE(f.dialog.Tabs()->count(), 2);
        QCOMPARE(f.dialog.Tabs()->tabText(0), QStringLiteral("Search Keyword"));
        QCOMPARE(f.dialog.Tabs()->tabText(1), QStringLiteral("Related Keywords Report"));
        QCOMPARE(f.dialog.Tabs()->currentIndex(), 0);
        // Away and back, so that each side is shown after having been hidden.
        f.SelectTab(1 - tab);
        f.SelectTab(tab);
        QCOMPARE(f.dialog.Tabs()->currentIndex(), tab);
        const bool search = tab == 0;
        const std::vector<QWidget*> searchSide = {
            f.dialog.KeywordLabel(), f.dialog.KeywordEdit(),        f.dialog.SearchButton(),
            &f.dialog.TitlesList(),  f.dialog.ExportTitlesButton(), f.dialog.StatusLine()};
        const std::vector<QWidget*> reportSide = {
            &f.dialog.ReportList(), f.dialog.TotalWordsLabel(), f.dialog.TotalWordsEdit(),
            f.dialog.ExportReportButton()};
        // Both sides are checked for each tab, so a control left behind on the wrong tab fails as
        // well as one that does not appear.
        for (QWidget* control : searchSide) {
            QCOMPARE(control->isVisible(), search);
        }
        for (QWidget* control : reportSide) {
            QCOMPARE(control->isVisible(), !search);
        }
        // The controls of the side shown do not overlap one another.
        const std::vector<QWidget*>& shown = search ? searchSide : reportSide;
        for (std::size_t a = 0; a < shown.size(); ++a) {
            // Starting at a + 1 compares each pair once and no control with itself. Rectangles
            // that merely touch do not intersect. A failure names the two by their places in the
            // list above.
            for (std::size_t b = a + 1; b < shown.size(); ++b) {
                QVERIFY2(!shown[a]->geometry().intersects(shown[b]->geometry()),
                         qPrintable(QString("%1 and %2").arg(a).arg(b)));
            }
        }
    }

    void theSortArrowStandsClearOfItsHeading() {
        Fixture f;
        f.AddWord("Lamp", 14, 2);
        f.AddWord("Shade", 3, 1);
        f.dialog.show();
        f.SelectTab(1);
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        // "Bids Per Word" all but fills its column; the arrow stands at the column's right end.
        f.dialog.ReportList().Sort(1, false);
        QHeaderView* header = f.dialog.ReportList().horizontalHeader();
        // Paints the header into an image, because the overlap shows in the drawn pixels and in no
        // property.
        const QImage image = header->viewport()->grab().toImage();
        // The x just past the right end of "Bids Per Word", in the coordinates of the header's
        // viewport and so of the image.
        const int right = header->sectionViewportPosition(1) + header->sectionSize(1);
        const int text = qGray(header->palette().color(QPalette::ButtonText).rgb());
        // No stroke of the heading's text in the arrow's box (9 pixels, 6 from the right end),
        // the arrow itself being lighter than the text.
        int inked = 0;
        // The arrow's box covers right - 15 to right - 7; the scan runs from right - 16 to right -
        // 3, a little wider on both sides. Two rows at the top and bottom are left out to keep
        // clear of the header's edges.
        for (int x = right - 16; x < right - 2; ++x) {
            for (int y = 2; y < image.height() - 2; ++y) {
                // A pixel counts as text when its grey is at most 40 above that of the text
                // colour. With black text that is 0 to 40, which also catches the darker part of
                // smoothed strokes.
                if (qGray(image.pixel(x, y)) <= text + 40) {
                    ++inked;
                }
            }
        }
        QCOMPARE(inked, 0);
    }

    void startsIdleWithItsPictures() {
        Fixture f;
        QVERIFY(!f.dialog.Running());
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
        QVERIFY(f.ShowsStart());
        QCOMPARE(Shown(f.dialog.ExportTitlesButton()->icon()), Shown(f.exportPicture));
        QCOMPARE(Shown(f.dialog.ExportReportButton()->icon()), Shown(f.exportPicture));
        // The button is told apart by its picture alone, which is why the tests compare icons to
        // learn its state.
        QCOMPARE(f.dialog.SearchButton()->text(), QString());
    }

    void anEmptyKeywordIsRefusedAndChangesNoList() {
        Fixture f;
        // Both lists and the total are given content first, since on empty ones a wrongful
        // clearing would go unseen.
        f.AddTitle(Listing("Old lamp", "1d", "$1.00", "2"));
        f.AddWord("Lamp", 2, 1);
        f.dialog.TotalWordsEdit()->setText(QStringLiteral("1"));
        f.Press();
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text, std::string("Please input a keyword to search for !"));
        QCOMPARE(f.messages.shown()[0].title, std::string("Bidmoor"));
        QVERIFY(!f.dialog.Running());
        QVERIFY(f.ShowsStart());
        // The starting text is set before the keyword is looked at, and the refusal leaves it
        // standing; the idle text is not expected here.
        QCOMPARE(f.Status(), QStringLiteral("Preparing New Search"));
        QCOMPARE(f.dialog.TitlesList().RowCount(), 1);
        QCOMPARE(f.dialog.ReportList().RowCount(), 1);
        QCOMPARE(f.dialog.TotalWordsEdit()->text(), QStringLiteral("1"));
    }

    void pressingWhileSearchingStopsAtOnce() {
        Fixture f;
        // Declared after the fixture, so it is destroyed first and frees a held request before the
        // fixture waits for the search.
        HeldSearchHost host;
        f.SearchAt(host.SearchUrl());
        f.Search("lamp");
        QVERIFY(f.dialog.Running());
        QVERIFY(f.ShowsStop());
        QCOMPARE(f.Status(), QStringLiteral("Preparing New Search"));
        // Waits until the request has reached the host, so that the press falls in the middle of a
        // transfer and not before it.
        QVERIFY(QTest::qWaitFor([&] { return host.Requests() == 1; }, 20000));
        f.Press();
        // At once, before the driver has seen anything.
        QVERIFY(!f.dialog.Running());
        QVERIFY(f.ShowsStart());
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
        // The answer is long enough for the fetch to notice the stop while reading.
        host.Release(ManyLines());
        QVERIFY(f.Settled());
        // Exactly one message: a stopped search must not also report that it found nothing or that
        // it finished.
        QCOMPARE(f.Texts(), std::vector<std::string>{"The query has manually been stopped !"});
        QVERIFY(f.ShowsStart());
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
        QCOMPARE(f.dialog.TitlesList().RowCount(), 0);
    }

    void closingTheDialogMidSearchStopsAndWaitsForIt() {
        test::RecordingMessages messages;
        test::ScriptedFileDialogs files;
        // Never answers before the dialog has gone: only the cancelled transfer ends the search.
        HeldSearchHost host;
        test::TempDir work;
        Settings settings = Settings::Defaults();
        SiteSettings site = settings.usa;
        site.searchUrl = host.SearchUrl();
        const MarketplaceSite held(SiteId::USA, site);
        // Held by a unique_ptr because the test destroys the dialog halfway through and reads the
        // messages afterwards. Fixture cannot do that, since its destructor still uses its dialog.
        auto dialog = std::make_unique<RelatedKeywordsDialog>(settings, messages, files);
        dialog->SetCurrentSite([&]() -> const MarketplaceSite& { return held; });
        dialog->Search().SetProbeCopyFile(work.File("table.txt"));
        dialog->KeywordEdit()->setText(QStringLiteral("lamp"));
        QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return host.Requests() == 1; }, 20000));
        // Shows that there is a search to stop at the moment the dialog is destroyed.
        QVERIFY(dialog->Search().Busy());
        // Returns once the search has ended, the probe page still held by the host.
        dialog.reset();
        // The message arrives during the destruction, so messages must outlive the dialog. The
        // count is checked before the first element is read.
        QCOMPARE(messages.shown().size(), std::size_t{1});
        QCOMPARE(messages.shown()[0].text, std::string("The query has manually been stopped !"));
    }

    void aProbePageThatFailsReturnsToIdle_data() {
        QTest::addColumn<bool>("refused");
        QTest::newRow("refused connection") << true;
        QTest::newRow("page without a page count") << false;
    }
    void aProbePageThatFailsReturnsToIdle() {
        QFETCH(bool, refused);
        Fixture f;
        HeldSearchHost host;
        // Released before the search starts, so the host answers at once instead of holding the
        // request. The row with the refused connection does not use this host.
        host.Release("<html><body>Nothing here</body></html>");
        f.SearchAt(refused ? "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/"
                           : host.SearchUrl());
        f.Search("lamp");
        QVERIFY(f.Settled());
        // A failed connection and a page without a count end with the same message as a keyword
        // without results.
        QCOMPARE(f.Texts(), std::vector<std::string>{"No results found for this query !"});
        QVERIFY(!f.dialog.Running());
        QVERIFY(f.ShowsStart());
        QCOMPARE(f.Status(), QStringLiteral("No Search Detected"));
    }

    void aNewSearchEmptiesBothLists() {
        Fixture f;
        HeldSearchHost host;
        f.SearchAt(host.SearchUrl());
        f.AddTitle(Listing("Old lamp", "1d", "$1.00", "2"));
        f.AddWord("Lamp", 2, 1);
        f.dialog.TotalWordsEdit()->setText(QStringLiteral("1"));
        f.Search("  ");
        // Blanks are a keyword: the search runs, and both lists went before it.
        QVERIFY(f.dialog.Running());
        QVERIFY(f.messages.shown().empty());
        QCOMPARE(f.dialog.TitlesList().RowCount(), 0);
        QCOMPARE(f.dialog.ReportList().RowCount(), 0);
        QCOMPARE(f.dialog.TotalWordsEdit()->text(), QStringLiteral("0"));
        // Stops the held search and then lets its page go, so that the test leaves no thread
        // behind.
        f.Press();
        host.Release(ManyLines());
        QVERIFY(f.Settled());
    }

    void theListsMenusAndHeadingsActOnTheRowsShownHere() {
        Fixture f;
        // With the UK site selected, the report's search address checked at the end must come from
        // it and not from the default.
        f.usaSelected = false;
        std::vector<std::string> opened;
        // Collects the addresses in place of opening them, and serves both lists so that their
        // order is recorded too.
        const auto record = [&](const std::string& address) { opened.push_back(address); };
        f.dialog.TitlesList().SetOpen(record);
        f.dialog.ReportList().SetOpen(record);
        ListingRow cheap = Listing("Cheap lamp", "1d", "$1.00", "2");
        cheap.itemUrl = "http://cgi.uk.localhost/ws/eBayISAPI.dll?ViewItem&item=2";
        // Added first and with 12 bids against 2, so the sort has to move it. Compared as text,
        // "12" would come before "2", and the check of the first row would fail.
        f.AddTitle(Listing("Dear lamp", "2d", "$9.00", "12"));
        f.AddTitle(cheap);
        f.AddWord("Lamp", 14, 2);
        f.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
        // A click on "Bids" sorts the titles by their bids, lowest first.
        QHeaderView* header = f.dialog.TitlesList().horizontalHeader();
        // Aims five pixels inside the "Bids" section, at half the header's height, in viewport
        // coordinates as the mouse event needs them.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
        f.dialog.TitlesList().Refresh();
        QCOMPARE(f.dialog.TitlesList().Text(0, 1), std::string("Cheap lamp"));
        // "Display Details" of a titles row opens its item; the report's first search opens the
        // word's search on the site selected in the main window.
        const auto menuTitles = f.dialog.TitlesList().ContextMenu(0);
        QVERIFY(menuTitles != nullptr);
        for (QAction* action : menuTitles->actions()) {
            // The action is found by the command number in its data, so the test does not depend
            // on the menu's wording or order.
            if (action->data().toInt() == kDisplayDetailsCommand) {
                action->trigger();
            }
        }
        const auto menuReport = f.dialog.ReportList().ContextMenu(0);
        QVERIFY(menuReport != nullptr);
        for (QAction* action : menuReport->actions()) {
            if (action->data().toInt() == kReportEndingFirstCommand) {
                action->trigger();
            }
        }
        // The first address is that of the row now on top after the sort, which shows that the
        // menu follows the shown order and not the order of adding.
        QCOMPARE(opened, (std::vector<std::string>{cheap.itemUrl, f.uk.SearchAddress("Lamp") +
                                                                      "_W0QQsosortpropertyZ1"}));
    }

    void closingOnlyHides() {
        Fixture f;
        f.dialog.KeywordEdit()->setText(QStringLiteral("lamp"));
        f.AddTitle(Listing("Old lamp", "1d", "$1.00", "2"));
        // Toggle() shows a hidden dialog and hides a visible one; the test uses it in both
        // directions.
        f.dialog.Toggle();
        QVERIFY(f.dialog.isVisible());
        f.dialog.close();
        QVERIFY(!f.dialog.isVisible());
        f.dialog.Toggle();
        QVERIFY(f.dialog.isVisible());
        // The keyword and the row are still there after closing and showing again, so closing must
        // neither destroy the dialog nor clear it.
        QCOMPARE(f.dialog.KeywordEdit()->text(), QStringLiteral("lamp"));
        QCOMPARE(f.dialog.TitlesList().RowCount(), 1);
        f.dialog.Toggle();
        QVERIFY(!f.dialog.isVisible());
    }

    void exportsAskWithTheKeywordInTheTitle_data() {
        QTest::addColumn<bool>("titles");
        QTest::addColumn<QString>("title");
        QTest::newRow("titles") << true
                                << QStringLiteral("Related Keyword Titles Report For Word: ipod");
        QTest::newRow("report") << false << QStringLiteral("Related Keyword Report For Word: ipod");
    }
    void exportsAskWithTheKeywordInTheTitle() {
        QFETCH(bool, titles);
        QFETCH(QString, title);
        Fixture f;
        f.dialog.KeywordEdit()->setText(QStringLiteral("ipod"));
        // The answer is laid down before the click, because the file dialog is asked while the
        // click is being handled.
        f.files.Cancel();
        QPushButton* button =
            titles ? f.dialog.ExportTitlesButton() : f.dialog.ExportReportButton();
        // Brings the button's own tab to the front, since the other tab hides it.
        f.SelectTab(titles ? 0 : 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(f.files.saves.size(), std::size_t{1});
        QCOMPARE(f.files.saves[0].title, title);
        // Takes the filter from a plain ExportSaveRequest, so that the test does not repeat its
        // text.
        QCOMPARE(f.files.saves[0].filter, ExportSaveRequest(QString()).filter);
        QCOMPARE(f.files.saves[0].defaultExtension, QStringLiteral("html"));
        // Cancelled: nothing written, nothing said.
        QVERIFY(f.messages.shown().empty());
    }

    void exportingTheTitlesToTextWritesTheResultsLayout() {
        Fixture f;
        f.AddTitle(Listing("Apple iPod Nano", "1d 02h", "$10.00", "3"));
        f.AddTitle(Listing("APPLE ipod case", "5m", "$2.50", "2"));
        test::TempDir dir;
        f.files.Answer(QString::fromStdString(dir.File("titles.txt")));
        QTest::mouseClick(f.dialog.ExportTitlesButton(), Qt::LeftButton);
        // The file has its own column order, bids and price before the title, and the time left
        // stands under "Date Ended". Rows follow the list, and lines end in carriage return and
        // line feed, so the file must be read without translation.
        QCOMPARE(test::ReadFile(dir.File("titles.txt")),
                 std::string("\tHot Items History List\r\n\r\n"
                             "Date Ended\t\t\tBids\t\t\tPrice\t\t\tItem Title\r\n\r\n"
                             "1d 02h\t\t\t3\t\t\t$10.00\t\t\tApple iPod Nano\r\n"
                             "5m\t\t\t2\t\t\t$2.50\t\t\tAPPLE ipod case\r\n"));
        QCOMPARE(f.messages.shown().size(), std::size_t{1});
        QCOMPARE(f.messages.shown()[0].text, std::string("List Has Been Successfully Exported."));
    }

    void exportingTheReportToTextWritesTheWordReportLayout() {
        Fixture f;
        // Neither word is given its ratio; the export has to yield it from bids and occurrences: 5
        // / 2 is written as 2.50 and 3 / 1 as 3.00.
        f.AddWord("Nano", 3, 1);
        f.AddWord("Apple", 5, 2);
        test::TempDir dir;
        f.files.Answer(QString::fromStdString(dir.File("report.txt")));
        f.SelectTab(1);
        QTest::mouseClick(f.dialog.ExportReportButton(), Qt::LeftButton);
        // Each word went to the top: the last added is first.
        QCOMPARE(test::ReadFile(dir.File("report.txt")),
                 std::string("\tHot Item Query Report\r\n\r\n"
                             "Word\t\t\t\t\tBids\t\t\tOccurrences\t\t\tBids/Occurrences\r\n\r\n"
                             "Apple\t\t\t\t\t5\t\t\t2\t\t\t2.50\r\n"
                             "Nano\t\t\t\t\t3\t\t\t1\t\t\t3.00\r\n"));
    }

private:
    // Lives as long as the test object, so the addresses in settings_ stay good for every test.
    sample::SampleServer server_{sample::SampleOptions{}};
    // Filled by initTestCase(). Tests pass it on by value and change their copy, so a changed
    // address does not reach the next test.
    Settings settings_;
};

} // namespace bidmoor

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(bidmoor::RelatedKeywordsDialogTest)
#include "related_keywords_dialog_test.moc"
