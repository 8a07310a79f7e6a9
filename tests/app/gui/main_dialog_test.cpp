/*
 * Drives the main dialog with simulated mouse and tray events and checks it through its accessors
 * and its painted pixels. Window joins a MainApp, a fake tray and the dialog on a local sample
 * server; Open returns one after its start-up load has ended, while Starting returns it at once
 * for cases about that load. Views are compared as sets of control names: Shown reads them from
 * the live window, Names from a table row. A slot ending in _data supplies the rows for its
 * namesake. initTestCase fills settings_, which the windows use unless a case passes its own.
 */
#include "app/gui/main_app.h"
#include "app/gui/main_dialog.h"
#include "app/gui/picture_view.h"
#include "app/gui/pictures.h"
#include "app/main_navigation.h"
#include "hotitems/gui/query_report_dialog.h"
#include "research/gui/related_keywords_dialog.h"
#include "research/gui/search_terms_dialog.h"
#include "sample_server.h"
#include "support/gui_posts.h"
#include "support/recording_messages.h"
#include "support/test_support.h"
#include "watch/gui/watch_items_dialog.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <chrono>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

// Lets QtTest carry these enums as column types for addColumn and QFETCH. The macro specialises a
// Qt template, so it stands in the global namespace and names the types in full.
Q_DECLARE_METATYPE(bidmoor::MainView)
Q_DECLARE_METATYPE(bidmoor::SiteId)
Q_DECLARE_METATYPE(bidmoor::HitRegion)

namespace bidmoor {

namespace {

// The notification area as the test sees it; it outlives the dialog that owns the host.
struct TrayRecord {
    // Set to false to make the next Add fail, as on a desktop with no notification area.
    bool accept = true;
    int added = 0;
    int removed = 0;
    // The functions the dialog registered; calling one plays a mouse action on the icon.
    TrayIconHost::Callbacks callbacks;
};

class FakeTray final : public TrayIconHost {
public:
    explicit FakeTray(TrayRecord& record) : record_(record) {}
    bool Add(const QIcon& icon, const QString&) override {
        // A null icon is refused too, so added counts only calls that brought a real picture.
        if (!record_.accept || icon.isNull()) {
            return false;
        }
        ++record_.added;
        return true;
    }
    bool Remove() override {
        // Counted with no regard to added, so a second removal of the same icon would show as 2.
        ++record_.removed;
        return true;
    }
    void SetCallbacks(Callbacks callbacks) override { record_.callbacks = std::move(callbacks); }

private:
    TrayRecord& record_;
};

// One main window on the sample marketplace.
struct Window {
    // The messages and the tray record stand before the dialog, so they are destroyed after it,
    // and the record can still be read once the dialog has been reset.
    test::RecordingMessages messages;
    TrayRecord tray;
    MainApp app;
    std::unique_ptr<MainDialog> dialog;

    Window(const Settings& settings, const std::string& lockDir)
        : app(settings, messages, lockDir) {
        dialog = std::make_unique<MainDialog>(app, nullptr, std::make_unique<FakeTray>(tray));
        dialog->show();
    }
    MainDialog& operator*() { return *dialog; }
    MainDialog* operator->() { return dialog.get(); }
};

// A point two pixels in from the top left corner, clear of the black frame that the view buttons
// have around them.
QPoint Inside(HitRegion region) {
    const PixelRect r = HitRegionRect(region);
    return QPoint(r.left + 2, r.top + 2);
}

// Every control that the view table shows or hides, by name.
std::map<std::string, QWidget*> SwitchedControls(MainDialog& d) {
    const auto& v = d.Views();
    // The names are shared by hand with the flags in viewTable and the strings in the table rows;
    // a name that differs in one place makes the sets unequal. relatedKeywords, for one, stands
    // there for the flag relatedWords.
    return {{"usaTree", v.usaTree},
            {"ukTree", v.ukTree},
            {"usaKeywords", v.usaKeywords},
            {"ukKeywords", v.ukKeywords},
            {"usaAuctions", v.usaAuctions},
            {"ukAuctions", v.ukAuctions},
            {"wholesaleTree", v.wholesaleTree},
            {"wholesaleSites", v.wholesaleSites},
            {"results", v.results},
            {"stopQuery", d.StopQueryButton()},
            {"watchItems", d.WatchItemsButton()},
            {"report", d.ReportButton()},
            {"relatedKeywords", d.RelatedKeywordsButton()},
            {"searchedPages", d.SearchedPagesEdit()},
            {"usaTotal", d.TotalEdit(SiteId::USA)},
            {"ukTotal", d.TotalEdit(SiteId::UK)},
            {"searchTerms", d.SearchTermsButton()}};
}

std::set<std::string> Shown(MainDialog& d) {
    std::set<std::string> shown;
    for (const auto& [name, widget] : SwitchedControls(d)) {
        // isVisibleTo asks whether the control would show if the dialog did, so the result does
        // not depend on the window being on the screen. A null control counts as hidden.
        if (widget != nullptr && widget->isVisibleTo(&d)) {
            shown.insert(name);
        }
    }
    return shown;
}

std::set<std::string> Names(const QString& list) {
    std::set<std::string> names;
    // Empty parts are skipped, so an empty string gives an empty set and extra spaces add no name.
    for (const QString& name : list.split(' ', Qt::SkipEmptyParts)) {
        names.insert(name.toStdString());
    }
    return names;
}

// Draws the file through a PictureView of its own, so the result has gone through the same kind of
// loading and drawing as the flag buffers it is compared with.
QImage Picture(const QString& file) {
    PictureView control;
    control.Load(file);
    control.Draw();
    return control.Buffer();
}

// Expects a QPushButton, as the cast is unchecked. Both this and the built-in pictures are turned
// into ARGB32, because QImage counts images of different formats as unequal even when they look
// the same.
QImage IconImage(QWidget* button) {
    return static_cast<QPushButton*>(button)
        ->icon()
        .pixmap(QSize(48, 32))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// Overload for built-in pictures named by a const char*; the QString one above loads a file.
QImage Picture(const char* name) {
    return QImage(ResourcePicture(QString::fromLatin1(name)))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

private:
    test::TempDir work_;
    test::TempDir lockDir_;
    sample::SampleServer server_{sample::SampleOptions{}};
    std::string previousDir_;
    Settings settings_;

    // A main window whose start-up load has completed (until then its input is blocked); null
    // when it does not complete, which the caller's QVERIFY turns into a failure.
    std::unique_ptr<Window> Open(const Settings* settings = nullptr) {
        auto window = Starting(settings);
        // Two waits in this order: first the tasks end, then the updates they posted to this
        // thread are carried out. Settling first could miss posts made by a task still running.
        if (!QTest::qWaitFor([&] { return !window->dialog->Services().Protocol().Busy(); },
                             30000) ||
            !test::SettleGuiThread()) {
            return nullptr;
        }
        return window;
    }
    // A main window straight after its construction, while the load runs.
    std::unique_ptr<Window> Starting(const Settings* settings = nullptr) {
        return std::make_unique<Window>(settings ? *settings : settings_, lockDir_.path());
    }

private slots:
    void initTestCase() {
        QVERIFY(server_.Start());
        char buffer[4096];
        previousDir_ = ::getcwd(buffer, sizeof buffer);
        // Files the program names without a directory then land in work_ rather than wherever the
        // tests were started.
        QVERIFY(::chdir(work_.path().c_str()) == 0);
        const std::string path = work_.File("sample.ini");
        QVERIFY(server_.WriteSettings(path));
        settings_ = Settings::Load(path);
    }
    void cleanupTestCase() { QVERIFY(::chdir(previousDir_.c_str()) == 0); }

    void dialogUnitsAndPlaces() {
        // A horizontal unit is 6/4 of a pixel and a vertical one 13/8: 4 x 6 / 4 = 6 and 8 x 13 /
        // 8 = 13 come out whole, while the next two results have to be rounded.
        QCOMPARE(DialogUnitsToPixelsX(4), 6);
        QCOMPARE(DialogUnitsToPixelsY(8), 13);
        QCOMPARE(DialogUnitsToPixelsX(159), 239); // 238.5, halves away from zero
        QCOMPARE(DialogUnitsToPixelsY(75), 122);  // 121.875
        auto w = Starting();                      // the edits read "0" until the counters report
        MainDialog& d = *w->dialog;
        QCOMPARE(d.size(), QSize(MainDialog::kClientWidth, MainDialog::kClientHeight));
        QCOMPARE(d.ProgressBar()->geometry(), QRect(231, 122, 239, 11));
        QCOMPARE(d.FlagPicture(SiteId::USA)->geometry(), QRect(15, 551, 39, 20));
        QCOMPARE(d.Views().usaTree->geometry(), QRect(15, 135, 395, 400));
        // The USA tree ends at 15 + 395 = 410, five pixels before the keyword list at 415. That
        // list ends at 415 + 365 = 780, as the results do with 15 + 765, so the results take the
        // whole width of the pair.
        QCOMPARE(d.Views().ukKeywords->geometry(), QRect(415, 135, 365, 400));
        QCOMPARE(d.Views().results->geometry(), QRect(15, 135, 765, 400));
        for (QLineEdit* edit :
             {d.SearchedPagesEdit(), d.TotalEdit(SiteId::USA), d.TotalEdit(SiteId::UK)}) {
            QCOMPARE(edit->text(), QStringLiteral("0"));
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->alignment(), Qt::AlignCenter);
            QVERIFY(edit->font().bold());
        }
        QCOMPARE(IconImage(d.StopQueryButton()), Picture(kStopIdlePicture));
        QCOMPARE(IconImage(d.ReportButton()), Picture(kReportIdlePicture));
        QCOMPARE(IconImage(d.WatchItemsButton()), Picture(kWatchPicture));
        QCOMPARE(IconImage(d.SearchTermsButton()), Picture(kSearchTermsPicture));
        QCOMPARE(IconImage(d.RelatedKeywordsButton()), Picture(kRelatedWordsPicture));
        const std::pair<QPushButton*, const char*> named[] = {
            {d.StopQueryButton(), "Stop Query"},
            {d.ReportButton(), "Report"},
            {d.WatchItemsButton(), "Watch Items"},
            {d.SearchTermsButton(), "Search Terms"},
            {d.RelatedKeywordsButton(), "Related Keywords"},
        };
        for (const auto& [button, text] : named) {
            QCOMPARE(button->toolTip(), QString::fromLatin1(text));
            QCOMPARE(button->accessibleName(), QString::fromLatin1(text));
        }
        QCOMPARE(d.WatchItems().windowTitle(),
                 QStringLiteral("Bidmoor - Please add an item to monitor"));
        QCOMPARE(d.QueryReport().windowTitle(), QStringLiteral("Bidmoor - Query Report"));
        QCOMPARE(d.RelatedKeywords().windowTitle(),
                 QStringLiteral("Bidmoor - Related Winning Keywords"));
        QCOMPARE(d.SearchTerms().windowTitle(),
                 QStringLiteral("Bidmoor - Find The Popular Search Terms"));
        for (QDialog* tool : std::initializer_list<QDialog*>{
                 &d.WatchItems(), &d.QueryReport(), &d.RelatedKeywords(), &d.SearchTerms()}) {
            QVERIFY(!tool->isVisible());
            // The tool windows have no parent, so Qt neither keeps them above the main window nor
            // deletes them with it.
            QVERIFY(tool->parentWidget() == nullptr);
        }
    }

    void hitRegionEdges_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        // Five rows for each region. Left and top belong to it, right and bottom do not: with a
        // right edge of 270, x = 269 is inside and x = 270 is outside.
        for (const PixelRect& r : HitRegionRects()) {
            const QString at = QString("%1,%2").arg(r.left).arg(r.top);
            QTest::newRow(qPrintable(at + " top left")) << QPoint(r.left, r.top) << true;
            QTest::newRow(qPrintable(at + " bottom right"))
                << QPoint(r.right - 1, r.bottom - 1) << true;
            QTest::newRow(qPrintable(at + " right edge")) << QPoint(r.right, r.top) << false;
            QTest::newRow(qPrintable(at + " bottom edge")) << QPoint(r.left, r.bottom) << false;
            QTest::newRow(qPrintable(at + " left of it")) << QPoint(r.left - 1, r.top) << false;
        }
    }
    void hitRegionEdges() {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        // Needed by the call but not checked: only the hit or miss counts here.
        HitRegion region;
        // The regions do not touch, so a point outside its own region is outside all.
        QCOMPARE(HitRegionAt(point.x(), point.y(), region), inside);
    }

    void clicksOnEdgesChangeNothing() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        // Points that hit no view button. Keywords is the view the window starts in, so a click
        // that did reach another view's button would show.
        for (QPoint edge : {QPoint(270, 28), QPoint(200, 45), QPoint(213, 104)}) {
            QTest::mouseClick(&d, Qt::LeftButton, {}, edge);
            QCOMPARE(d.CurrentView(), MainView::Keywords);
        }
        // x = 269 is the last column of a view button, where the 270 tried above was already past
        // it.
        QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(269, 44));
        QCOMPARE(d.CurrentView(), MainView::Auctions);
    }

    void viewTable_data() {
        QTest::addColumn<MainView>("view");
        QTest::addColumn<SiteId>("site");
        QTest::addColumn<bool>("fromButton");
        QTest::addColumn<QString>("shown");
        // Row values follow the order of the addColumn calls. Keywords and auctions depend on the
        // site, wholesale and hot items do not.
        QTest::newRow("keywords usa") << MainView::Keywords << SiteId::USA << true
                                      << "usaTree usaKeywords searchTerms relatedKeywords";
        QTest::newRow("keywords uk") << MainView::Keywords << SiteId::UK << false
                                     << "ukTree ukKeywords searchTerms relatedKeywords";
        QTest::newRow("auctions usa")
            << MainView::Auctions << SiteId::USA << true << "usaAuctions usaTotal watchItems";
        QTest::newRow("auctions uk")
            << MainView::Auctions << SiteId::UK << true << "ukAuctions ukTotal watchItems";
        QTest::newRow("wholesale")
            << MainView::Wholesale << SiteId::UK << true << "wholesaleTree wholesaleSites";
        QTest::newRow("hot items, button") << MainView::HotItems << SiteId::USA << true
                                           << "results searchedPages stopQuery report";
        // The one place where fromButton matters in these rows: reached from the tray, hot items
        // come without the report button.
        QTest::newRow("hot items, tray")
            << MainView::HotItems << SiteId::UK << false << "results searchedPages stopQuery";
    }
    void viewTable() {
        QFETCH(MainView, view);
        QFETCH(SiteId, site);
        QFETCH(bool, fromButton);
        QFETCH(QString, shown);
        // The table can be asked directly, so this case needs no window;
        // viewButtonsShowTheirControls checks that the dialog shows the same sets.
        const ShownControls c = ControlsForView(view, site, fromButton);
        const std::map<std::string, bool> flags = {{"usaTree", c.usaTree},
                                                   {"ukTree", c.ukTree},
                                                   {"usaKeywords", c.usaKeywords},
                                                   {"ukKeywords", c.ukKeywords},
                                                   {"usaAuctions", c.usaAuctions},
                                                   {"ukAuctions", c.ukAuctions},
                                                   {"usaTotal", c.usaTotal},
                                                   {"ukTotal", c.ukTotal},
                                                   {"wholesaleTree", c.wholesaleTree},
                                                   {"wholesaleSites", c.wholesaleSites},
                                                   {"results", c.results},
                                                   {"searchedPages", c.searchedPages},
                                                   {"stopQuery", c.stopQuery},
                                                   {"report", c.report},
                                                   {"watchItems", c.watchItems},
                                                   {"searchTerms", c.searchTerms},
                                                   {"relatedKeywords", c.relatedWords}};
        std::set<std::string> set;
        for (const auto& [name, on] : flags) {
            if (on) {
                set.insert(name);
            }
        }
        QCOMPARE(set, Names(shown));
    }

    // Each painted view button, with either mouse button, in either site, from another view.
    void viewButtonsShowTheirControls_data() {
        QTest::addColumn<HitRegion>("region");
        QTest::addColumn<SiteId>("site");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<MainView>("view");
        QTest::addColumn<QString>("shown");
        // Eight rows: each of the four view buttons once in either site, with the left mouse
        // button in one and the right in the other.
        QTest::newRow("keywords usa left")
            << HitRegion::Keywords << SiteId::USA << Qt::LeftButton << MainView::Keywords
            << "usaTree usaKeywords searchTerms relatedKeywords";
        QTest::newRow("keywords uk right")
            << HitRegion::Keywords << SiteId::UK << Qt::RightButton << MainView::Keywords
            << "ukTree ukKeywords searchTerms relatedKeywords";
        QTest::newRow("auctions usa right")
            << HitRegion::Auctions << SiteId::USA << Qt::RightButton << MainView::Auctions
            << "usaAuctions usaTotal watchItems";
        QTest::newRow("auctions uk left") << HitRegion::Auctions << SiteId::UK << Qt::LeftButton
                                          << MainView::Auctions << "ukAuctions ukTotal watchItems";
        QTest::newRow("wholesale usa left")
            << HitRegion::Wholesale << SiteId::USA << Qt::LeftButton << MainView::Wholesale
            << "wholesaleTree wholesaleSites";
        QTest::newRow("wholesale uk right")
            << HitRegion::Wholesale << SiteId::UK << Qt::RightButton << MainView::Wholesale
            << "wholesaleTree wholesaleSites";
        QTest::newRow("hot items usa right")
            << HitRegion::HotItems << SiteId::USA << Qt::RightButton << MainView::HotItems
            << "results searchedPages stopQuery report";
        QTest::newRow("hot items uk left")
            << HitRegion::HotItems << SiteId::UK << Qt::LeftButton << MainView::HotItems
            << "results searchedPages stopQuery report";
    }
    void viewButtonsShowTheirControls() {
        QFETCH(HitRegion, region);
        QFETCH(SiteId, site);
        QFETCH(Qt::MouseButton, button);
        QFETCH(MainView, view);
        QFETCH(QString, shown);
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        d.SelectSite(site);
        // The click under test has to start from a different view, or a dead Keywords button would
        // pass in a window that starts in Keywords. Wholesale is the detour, and HotItems takes
        // its place when Wholesale itself is tested.
        const HitRegion other =
            region == HitRegion::Wholesale ? HitRegion::HotItems : HitRegion::Wholesale;
        QTest::mouseClick(&d, button, {}, Inside(other));
        QVERIFY(d.CurrentView() != view);
        QTest::mouseClick(&d, button, {}, Inside(region));
        QCOMPARE(d.CurrentView(), view);
        QCOMPARE(Shown(d), Names(shown));
        // These belong to no single view and have to stay visible whichever one was chosen. The
        // list type is spelled out because the pointers are of different classes.
        for (QWidget* always : std::initializer_list<QWidget*>{
                 d.ProgressBar(), d.BannerPicture(), d.FlagPicture(SiteId::USA),
                 d.FlagPicture(SiteId::UK), d.SearchEdit()}) {
            QVERIFY(always->isVisibleTo(&d));
        }
        // The same button again changes nothing.
        QTest::mouseClick(&d, button, {}, Inside(region));
        QCOMPARE(d.CurrentView(), view);
        QCOMPARE(Shown(d), Names(shown));
    }

    void startsInKeywordsViewOfUsa() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QCOMPARE(d.CurrentView(), MainView::Keywords);
        QVERIFY(d.UsaSelected());
        QCOMPARE(Shown(d), Names("usaTree usaKeywords searchTerms relatedKeywords"));
        // The chosen site's flag has a picture file of its own, so a flag changes its buffer when
        // the choice moves.
        QCOMPARE(d.FlagPicture(SiteId::USA)->Buffer(), Picture(PictureFile("usaselected.gif")));
        QCOMPARE(d.FlagPicture(SiteId::UK)->Buffer(), Picture(PictureFile("uk.gif")));
    }

    void siteSwitchInEachView_data() {
        QTest::addColumn<HitRegion>("region");
        QTest::addColumn<QString>("shownUk");
        QTest::addColumn<QString>("shownBack");
        QTest::newRow("keywords") << HitRegion::Keywords
                                  << "ukTree ukKeywords searchTerms relatedKeywords"
                                  << "usaTree usaKeywords searchTerms relatedKeywords";
        QTest::newRow("auctions") << HitRegion::Auctions << "ukAuctions ukTotal watchItems"
                                  << "usaAuctions usaTotal watchItems";
        QTest::newRow("wholesale") << HitRegion::Wholesale << "wholesaleTree wholesaleSites"
                                   << "wholesaleTree wholesaleSites";
        QTest::newRow("hot items")
            << HitRegion::HotItems << "results searchedPages stopQuery report"
            << "results searchedPages stopQuery report";
    }
    void siteSwitchInEachView() {
        QFETCH(HitRegion, region);
        QFETCH(QString, shownUk);
        QFETCH(QString, shownBack);
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(region));
        // Through the flag control itself, as the mouse reaches it.
        QTest::mouseClick(d.FlagPicture(SiteId::UK), Qt::LeftButton);
        QCOMPARE(d.CurrentSite(), SiteId::UK);
        QCOMPARE(Shown(d), Names(shownUk));
        QCOMPARE(d.FlagPicture(SiteId::USA)->Buffer(), Picture(PictureFile("usa.gif")));
        QCOMPARE(d.FlagPicture(SiteId::UK)->Buffer(), Picture(PictureFile("ukselected.gif")));
        // Back again with the right button, which has to work like the left.
        QTest::mouseClick(d.FlagPicture(SiteId::USA), Qt::RightButton);
        QCOMPARE(d.CurrentSite(), SiteId::USA);
        QCOMPARE(Shown(d), Names(shownBack));
        QCOMPARE(d.FlagPicture(SiteId::USA)->Buffer(), Picture(PictureFile("usaselected.gif")));
    }

    void siteChosenInWholesaleShowsInKeywords() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::Wholesale));
        // Wholesale shows the same controls for both sites, so the choice cannot be seen in them;
        // it has to be kept and applied when Keywords opens.
        QTest::mouseClick(d.FlagPicture(SiteId::UK), Qt::LeftButton);
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::Keywords));
        QCOMPARE(Shown(d), Names("ukTree ukKeywords searchTerms relatedKeywords"));
    }

    void clickOnSelectedFlagDoesNothing() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        const QImage usa = d.FlagPicture(SiteId::USA)->Buffer();
        const auto before = Shown(d);
        QTest::mouseClick(d.FlagPicture(SiteId::USA), Qt::LeftButton);
        // The second click goes to the dialog at the flag's position instead of to the flag
        // control, so both ways in are tried.
        QTest::mouseClick(&d, Qt::RightButton, {}, d.FlagPicture(SiteId::USA)->geometry().center());
        QVERIFY(d.UsaSelected());
        QCOMPARE(Shown(d), before);
        QCOMPARE(d.FlagPicture(SiteId::USA)->Buffer(), usa);
    }

    void handCursorOverRegionsAndPictures() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QTest::mouseMove(&d, Inside(HitRegion::MyEbay));
        QCOMPARE(d.cursor().shape(), Qt::PointingHandCursor);
        // A spot over none of the regions, to show that the hand goes away again.
        QTest::mouseMove(&d, QPoint(600, 110));
        QCOMPARE(d.cursor().shape(), Qt::ArrowCursor);
        for (QWidget* picture : std::initializer_list<QWidget*>{
                 d.BannerPicture(), d.FlagPicture(SiteId::USA), d.FlagPicture(SiteId::UK)}) {
            QCOMPARE(picture->cursor().shape(), Qt::PointingHandCursor);
        }
    }

    void painting_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        // The window starts in Keywords, so its button, met at y = 21, is amber and the one met at
        // y = 43 is white.
        QTest::newRow("current view amber") << QPoint(150, 21) << QColor(255, 204, 0);
        QTest::newRow("other view white") << QPoint(150, 43) << QColor(Qt::white);
        QTest::newRow("frame top left") << QPoint(148, 5) << QColor(Qt::black);
        QTest::newRow("frame bottom right") << QPoint(269, 88) << QColor(Qt::black);
        QTest::newRow("connector bar") << QPoint(198, 26) << QColor(Qt::black);
        QTest::newRow("connector bar end") << QPoint(217, 23) << QColor(Qt::black);
        QTest::newRow("separator") << QPoint(221, 103) << QColor(Qt::black);
        QTest::newRow("underline") << QPoint(180, 115) << QColor(Qt::black);
        // The underline's last black pixel is x = 463; its end point 464 is left unpainted, which
        // linesLeaveOutTheirEndPoints checks.
        QTest::newRow("underline last") << QPoint(463, 115) << QColor(Qt::black);
    }
    void painting() {
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        // grab renders the dialog into an image, so what other windows cover on the screen does
        // not matter.
        const QImage shot = d.grab().toImage();
        QCOMPARE(shot.pixelColor(point), colour);
    }

    void viewLabelsKeepClearOfTheirButtonsRightEdge() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        const QImage shot = d.grab().toImage();
        for (HitRegion button : {HitRegion::Keywords, HitRegion::Auctions, HitRegion::Wholesale,
                                 HitRegion::HotItems}) {
            const PixelRect r = HitRegionRect(button);
            // Inside the frame, the last five columns are as empty as the first ones.
            const QColor fill = shot.pixelColor(r.left + 2, r.top + r.Height() / 2);
            // For a right edge of 270 these are the columns 264 to 268; 269 is the frame. A label
            // that runs too far right would put a different colour into one of them.
            for (int x = r.right - 6; x <= r.right - 2; ++x) {
                for (int y = r.top + 1; y <= r.bottom - 2; ++y) {
                    QVERIFY2(shot.pixelColor(x, y) == fill,
                             qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                }
            }
        }
    }

    void linesLeaveOutTheirEndPoints() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        const QImage shot = d.grab().toImage();
        const QImage background(ResourcePicture(kBackgroundPicture));
        for (QPoint end : {QPoint(221, 115), QPoint(213, 115), QPoint(464, 115)}) {
            // A line that painted its end point would leave black here; the background picture is
            // the reference because it shows through at the same coordinates.
            QCOMPARE(shot.pixelColor(end), background.pixelColor(end));
        }
    }

    void statusLabelsPerView() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        const QRect labels(280, 555, 180, 20);
        // The strip may hold white of its own, so the count for Keywords serves as the base and
        // need not be 0. Wholesale has to give the same number, so it adds nothing; auctions and
        // hot items add white, and in different amounts, so their labels differ.
        const auto whitePixels = [&] {
            const QImage shot = d.grab(labels).toImage();
            int count = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    count += shot.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
                }
            }
            return count;
        };
        const int keywords = whitePixels();
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::Auctions));
        const int auctions = whitePixels();
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::HotItems));
        const int hotItems = whitePixels();
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::Wholesale));
        QCOMPARE(whitePixels(), keywords);
        QVERIFY(auctions > keywords);
        QVERIFY(hotItems > keywords);
        QVERIFY(hotItems != auctions);
    }

    void trayMenuEntries() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QMenu* menu = d.TrayMenu();
        QVERIFY(menu != nullptr);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 10);
        const char* texts[] = {"Bidmoor Home",
                               "",
                               "View Keywords",
                               "View Auctions",
                               "View Wholesale Items",
                               "View Hot Items Query",
                               "",
                               "Exit",
                               "",
                               "About Bidmoor..."};
        // The zeros stand at the separators and are never compared. The positions matter to other
        // cases, which trigger entries by index: 5 is the hot items view and 7 is Exit.
        const int commands[] = {32774, 0, 32771, 32772, 32773, 32802, 0, 32776, 0, 16};
        for (int i = 0; i < 10; ++i) {
            // An empty string in texts marks where a separator has to be.
            QCOMPARE(actions[i]->isSeparator(), texts[i][0] == '\0');
            QCOMPARE(actions[i]->text(), QString::fromLatin1(texts[i]));
            if (!actions[i]->isSeparator()) {
                QCOMPARE(actions[i]->data().toInt(), commands[i]);
            }
        }
        QCOMPARE(d.TrayTip(), QStringLiteral("View Bidmoor Results"));
    }

    void trayDefaultItemFollowsTheView_data() {
        QTest::addColumn<HitRegion>("region");
        QTest::addColumn<int>("item");
        // The item is the index in the tray menu, separators counted: Bidmoor Home is 0 and a
        // separator is 1, so View Keywords is 2.
        QTest::newRow("keywords") << HitRegion::Keywords << 2;
        QTest::newRow("auctions") << HitRegion::Auctions << 3;
        QTest::newRow("wholesale") << HitRegion::Wholesale << 4;
        QTest::newRow("hot items") << HitRegion::HotItems << 5;
    }
    void trayDefaultItemFollowsTheView() {
        QFETCH(HitRegion, region);
        QFETCH(int, item);
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(region));
        d.MinimiseRequested();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.DefaultItem(), item);
        // Plays a right click on the icon, which brings up the menu; after it the default entry
        // has to be bold and no other.
        w->tray.callbacks.rightButtonDown(QPoint(50, 400));
        QMenu* menu = d.TrayMenu();
        for (int i = 0; i < menu->actions().size(); ++i) {
            QCOMPARE(menu->actions()[i]->font().bold(), i == item);
        }
        // An open popup would go on taking mouse and key input from what follows.
        menu->hide();
    }

    void minimiseWithATray() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        d.MinimiseRequested();
        QVERIFY(!d.isVisible());
        QVERIFY(d.TrayIconShown());
        QCOMPARE(w->tray.added, 1);
        // A tray view command brings the window back without the report button.
        d.TrayMenu()->actions()[5]->trigger();
        QVERIFY(d.isVisible());
        QVERIFY(!d.TrayIconShown());
        QCOMPARE(w->tray.removed, 1);
        QCOMPARE(d.CurrentView(), MainView::HotItems);
        QCOMPARE(Shown(d), Names("results searchedPages stopQuery"));
        // A double click on the icon restores as well; the menu follows the view by then.
        d.MinimiseRequested();
        QCOMPARE(d.DefaultItem(), 5);
        w->tray.callbacks.leftButtonDoubleClick(QPoint(1, 1));
        QVERIFY(d.isVisible());
        QVERIFY(!d.TrayIconShown());
    }

    void minimiseWithoutATray() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        // With the icon refused, hiding the window would leave no way back to it, so it has to
        // stay visible.
        w->tray.accept = false;
        d.MinimiseRequested();
        QVERIFY(d.isVisible());
        QVERIFY(!d.TrayIconShown());
    }

    void exitFromTheTrayEndsTheRun() {
        auto w = Open();
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        d.MinimiseRequested();
        // DoModal does not return before the dialog ends, so the Exit command, entry 7, is queued
        // first and runs inside its loop.
        QTimer::singleShot(0, &d, [&] { d.TrayMenu()->actions()[7]->trigger(); });
        d.DoModal();
        QVERIFY(!d.isVisible());
        // Destroyed before the counts are read, so that a second removal in the destructor would
        // be caught: the icon comes off exactly once.
        w->dialog.reset();
        QCOMPARE(w->tray.added, 1);
        QCOMPARE(w->tray.removed, 1);
    }

    void homeAndMyEbayOpenTheBrowser() {
        test::TempDir browser;
        const std::string script = browser.File("browser.sh");
        // Written under a part name and then renamed, so a finished file is never half full. The
        // newline that printf adds is why the expected addresses end in one.
        test::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" + browser.path() +
                                    "/launch.part.$$\"\nmv \"" + browser.path() +
                                    "/launch.part.$$\" \"" + browser.path() + "/launch.$$\"\n");
        ::chmod(script.c_str(), 0755);
        // A copy, so the script is used by this window alone.
        Settings settings = settings_;
        settings.browserCommand = script;
        const auto launches = [&] {
            std::set<std::string> seen;
            for (const auto& entry : std::filesystem::directory_iterator(browser.path())) {
                const std::string name = entry.path().filename().string();
                // The unfinished files also start with launch., so they have to be left out by
                // name.
                if (name.starts_with("launch.") && !name.starts_with("launch.part")) {
                    seen.insert(test::ReadFile(entry.path().string()));
                }
            }
            return seen;
        };
        auto w = Open(&settings);
        QVERIFY(w);
        MainDialog& d = *w->dialog;
        QTest::mouseClick(&d, Qt::LeftButton, {}, Inside(HitRegion::Home));
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), std::size_t{1}, 20000);
        d.SelectSite(SiteId::UK);
        // The login page is that of the current site, so with UK chosen the second address is
        // uk.loginUrl().
        QTest::mouseClick(&d, Qt::RightButton, {}, Inside(HitRegion::MyEbay));
        // The launches are a set: size 2 is reached only when two different addresses have been
        // opened.
        QTRY_COMPARE_WITH_TIMEOUT(launches().size(), std::size_t{2}, 20000);
        const MarketplaceSite uk(SiteId::UK, settings.uk);
        QCOMPARE(launches(),
                 (std::set<std::string>{w->app.VendorBaseUrl() + "\n", uk.loginUrl() + "\n"}));
    }

    void welcomeMessageAfterTheWindow() {
        // The test has not served the event loop yet when it finds no message; the wait further
        // down serves events and lets the message through.
        auto w = Starting();
        MainDialog& d = *w->dialog;
        // Not during the construction: once the window stands.
        QVERIFY(w->messages.shown().empty());
        QVERIFY(d.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(w->messages.shown().size(), std::size_t{1}, 20000);
        const Message shown = w->messages.shown()[0];
        QCOMPARE(shown.title,
                 std::string("Welcome to Bidmoor Keyword / Auction / Hot Item Application"));
        QCOMPARE(shown.text,
                 "Please be patient while Bidmoor loads - this may take a while depending on what "
                 "speed connection you have.  Any queries then contact " +
                     settings_.vendor.supportEmail);
        QVERIFY(!settings_.vendor.supportEmail.empty());
        QVERIFY(shown.systemModal);
    }

    void startUpLoadCompletesWithSevenTasks() {
        auto w = Starting();
        MainDialog& d = *w->dialog;
        GuiMainWindowServices& services = d.Services();
        // The start-up load has begun; on loopback it may already have ended.
        QVERIFY(services.Protocol().CurrentLoad() != 0);
        // Serves events while it waits, so what the tasks post to this thread is carried out
        // meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(services.WorkersFinished(), 30000);
        QVERIFY(services.ListingsIndexOf(SiteId::USA).IsSet());
        QVERIFY(services.ListingsIndexOf(SiteId::UK).IsSet());
        QVERIFY(!services.ListingsIndexOf(SiteId::USA).categoryNames().empty());
        QCOMPARE(services.Protocol().LoadCounter(), 7);
        QVERIFY(!services.Protocol().Busy());
        // The workers may be done while their last progress steps are still queued here; settling
        // carries them out before the bar is read.
        QVERIFY(test::SettleGuiThread());
        // One step per top-level category line of either file and per task: 2 x 31 + 7.
        QCOMPARE(d.ProgressBar()->value(), 69);
    }

    void viewBindingFromAWorker() {
        auto w = Starting();
        MainDialog& d = *w->dialog;
        GuiMainWindowServices& services = d.Services();
        auto* bar = d.ProgressBar();
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 69);
        QVERIFY(!bar->isTextVisible());
        QVERIFY(bar->styleSheet().contains("rgb(140, 194, 27)"));
        // The load that began with the window still holds the wait cursor, because its end reaches
        // the cursor through this thread, which the test has not let serve events.
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The start-up load's counters report totals too: let them finish first.
        QVERIFY(QTest::qWaitFor([&] { return !services.Protocol().Busy(); }, 30000));
        QVERIFY(test::SettleGuiThread());
        const int cursors = services.View().WaitCursorDepth();

        // A load of its own, so that the listings pages of the first one no longer count.
        const LoadTicket load = services.Protocol().BeginLoad(0);
        QCOMPARE(services.View().WaitCursorDepth(), cursors + 1);
        // The worker never waits for the GUI thread: it ends while this thread serves no events.
        std::thread worker([&] {
            // As many finished tasks as a load has, so this load ends and gives back the wait
            // cursor it took.
            for (int i = 0; i < LoadProtocol::kTasksPerLoad; ++i) {
                services.LoaderFinished(load);
            }
            services.SetTotal(SiteId::USA, 1234567);
            services.SetTotal(SiteId::UK, 89);
            services.ResetSearchedPages();
            // Just past one thousand, so the text needs a separator: 1001 reads 1,001. The reset
            // before it clears what was counted earlier.
            for (int i = 0; i < 1001; ++i) {
                services.AddSearchedPage();
            }
            services.SetQueryState(true);
        });
        worker.join();
        // The worker has ended its load, but the cursor change waits in this thread's queue: the
        // depth drops by one only after the settling below.
        QCOMPARE(services.View().WaitCursorDepth(), cursors + 1);
        QVERIFY(test::SettleGuiThread());
        QVERIFY(bar->styleSheet().contains("rgb(255, 0, 0)"));
        QCOMPARE(bar->value(), services.Protocol().ProgressPosition());
        QCOMPARE(services.View().WaitCursorDepth(), cursors);
        QCOMPARE(d.TotalEdit(SiteId::USA)->text(), QStringLiteral("1,234,567"));
        QCOMPARE(d.TotalEdit(SiteId::UK)->text(), QStringLiteral("89"));
        QCOMPARE(d.SearchedPagesEdit()->text(), QStringLiteral("1,001"));
        QCOMPARE(IconImage(d.StopQueryButton()), Picture(kStopRunningPicture));
        QCOMPARE(IconImage(d.ReportButton()), Picture(kReportReadyPicture));
        services.SetQueryState(false); // on the GUI thread: at once
        QCOMPARE(IconImage(d.StopQueryButton()), Picture(kStopIdlePicture));
        QCOMPARE(IconImage(d.ReportButton()), Picture(kReportIdlePicture));

        // The window's end ends its wait cursors.
        w.reset();
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void closingWhileTasksRunStopsThem() {
        // A stalled overview page keeps the listings tasks and the counters busy; the window's end
        // stops them, cancelling the transfers, and waits for them.
        sample::SampleOptions options;
        options.faults.push_back({"", "", sample::Fault::Kind::StallBody});
        // A server of its own, so the fault does not reach the cases that use server_.
        sample::SampleServer stalled(options);
        QVERIFY(stalled.Start());
        const std::string path = work_.File("stalled.ini");
        QVERIFY(stalled.WriteSettings(path));
        Settings settings = Settings::Load(path);
        auto w = Starting(&settings);
        MainDialog& d = *w->dialog;
        // Shows that tasks are still running when the window goes, without which the rest would
        // prove nothing.
        QVERIFY(!d.Services().WorkersFinished());
        // If a task were not stopped, this call would wait on it and the test would hang. The
        // server is stopped only afterwards, so the tasks cannot have ended because it went away.
        w.reset();
        stalled.Stop();
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::MainDialogTest)
#include "main_dialog_test.moc"
