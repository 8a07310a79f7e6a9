#include "app/gui/main_dialog.h"

#include "app/banner_rotation.h"
#include "app/gui/about_dialog.h"
#include "app/gui/gui_banner_services.h"
#include "app/gui/main_app.h"
#include "app/gui/main_window_load_views.h"
#include "app/gui/main_window_queries.h"
#include "app/gui/picture_view.h"
#include "app/gui/pictures.h"
#include "app/gui/splash_window.h"
#include "app/gui/watch_tray_notices.h"
#include "app/startup.h"
#include "base/browser_launch.h"
#include "base/gui/display_text.h"
#include "base/gui/requested_font.h"
#include "export/export_message.h"
#include "export/list_export.h"
#include "hotitems/gui/query_dialog.h"
#include "hotitems/gui/query_report_dialog.h"
#include "keywords/gui/auctions_list.h"
#include "keywords/gui/category_tree.h"
#include "keywords/gui/keyword_list.h"
#include "listings/gui/hot_items_list.h"
#include "listings/gui/query_report_list.h"
#include "research/gui/related_keywords_dialog.h"
#include "research/gui/search_terms_dialog.h"
#include "research/gui/search_terms_list.h"
#include "watch/gui/watch_items_dialog.h"
#include "wholesale/gui/sites_list.h"
#include "wholesale/gui/wholesale_tree.h"

#include <QAction>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace bidmoor {

namespace {

constexpr const char* kTitle = "Bidmoor - The Complete Powerseller Tool (Version 3.0)";
constexpr const char* kTrayTip = "View Bidmoor Results";

const QColor kLinkColour(69, 69, 181);
const QColor kAmber(255, 204, 0);

// Rectangles of the view controls (left, top, right, bottom).
constexpr PixelRect kLeftPane{15, 135, 410, 535};
constexpr PixelRect kRightPane{415, 135, 780, 535};
// Covers both panes and the gap of 5 pixels between them (410 to 415), for the views that consist
// of a single list.
constexpr PixelRect kWholePane{15, 135, 780, 535};

// The labels of the view buttons and where each begins.
struct ViewLabel {
    MainView view;
    int left;
    const char* text;
};
// The left values are window coordinates, not offsets into a button. The button belonging to a
// label is looked up through its view, so the order of the rows does not matter.
constexpr ViewLabel kViewLabels[] = {
    {MainView::Keywords, 156, "Todays Keywords"},
    {MainView::Auctions, 157, "Todays Auctions"},
    {MainView::Wholesale, 155, "Wholesale Items"},
    {MainView::HotItems, 156, "Hot Item Query"},
};

// The label font, a pixel smaller at a time until every label leaves as much room after it in
// its button as before it (the substituted faces run wider than the template's).
QFont ViewLabelFont(QFont font) {
    const auto fits = [](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        for (const ViewLabel& label : kViewLabels) {
            const PixelRect r = HitRegionRect(ViewButton(label.view));
            // The room is the button's width less the left margin taken twice. In a button from
            // 140 to 300 with a label at 156 the margin is 16, so the text may be 300 - 156 - 16 =
            // 128 pixels wide.
            const int room = r.right - label.left - (label.left - r.left);
            if (metrics.horizontalAdvance(QString::fromLatin1(label.text)) > room) {
                return false;
            }
        }
        return true;
    };
    // Stops at one pixel even if a label still does not fit. A font sized in points reports a
    // pixel size of -1 and comes back unchanged, so the font passed in must be sized in pixels.
    while (font.pixelSize() > 1 && !fits(font)) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

// TextOut with the default alignment: the point is the top left corner of the text.
void TextAt(QPainter& painter, int x, int y, const char* text) {
    // The rectangle only anchors the text at its corner; 1000 by 100 is meant to be larger than
    // any label, since drawText clips at the edges.
    painter.drawText(QRect(x, y, 1000, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromLatin1(text));
}

// FrameRect: a one-pixel border inside the rectangle.
void FrameRect(QPainter& painter, const PixelRect& r, const QColor& colour) {
    painter.fillRect(QRect(r.left, r.top, r.Width(), 1), colour);
    painter.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), colour);
    painter.fillRect(QRect(r.left, r.top, 1, r.Height()), colour);
    // Right and bottom lie just outside the rectangle, so for one from 15 to 410 the last column
    // drawn is 409.
    painter.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), colour);
}

QPushButton* PictureButton(QWidget* parent, QRect rect, const char* picture, const char* text) {
    auto* button = new QPushButton(parent);
    button->setGeometry(rect);
    button->setFlat(true);
    // In a QDialog, push buttons are auto-default and Enter would click one; Enter is reserved for
    // the search box in keyPressEvent.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setIconSize(QSize(48, 32));
    button->setIcon(QIcon(ResourcePicture(QString::fromLatin1(picture))));
    // The button shows only its picture, so the text serves as tooltip and as the name for screen
    // readers.
    button->setToolTip(QString::fromLatin1(text));
    button->setAccessibleName(QString::fromLatin1(text));
    return button;
}

// Makes a read-only box for a count. It shows "0" until the services' view writes a text into it.
QLineEdit* CountEdit(QWidget* parent, QRect rect, const QFont& font) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(rect);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(font);
    edit->setText(QStringLiteral("0"));
    return edit;
}

void SetShown(QWidget* widget, bool shown) {
    if (widget != nullptr) {
        widget->setVisible(shown);
    }
}

} // namespace

// The view label font is derived from labelFont_, and members are initialised in the order of
// their declaration, so labelFont_ has to be declared first. When the constructor returns, the
// window is complete and its loads have been started.
MainDialog::MainDialog(MainApp& app, QWidget* parent, std::unique_ptr<TrayIconHost> tray)
    : TrayDialog(parent, std::move(tray)), app_(app), listFont_(RequestedFont("Arial", 17, true)),
      labelFont_(RequestedFont("Times New Roman", 17, true)),
      viewLabelFont_(ViewLabelFont(labelFont_)) {
    OnInitDialog();
}

MainDialog::~MainDialog() {
    if (resultsList_ != nullptr) {
        resultsList_->SetItemWatch(nullptr);
    }
    if (services_) {
        services_->View().SetHideAndEmptyQueryReport(nullptr);
    }
    // Every task ends first, while all it uses is still here: stopped, its transfers cancelled,
    // it ends within a moment. All are told before any is waited for.
    if (bannerLoader_) {
        bannerLoader_->Stop();
    }
    if (services_) {
        services_->View().Detach();
        services_->StopAndWaitWorkers();
    }
    StopBannerLoader();
    queries_.reset();
    // Before the watch that its lists hand items to.
    relatedKeywords_.reset();
    watchItems_.reset();
    queryReport_.reset();
    searchTerms_.reset();
    HideTrayIcon();
    RemoveShutdownFiles();
    // The auctions lists stop observing their rows, which go with the services.
    for (AuctionsListView* list : {usaAuctions_, ukAuctions_}) {
        if (list != nullptr) {
            list->Attach(nullptr);
        }
    }
    if (resultsList_ != nullptr) {
        resultsList_->Attach(nullptr);
    }
    loads_.reset();
    loadViews_.reset();
    GuiMainWindowServices::Shutdown(std::move(services_));
}

void MainDialog::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setMouseTracking(true);

    connect(this, &QDialog::finished, this, [this] { closed_ = true; });
    fileDialogs_ = std::make_unique<QtFileDialogs>();
    inputBlock_ = new SplashInputBlock(this);
    inputBlock_->SetMainWindow(this);
    StartSplash();
    CreateToolDialogs();
    // Controls, pictures, icons, the USA site, no query, no report, the background.
    CreateTemplateControls();
    setWindowIcon(ProgramIcon());
    LoadFlagPictures();
    SetBackgroundPicture(QImage(ResourcePicture(kBackgroundPicture)), PictureMode::Tile);
    SetUpTray();
    StartBannerLoader();
    // The services hold the shared connection and the two listings indexes with their ready
    // events; their load protocol starts busy, which blocks a refresh until the load completes.
    GuiMainWindowView::Widgets widgets;
    widgets.progressBar = progressBar_;
    widgets.searchedPagesEdit = searchedPagesEdit_;
    widgets.usaTotalEdit = usaTotalEdit_;
    widgets.ukTotalEdit = ukTotalEdit_;
    widgets.stopQueryButton = stopQueryButton_;
    widgets.reportButton = reportButton_;
    services_ =
        std::make_unique<GuiMainWindowServices>(app_.settings(), app_.VendorBaseUrl(), widgets);
    services_->View().SetCloseSplash([this] {
        if (splash_) {
            splash_->CloseSplash();
        }
    });
    services_->Queries().SetMessages(&app_.messages());
    relatedKeywords_->TitlesList().SetPageConnection(&services_->SharedConnection(),
                                                     MainWindowFetchOptions());
    // Whenever the query state is set, the report of the query before goes.
    services_->View().SetHideAndEmptyQueryReport([this] {
        queryReport_->hide();
        queryReport_->Empty();
    });
    queries_ = std::make_unique<MainWindowQueries>(MainWindowQueries::Parts{
        this, services_.get(), queryReport_.get(), stopQueryButton_, reportButton_,
        &app_.messages(), [this]() -> FileDialogs& { return *fileDialogs_; }});
    connect(stopQueryButton_, &QPushButton::clicked, this, &MainDialog::StopQuery);
    connect(reportButton_, &QPushButton::clicked, this, &MainDialog::Report);
    // The views, then the load.
    views_ = CreateViewControls();
    loadViews_ = std::make_unique<MainWindowLoadViews>(
        MainWindowLoadViews::Views{usaTree_, ukTree_, usaKeywords_, ukKeywords_, usaAuctions_,
                                   ukAuctions_, wholesaleTree_, sitesList_});
    loads_ = std::make_unique<LoadController>(*services_, *loadViews_);
    loads_->StartInitialLoad();
    SwitchView(MainView::Keywords, false);
    // The welcome message once the window stands behind it.
    QTimer::singleShot(0, this, &MainDialog::ShowWelcome);
}

// Used at start-up and again by each refresh. The input block is pointed at the new splash before
// it starts, so it does not go on following the previous one.
void MainDialog::StartSplash() {
    auto* splash = new SplashSequence(this);
    splash->SetAutoDelete(true);
    splash->SetPictureResource(kSplashPicture);
    splash_ = splash;
    inputBlock_->SetCurrentSplash(splash);
    splash->Start();
}

void MainDialog::CreateToolDialogs() {
    watchItems_ =
        std::make_unique<WatchItemsDialog>(app_.settings(), app_.messages(), app_.GetWatchTiming());
    watchItems_->setWindowIcon(ProgramIcon());
    watchNotices_ = std::make_unique<WatchTrayNotices>(*this);
    watchItems_->SetChangeSink(watchNotices_.get());
    queryReport_ = std::make_unique<QueryReportDialog>(app_.messages(), *fileDialogs_);
    queryReport_->setWindowIcon(ProgramIcon());
    queryReport_->SetExportPicture(QIcon(ResourcePicture(kExportReportPicture)));
    QueryReportListView& report = queryReport_->List();
    report.SetSettings(&app_.settings());
    report.SetCurrentSite([this]() -> const MarketplaceSite& { return services_->Site(site_); });
    // Deleting a word is refused while the watch updates its items.
    report.SetItemWatch(watchItems_.get());
    relatedKeywords_ =
        std::make_unique<RelatedKeywordsDialog>(app_.settings(), app_.messages(), *fileDialogs_);
    relatedKeywords_->setWindowIcon(ProgramIcon());
    relatedKeywords_->SetPictures(QIcon(ResourcePicture(QString::fromLatin1(kStartPicture))),
                                  QIcon(ResourcePicture(QString::fromLatin1(kStopPicture))),
                                  QIcon(ResourcePicture(QString::fromLatin1(kExportPicture))));
    relatedKeywords_->SetCurrentSite(
        [this]() -> const MarketplaceSite& { return services_->Site(site_); });
    // The titles list's menu works as the results list's: the main window's connection (given
    // once the services are made), the command tasks kept by the services, "Add Item Watch" to
    // the watch dialog.
    HotItemsListView& titles = relatedKeywords_->TitlesList();
    titles.SetWorkerKeeper([this](std::unique_ptr<Task> task) {
        services_->ReleaseFinishedWorkers();
        services_->Adopt(std::move(task));
    });
    titles.SetItemWatch(watchItems_.get());
    relatedKeywords_->ReportList().SetItemWatch(watchItems_.get());
    searchTerms_ = std::make_unique<SearchTermsDialog>(app_.settings(), app_.messages());
    searchTerms_->setWindowIcon(ProgramIcon());
    searchTerms_->SetButtonPictures(QIcon(ResourcePicture(QString::fromLatin1(kStartPicture))),
                                    QIcon(ResourcePicture(QString::fromLatin1(kStopPicture))));
    searchTerms_->List().SetCurrentSite(
        [this]() -> const MarketplaceSite& { return services_->Site(site_); });
}

// Gives the loader its services, account, network settings and timing, and starts it last, so that
// the thread finds everything in place. The loader works with a plain pointer to bannerServices_,
// so the two must live equally long. bannerLink_ is shared with this window: the loader's services
// write it and a click on the banner reads it.
void MainDialog::StartBannerLoader() {
    bannerServices_ =
        std::make_unique<GuiBannerServices>(app_.VendorBaseUrl(), bannerLink_, banner_);
    bannerLoader_ = std::make_unique<BannerRotation>(app_.GetBannerTiming());
    bannerLoader_->SetServices(bannerServices_.get());
    const VendorSettings& vendor = app_.settings().vendor;
    bannerLoader_->SetFtpAccount({vendor.ftpHost, vendor.ftpUser, vendor.ftpPassword});
    bannerLoader_->SetNetwork(app_.settings().network);
    bannerLoader_->Start();
}

void MainDialog::StopBannerLoader() {
    // It runs for the whole run: stopped, its wait or transfer ends at once.
    if (bannerLoader_) {
        bannerLoader_->StopAndWait();
    }
    bannerLoader_.reset();
    bannerServices_.reset();
}

void MainDialog::SetBannerLink(std::string url) {
    bannerLink_->Set(std::move(url));
}

std::string MainDialog::BannerLink() const {
    return bannerLink_->Get();
}

// Creates the fixed controls at positions given in dialog units. Some share one place: the stop
// and watch buttons have the same rectangle, and so have the two totals, so ApplyControls has to
// keep them from showing together.
void MainDialog::CreateTemplateControls() {
    progressBar_ = new QProgressBar(this);
    progressBar_->setGeometry(DialogUnitsRect(154, 75, 159, 7));
    progressBar_->setRange(LoadProtocol::kProgressMinimum, LoadProtocol::kProgressMaximum);
    progressBar_->setValue(LoadProtocol::kProgressMinimum);
    progressBar_->setTextVisible(false);
    progressBar_->setStyleSheet(ProgressStyleSheet(ProgressColour::Loading));

    banner_ = new PictureView(this);
    // Only a starting place; ShowBannerPicture moves and resizes the control for each picture.
    banner_->setGeometry(DialogUnitsRect(502, 7, 20, 20));
    banner_->setCursor(Qt::PointingHandCursor);

    searchEdit_ = new QLineEdit(this);
    searchEdit_->setGeometry(DialogUnitsRect(314, 62, 78, 12));

    usaFlag_ = new PictureView(this);
    usaFlag_->setGeometry(DialogUnitsRect(10, 339, 26, 12));
    usaFlag_->setCursor(Qt::PointingHandCursor);
    ukFlag_ = new PictureView(this);
    ukFlag_->setGeometry(DialogUnitsRect(52, 339, 28, 12));
    ukFlag_->setCursor(Qt::PointingHandCursor);

    stopQueryButton_ =
        PictureButton(this, DialogUnitsRect(315, 336, 32, 23), kStopIdlePicture, "Stop Query");
    // Overlaps the totals' rectangle (232 to 277 against 242 to 307), so it too must not show
    // along with them.
    searchedPagesEdit_ = CountEdit(this, DialogUnitsRect(232, 338, 45, 17), listFont_);
    usaTotalEdit_ = CountEdit(this, DialogUnitsRect(242, 338, 65, 17), listFont_);
    ukTotalEdit_ = CountEdit(this, DialogUnitsRect(242, 338, 65, 17), listFont_);
    watchItemsButton_ =
        PictureButton(this, DialogUnitsRect(315, 336, 32, 23), kWatchPicture, "Watch Items");
    connect(watchItemsButton_, &QPushButton::clicked, this, &MainDialog::OnWatchItems);
    searchTermsButton_ =
        PictureButton(this, DialogUnitsRect(266, 336, 32, 23), kSearchTermsPicture, "Search Terms");
    // The dialog is looked up at the click and was already made by CreateToolDialogs.
    connect(searchTermsButton_, &QPushButton::clicked, this, [this] { searchTerms_->Toggle(); });
    reportButton_ =
        PictureButton(this, DialogUnitsRect(347, 336, 32, 23), kReportIdlePicture, "Report");
    relatedKeywordsButton_ = PictureButton(this, DialogUnitsRect(231, 336, 32, 23),
                                           kRelatedWordsPicture, "Related Keywords");
    connect(relatedKeywordsButton_, &QPushButton::clicked, this,
            [this] { relatedKeywords_->Toggle(); });
}

// Builds the tray menu with two helpers: one connects an entry to a slot, the other to a view.
// Each action also carries its command number as data, but a click goes straight to the connected
// function and does not look at the number.
void MainDialog::SetUpTray() {
    SetTrayIcon(ProgramIcon());
    SetTrayTip(QString::fromLatin1(kTrayTip));
    trayMenu_ = new QMenu(this);
    const auto add = [this](const char* text, int command, void (MainDialog::*slot)()) {
        QAction* action = trayMenu_->addAction(QString::fromLatin1(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, slot);
    };
    add("Bidmoor Home", kHomeCommand, &MainDialog::OnHome);
    trayMenu_->addSeparator();
    const auto view = [this](const char* text, int command, MainView target) {
        QAction* action = trayMenu_->addAction(QString::fromLatin1(text));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, target] { SelectViewFromTray(target); });
    };
    view("View Keywords", kViewKeywordsCommand, MainView::Keywords);
    view("View Auctions", kViewAuctionsCommand, MainView::Auctions);
    view("View Wholesale Items", kViewWholesaleCommand, MainView::Wholesale);
    view("View Hot Items Query", kViewHotItemsCommand, MainView::HotItems);
    trayMenu_->addSeparator();
    add("Exit", kExitCommand, &MainDialog::OnExit);
    // The window menu is the window manager's on Linux: the About command goes here (and F1).
    trayMenu_->addSeparator();
    add("About Bidmoor...", kAboutCommand, &MainDialog::OnAbout);
    SetTrayMenu(trayMenu_);
    // Comes after the menu is set and depends on the view; showEvent and hideEvent choose it again
    // later.
    SetDefaultItem(TrayDefaultItem(view_));
}

MainDialog::ViewControls MainDialog::CreateViewControls() {
    const Settings& settings = app_.settings();
    Messages& messages = app_.messages();
    const auto place = [this](QWidget* widget, const PixelRect& rect, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(rect.ToQRect());
        widget->setFont(listFont_);
        widget->hide();
        return widget;
    };
    const auto tree = [&](SiteId site, const char* name) {
        auto* view = new KeywordTreeView(this);
        view->SetSite(site == SiteId::USA ? 0 : 1);
        view->SetSettings(&settings);
        view->SetMessages(&messages);
        place(view, kLeftPane, name);
        return view;
    };
    const auto keywords = [&](const char* name) {
        auto* view = new KeywordListView(this);
        view->SetSettings(&settings);
        view->SetMessages(&messages);
        place(view, kRightPane, name);
        return view;
    };
    const auto auctions = [&](SiteId site, const char* name) {
        auto* view = new AuctionsListView(site, this);
        view->SetSettings(&settings);
        view->SetMessages(&messages);
        view->Attach(&services_->AuctionsList(site));
        place(view, kWholePane, name);
        return view;
    };
    usaTree_ = tree(SiteId::USA, "usaTree");
    ukTree_ = tree(SiteId::UK, "ukTree");
    usaKeywords_ = keywords("usaKeywords");
    ukKeywords_ = keywords("ukKeywords");
    usaTree_->SetAttachmentSink(usaKeywords_);
    ukTree_->SetAttachmentSink(ukKeywords_);
    usaAuctions_ = auctions(SiteId::USA, "usaAuctions");
    ukAuctions_ = auctions(SiteId::UK, "ukAuctions");
    wholesaleTree_ = new WholesaleTreeView(this);
    place(wholesaleTree_, kLeftPane, "wholesaleTree");
    sitesList_ = new SitesListView(this);
    sitesList_->SetSettings(&settings);
    sitesList_->SetMessages(&messages);
    place(sitesList_, kRightPane, "wholesaleSites");
    wholesaleTree_->SetAttachmentSink(sitesList_);

    ViewControls views;
    views.usaTree = usaTree_;
    views.ukTree = ukTree_;
    views.usaKeywords = usaKeywords_;
    views.ukKeywords = ukKeywords_;
    views.usaAuctions = usaAuctions_;
    views.ukAuctions = ukAuctions_;
    views.wholesaleTree = wholesaleTree_;
    views.wholesaleSites = sitesList_;
    resultsList_ = new HotItemsListView(this);
    resultsList_->SetSettings(&settings);
    resultsList_->SetMessages(&messages);
    resultsList_->SetPageConnection(&services_->SharedConnection(), MainWindowFetchOptions());
    // The command tasks go with the services, which stop them at shutdown.
    resultsList_->SetWorkerKeeper([this](std::unique_ptr<Task> task) {
        services_->ReleaseFinishedWorkers();
        services_->Adopt(std::move(task));
    });
    resultsList_->SetItemWatch(watchItems_.get());
    resultsList_->Attach(&services_->HotItems());
    place(resultsList_, kWholePane, "results");
    views.results = resultsList_;
    return views;
}

void MainDialog::ShowMessage(const std::string& text, const std::string& title) {
    Message message;
    message.text = text;
    message.title = title;
    app_.messages().Show(message);
}

void MainDialog::Refresh() {
    // The new splash before the load begins: the load's completion closes it.
    if (!loads_->Refresh([this] { StartSplash(); })) {
        ShowMessage("System Is Already Refreshing Display");
    }
}

// Exports the list of the current view for the selected site. The word chosen here goes into the
// dialog's title, for example "Export Todays Auctions List". The wholesale view has nothing to
// export and returns before a path is asked for.
void MainDialog::Export() {
    const char* word = nullptr;
    switch (view_) {
    case MainView::Keywords:
        word = "Keywords";
        break;
    case MainView::Auctions:
        word = "Auctions";
        break;
    case MainView::HotItems:
        word = "Hot Items Query Results";
        break;
    case MainView::Wholesale:
        ShowMessage("Nothing to export");
        return;
    }
    const QString title = QStringLiteral("Export Todays %1 List").arg(QLatin1String(word));
    const auto chosen = fileDialogs_->SaveFileName(this, ExportSaveRequest(title));
    if (!chosen) {
        return;
    }
    const std::string path = chosen->toStdString();
    // Only three views get this far, so the last branch stands for the hot items results alone.
    const ExportResult result = view_ == MainView::Keywords ? Tree(site_)->ExportTopKeywords(path)
                                : view_ == MainView::Auctions
                                    ? AuctionsList(site_)->ExportAuctions(path)
                                    : resultsList_->ExportHotItems(path);
    // Shown after every attempt, with a text made from the result.
    app_.messages().Show(ExportOutcomeMessage(result));
}

// Looks for the word in the list of the current view. Where the search was started matters only in
// the wholesale view: the painted link searches the sites list, while Enter answers that there is
// nothing to search.
void MainDialog::Search(bool fromEnter) {
    const std::string word = FromDisplay(searchEdit_->text());
    if (word.empty()) {
        ShowMessage("Please Input A Search Word !");
        return;
    }
    switch (view_) {
    case MainView::Keywords:
        KeywordList(site_)->FindNext(word);
        break;
    case MainView::Auctions:
        AuctionsList(site_)->FindNext(word);
        break;
    case MainView::Wholesale:
        if (fromEnter) {
            ShowMessage("Nothing to search");
        } else {
            sitesList_->FindNext(word);
        }
        break;
    case MainView::HotItems:
        resultsList_->Search(word);
        break;
    }
}

void MainDialog::ShowWelcome() {
    // Not once the window has been closed (it may be before its run has ended).
    if (closed_) {
        return;
    }
    app_.messages().Show(WelcomeMessage(app_.settings().vendor.supportEmail));
}

int MainDialog::DoModal() {
    // The window may have been closed before its run, for instance by the hook that MainApp calls
    // first; finished has then already been emitted and would never end the loop.
    if (closed_) {
        return result();
    }
    // QDialog::exec would make the window application-modal and block the tool dialogs.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    // The splash was made before the window was shown; it stays in front of it.
    if (splash_ && splash_->Window() != nullptr) {
        splash_->Window()->raise();
    }
    // Checked again because showing the window can lead to its closing, and a quit that arrives
    // before exec has no effect on the loop.
    if (!closed_) {
        loop.exec(QEventLoop::DialogExec);
    }
    return result();
}

void MainDialog::SetFileDialogs(std::unique_ptr<FileDialogs> dialogs) {
    fileDialogs_ = std::move(dialogs);
    queryReport_->SetFileDialogs(*fileDialogs_);
}

void MainDialog::SetQueryDialogRunner(std::function<bool(QueryDialog& dialog)> runner) {
    queries_->SetDialogRunner(std::move(runner));
}

void MainDialog::OnNewQuery() {
    queries_->Commands().NewQuery();
}

void MainDialog::StopQuery() {
    queries_->Commands().StopQuery();
}

void MainDialog::Report() {
    queries_->Commands().Report();
}

PictureView* MainDialog::FlagPicture(SiteId site) const {
    return site == SiteId::USA ? usaFlag_ : ukFlag_;
}

// Handles a press on a painted view button. The Hot Item button also opens a new query each time,
// even if that view is already showing, after the view has been switched.
void MainDialog::SelectViewFromButton(MainView view) {
    SwitchView(view, true);
    update();
    if (view == MainView::HotItems) {
        OnNewQuery();
    }
}

// Brings the window back from the tray before switching. Unlike the painted button, the Hot Items
// entry starts no query and passes false, so reportShown_ is cleared.
void MainDialog::SelectViewFromTray(MainView view) {
    showNormal();
    raise();
    activateWindow();
    HideTrayIcon();
    SwitchView(view, false);
    repaint();
}

// Makes the view current and shows its controls. It asks for a repaint of the four view buttons
// only, since the amber one moves; captions that Paint draws for a single view, such as "Total
// Items :", rely on the callers' update or repaint of the whole window.
void MainDialog::SwitchView(MainView view, bool fromViewButton) {
    view_ = view;
    // True only when the hot items view is entered through its painted button; entering any view
    // another way clears it.
    reportShown_ = view == MainView::HotItems && fromViewButton;
    for (MainView v :
         {MainView::Keywords, MainView::Auctions, MainView::Wholesale, MainView::HotItems}) {
        update(HitRegionRect(ViewButton(v)).ToQRect());
    }
    ApplyControls(ControlsForView(view_, site_, reportShown_));
}

// Puts the answer of ControlsForView on the widgets one by one. A new control needs a line here,
// or it keeps the visibility it was created with.
void MainDialog::ApplyControls(const ShownControls& shown) {
    SetShown(views_.usaTree, shown.usaTree);
    SetShown(views_.ukTree, shown.ukTree);
    SetShown(views_.usaKeywords, shown.usaKeywords);
    SetShown(views_.ukKeywords, shown.ukKeywords);
    SetShown(views_.usaAuctions, shown.usaAuctions);
    SetShown(views_.ukAuctions, shown.ukAuctions);
    SetShown(usaTotalEdit_, shown.usaTotal);
    SetShown(ukTotalEdit_, shown.ukTotal);
    SetShown(views_.wholesaleTree, shown.wholesaleTree);
    SetShown(views_.wholesaleSites, shown.wholesaleSites);
    SetShown(views_.results, shown.results);
    SetShown(searchedPagesEdit_, shown.searchedPages);
    SetShown(stopQueryButton_, shown.stopQuery);
    SetShown(reportButton_, shown.report);
    SetShown(watchItemsButton_, shown.watchItems);
    SetShown(searchTermsButton_, shown.searchTerms);
    SetShown(relatedKeywordsButton_, shown.relatedWords);
}

void MainDialog::SelectSite(SiteId site) {
    // Selecting the same site again would only reload the flags and start their pictures over.
    if (site == site_) {
        return;
    }
    site_ = site;
    watchItems_->SelectSite(site);
    LoadFlagPictures();
    // Only these two views depend on the site.
    if (view_ == MainView::Keywords || view_ == MainView::Auctions) {
        // False matches reportShown_, which SwitchView sets only for the hot items view.
        ApplyControls(ControlsForView(view_, site_, false));
    }
}

// Shows the selected site's flag in its "selected" picture and the other in its plain one: for the
// UK these are "usa.gif" and "ukselected.gif". Both are stopped first, so no old animation runs on
// while the files are replaced.
void MainDialog::LoadFlagPictures() {
    usaFlag_->Stop();
    ukFlag_->Stop();
    const bool usa = site_ == SiteId::USA;
    usaFlag_->Load(PictureFile(usa ? "usaselected.gif" : "usa.gif"));
    ukFlag_->Load(PictureFile(usa ? "uk.gif" : "ukselected.gif"));
    usaFlag_->Draw();
    ukFlag_->Draw();
}

void MainDialog::OnHome() {
    OpenInBrowser(app_.VendorBaseUrl(), app_.settings(), app_.messages());
}

void MainDialog::OnMyEbay() {
    OpenInBrowser(services_->Site(site_).loginUrl(), app_.settings(), app_.messages());
}

void MainDialog::OnAbout() {
    AboutDialog about(app_.settings().vendor.supportEmail, this);
    about.exec();
}

void MainDialog::OnWatchItems() {
    watchItems_->Toggle();
}

void MainDialog::OnExit() {
    // Posted, as the quit message is: the modal run ends once the menu has closed.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void MainDialog::OnRegion(HitRegion region) {
    // Holds a value only once IsViewButton has returned true, and is read only then.
    MainView view;
    if (IsViewButton(region, view)) {
        SelectViewFromButton(view);
        return;
    }
    switch (region) {
    case HitRegion::Home:
        OnHome();
        break;
    case HitRegion::Refresh:
        Refresh();
        break;
    case HitRegion::Export:
        Export();
        break;
    case HitRegion::MyEbay:
        OnMyEbay();
        break;
    case HitRegion::Search:
        Search(false);
        break;
    default:
        break;
    }
}

void MainDialog::mousePressEvent(QMouseEvent* event) {
    // The left and right buttons act alike; others go only to the base class.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const QPoint point = event->position().toPoint();
        if (banner_->geometry().contains(point)) {
            const std::string link = bannerLink_->Get();
            // Without a link a press on the banner opens nothing.
            if (!link.empty()) {
                OpenInBrowser(link, app_.settings(), app_.messages());
            }
        } else if (usaFlag_->geometry().contains(point) && site_ == SiteId::UK) {
            SelectSite(SiteId::USA);
        } else if (ukFlag_->geometry().contains(point) && site_ == SiteId::USA) {
            SelectSite(SiteId::UK);
        }
        // Tested independently of the banner and the flags above, so a region lying under one of
        // them would act as well.
        HitRegion region;
        if (HitRegionAt(point.x(), point.y(), region)) {
            OnRegion(region);
            setCursor(Qt::PointingHandCursor);
        }
        update();
    }
    TrayDialog::mousePressEvent(event);
}

void MainDialog::mouseReleaseEvent(QMouseEvent* event) {
    UpdateCursor(event->position().toPoint());
    TrayDialog::mouseReleaseEvent(event);
}

void MainDialog::mouseMoveEvent(QMouseEvent* event) {
    UpdateCursor(event->position().toPoint());
    TrayDialog::mouseMoveEvent(event);
}

// Uses the same hit test as mousePressEvent, so the hand appears just where a painted region
// reacts. The banner and the flags are widgets with a hand cursor of their own.
void MainDialog::UpdateCursor(QPoint point) {
    HitRegion region;
    if (HitRegionAt(point.x(), point.y(), region)) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void MainDialog::showEvent(QShowEvent* event) {
    // SwitchView leaves the tray menu alone, so the default entry is brought in line with the
    // current view here and when the window hides.
    SetDefaultItem(TrayDefaultItem(view_));
    TrayDialog::showEvent(event);
}

void MainDialog::hideEvent(QHideEvent* event) {
    SetDefaultItem(TrayDefaultItem(view_));
    TrayDialog::hideEvent(event);
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        event->accept();
        OnAbout();
        return;
    }
    // The line edit passes Return on to its parent, so a press in the search box arrives here. It
    // is accepted without calling the base class, because QDialog would otherwise look for a
    // default button to click.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter never acts as a default button here.
        enterFlag_ = true;
        // Enter searches only from the search box; elsewhere it is swallowed.
        if (searchEdit_->hasFocus()) {
            Search(true);
        }
        event->accept();
        return;
    }
    TrayDialog::keyPressEvent(event);
}

void MainDialog::paintEvent(QPaintEvent* event) {
    // The base class goes first, so that the texts and buttons land on top of whatever it paints.
    TrayDialog::paintEvent(event);
    QPainter painter(this);
    if (isMinimized()) {
        const QRect icon(QPoint(0, 0), QSize(32, 32));
        // Centres the icon: the centre of a 32 by 32 rectangle at the origin is (15, 15), and
        // subtracting it from the window's centre gives the icon's top left corner.
        windowIcon().paint(&painter, QRect(rect().center() - icon.center(), icon.size()));
        return;
    }
    Paint(painter);
}

// Draws the texts, links and view buttons over the background. The order counts: the buttons are
// filled first, then the current one turns amber, then the labels are written, and the frames come
// last so that no fill covers them.
void MainDialog::Paint(QPainter& painter) {
    painter.setFont(labelFont_);
    painter.setBackgroundMode(Qt::TransparentMode);

    painter.setPen(Qt::white);
    TextAt(painter, 22, 576, "U.S.A");
    TextAt(painter, 93, 576, "UK");

    painter.setPen(kLinkColour);
    TextAt(painter, 180, 100, "home");
    TextAt(painter, 230, 100, "refresh");
    TextAt(painter, 292, 100, "eXport");
    TextAt(painter, 351, 100, "my eBay");
    TextAt(painter, 422, 100, "Search:");

    // Lines leave out their end points.
    for (int x : {221, 283, 342, 413}) {
        // Covers the rows 103 to 114, 12 in all, and so ends just above the underlines at 115.
        painter.fillRect(QRect(x, 103, 1, 115 - 103), Qt::black);
    }
    for (HitRegion link : {HitRegion::Home, HitRegion::Refresh, HitRegion::Export,
                           HitRegion::MyEbay, HitRegion::Search}) {
        const PixelRect r = HitRegionRect(link);
        // The underline is as wide as the link's hit region, not as its text, and so shows how far
        // a press counts.
        painter.fillRect(QRect(r.left, 115, r.Width(), 1), Qt::black);
    }

    for (MainView v :
         {MainView::Keywords, MainView::Auctions, MainView::Wholesale, MainView::HotItems}) {
        painter.fillRect(HitRegionRect(ViewButton(v)).ToQRect(), Qt::white);
    }
    painter.fillRect(HitRegionRect(ViewButton(view_)).ToQRect(), kAmber);
    painter.setPen(Qt::black);
    painter.setFont(viewLabelFont_);
    for (const ViewLabel& label : kViewLabels) {
        const PixelRect r = HitRegionRect(ViewButton(label.view));
        // Starts at the label's own left value but is centred vertically in the button, so a font
        // reduced by ViewLabelFont still sits in the middle.
        painter.drawText(QRect(label.left, r.top, r.right - label.left, r.Height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromLatin1(label.text));
    }
    // The captions below use the normal label font again, not the reduced one.
    painter.setFont(labelFont_);

    painter.setPen(Qt::white);
    // These captions stand beside the count boxes, which are widgets that ApplyControls shows or
    // hides.
    if (view_ == MainView::Auctions) {
        TextAt(painter, 280, 555, "Total Items :");
    } else if (view_ == MainView::HotItems) {
        TextAt(painter, 280, 555, "Searched :");
        TextAt(painter, 420, 555, "Pages");
    }

    for (MainView v :
         {MainView::Keywords, MainView::Auctions, MainView::Wholesale, MainView::HotItems}) {
        FrameRect(painter, HitRegionRect(ViewButton(v)), Qt::black);
    }
    for (int y : {23, 45, 67}) {
        // Three bars 20 pixels wide and 4 high, 22 apart; the first covers the rows 23 to 26.
        painter.fillRect(QRect(198, y, 218 - 198, 4), Qt::black);
    }
}

} // namespace bidmoor
