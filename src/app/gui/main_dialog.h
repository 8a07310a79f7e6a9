#pragma once
// The main window: painted navigation over a background picture, four views of child controls,
// two flag pictures for the site, a tray icon, and the services that workers report into.

#include "app/banner_rotation.h"
#include "app/gui/gui_main_window_services.h"
#include "app/gui/splash_window.h"
#include "app/gui/tray_dialog.h"
#include "app/main_navigation.h"
#include "base/gui/file_dialogs.h"
#include "marketplace/marketplace_site.h"

#include <QFont>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace bidmoor {

class MainApp;
class WatchItemsDialog;
class WatchTrayNotices;
class QueryReportDialog;
class RelatedKeywordsDialog;
class SearchTermsDialog;
class AuctionsListView;
class KeywordTreeView;
class HotItemsListView;
class KeywordListView;
class PictureView;
class SitesListView;
class WholesaleTreeView;
class BannerRotation;
class Connection;
class GuiBannerServices;
class LoadController;
class MainWindowLoadViews;
class MainWindowQueries;
class QueryDialog;

class MainDialog : public TrayDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 796;
    static constexpr int kClientHeight = 596;

    // The tray menu: command identifiers and the positions of its entries.
    static constexpr int kHomeCommand = 32774;
    static constexpr int kViewKeywordsCommand = 32771;
    static constexpr int kViewAuctionsCommand = 32772;
    static constexpr int kViewWholesaleCommand = 32773;
    static constexpr int kViewHotItemsCommand = 32802;
    static constexpr int kExitCommand = 32776;
    // Below a separator at the end of the tray menu, and F1.
    static constexpr int kAboutCommand = 16;

    // The controls of the four views. Made by CreateViewControls; null until the initial load.
    struct ViewControls {
        QWidget* usaTree = nullptr;
        QWidget* ukTree = nullptr;
        QWidget* usaKeywords = nullptr;
        QWidget* ukKeywords = nullptr;
        QWidget* usaAuctions = nullptr;
        QWidget* ukAuctions = nullptr;
        QWidget* wholesaleTree = nullptr;
        QWidget* wholesaleSites = nullptr;
        QWidget* results = nullptr; // the hot items results list
    };

    // `tray` null: the system notification area.
    explicit MainDialog(MainApp& app, QWidget* parent = nullptr,
                        std::unique_ptr<TrayIconHost> tray = {});
    // The shutdown steps run here, whatever closed the window.
    ~MainDialog() override;

    // Shows the window and runs until it is closed. Not application-modal: the tool dialogs
    // stay usable beside it.
    int DoModal();

    MainApp& app() { return app_; }
    Connection& SharedConnection() { return services_->SharedConnection(); }
    GuiMainWindowServices& Services() { return *services_; }

    MainView CurrentView() const { return view_; }
    SiteId CurrentSite() const { return site_; }
    bool UsaSelected() const { return site_ == SiteId::USA; }

    // A painted view button: the view, then (Hot Item Query) the new query prompt.
    void SelectViewFromButton(MainView view);
    // A tray menu view command: shows the window, removes the tray icon, switches the view.
    void SelectViewFromTray(MainView view);
    // A click on a flag; the site already selected changes nothing.
    void SelectSite(SiteId site);

    // The link a click on the banner picture opens; empty opens nothing. The banner loader sets
    // it from its steps on the pool.
    void SetBannerLink(std::string url);
    std::string BannerLink() const;
    BannerRotation* BannerLoader() const { return bannerLoader_.get(); }

    const ViewControls& Views() const { return views_; }
    // The controls of the window's template.
    QProgressBar* ProgressBar() const { return progressBar_; }
    QPushButton* StopQueryButton() const { return stopQueryButton_; }
    QPushButton* ReportButton() const { return reportButton_; }
    QPushButton* WatchItemsButton() const { return watchItemsButton_; }
    QPushButton* SearchTermsButton() const { return searchTermsButton_; }
    QPushButton* RelatedKeywordsButton() const { return relatedKeywordsButton_; }
    QLineEdit* SearchedPagesEdit() const { return searchedPagesEdit_; }
    QLineEdit* TotalEdit(SiteId site) const {
        return site == SiteId::USA ? usaTotalEdit_ : ukTotalEdit_;
    }
    PictureView* BannerPicture() const { return banner_; }
    PictureView* FlagPicture(SiteId site) const;
    // Arial 17 bold: the font of the trees, lists, the searched pages edit and the total edits.
    const QFont& ListFont() const { return listFont_; }

    // Also the item watch's sink, for the hot items list's "Add Item Watch".
    WatchItemsDialog& WatchItems() const { return *watchItems_; }
    QueryReportDialog& QueryReport() const { return *queryReport_; }
    RelatedKeywordsDialog& RelatedKeywords() const { return *relatedKeywords_; }
    SearchTermsDialog& SearchTerms() const { return *searchTerms_; }

    // The search text.
    QLineEdit* SearchEdit() const { return searchEdit_; }

    // The views (null before the initial load).
    KeywordTreeView* Tree(SiteId site) const { return site == SiteId::USA ? usaTree_ : ukTree_; }
    KeywordListView* KeywordList(SiteId site) const {
        return site == SiteId::USA ? usaKeywords_ : ukKeywords_;
    }
    AuctionsListView* AuctionsList(SiteId site) const {
        return site == SiteId::USA ? usaAuctions_ : ukAuctions_;
    }
    WholesaleTreeView* WholesaleTree() const { return wholesaleTree_; }
    SitesListView* SitesList() const { return sitesList_; }
    // The hot items results list of the Hot Item Query view.
    HotItemsListView* ResultsList() const { return resultsList_; }
    // The splash of the latest load; null once it has ended.
    SplashSequence* CurrentSplash() const { return splash_.data(); }
    // Where the exports and the query dialog ask for a file name (tests answer it themselves).
    void SetFileDialogs(std::unique_ptr<FileDialogs> dialogs);
    // How the query dialog of a new query is run; true when it started a query. Unset: modally.
    void SetQueryDialogRunner(std::function<bool(QueryDialog& dialog)> runner);

    // The commands of the painted links (public for the tray and for tests).
    void Refresh();
    void Export();
    // `fromEnter`: the Enter key in the search box rather than the painted "Search:".
    void Search(bool fromEnter);
    // The stop button and the report button.
    void StopQuery();
    void Report();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void OnHome();
    void OnMyEbay();
    void OnExit();
    void OnAbout();
    // The "Watch Items" button.
    void OnWatchItems();
    // Asks for a new hot item query after the painted "Hot Item Query" button.
    void OnNewQuery();

private:
    void OnInitDialog();
    void StartSplash();
    void CreateToolDialogs();
    void CreateTemplateControls();
    void SetUpTray();
    void StartBannerLoader();
    void StopBannerLoader();
    void ShowMessage(const std::string& text, const std::string& title = "Bidmoor");
    // The only place that makes the view controls; the real views replace the placeholders here.
    ViewControls CreateViewControls();
    void ShowWelcome();

    void SwitchView(MainView view, bool fromViewButton);
    void ApplyControls(const ShownControls& shown);
    void LoadFlagPictures();
    void OnRegion(HitRegion region);
    void UpdateCursor(QPoint point);
    void Paint(QPainter& painter);

    MainApp& app_;
    MainView view_ = MainView::Keywords;
    SiteId site_ = SiteId::USA;
    bool reportShown_ = false; // the Hot Item Query view came from its painted button
    bool enterFlag_ = false;
    bool closed_ = false;
    // Shared with the banner loader's services.
    std::shared_ptr<bidmoor::BannerLink> bannerLink_ = std::make_shared<bidmoor::BannerLink>();
    QFont listFont_;
    QFont labelFont_;     // Times New Roman 17 bold, for the painted texts
    QFont viewLabelFont_; // the same, made to fit the view buttons

    QProgressBar* progressBar_ = nullptr;
    PictureView* banner_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    PictureView* usaFlag_ = nullptr;
    PictureView* ukFlag_ = nullptr;
    QPushButton* stopQueryButton_ = nullptr;
    QLineEdit* searchedPagesEdit_ = nullptr;
    QLineEdit* usaTotalEdit_ = nullptr;
    QLineEdit* ukTotalEdit_ = nullptr;
    QPushButton* watchItemsButton_ = nullptr;
    QPushButton* searchTermsButton_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QPushButton* relatedKeywordsButton_ = nullptr;
    ViewControls views_;
    KeywordTreeView* usaTree_ = nullptr;
    KeywordTreeView* ukTree_ = nullptr;
    KeywordListView* usaKeywords_ = nullptr;
    KeywordListView* ukKeywords_ = nullptr;
    AuctionsListView* usaAuctions_ = nullptr;
    AuctionsListView* ukAuctions_ = nullptr;
    WholesaleTreeView* wholesaleTree_ = nullptr;
    SitesListView* sitesList_ = nullptr;
    HotItemsListView* resultsList_ = nullptr;
    SplashInputBlock* inputBlock_ = nullptr;
    QPointer<SplashSequence> splash_;
    std::unique_ptr<FileDialogs> fileDialogs_;
    QMenu* trayMenu_ = nullptr;

    // The watch's changes as tray messages; outlives the watch dialog, which tells it.
    std::unique_ptr<WatchTrayNotices> watchNotices_;
    std::unique_ptr<WatchItemsDialog> watchItems_;
    std::unique_ptr<QueryReportDialog> queryReport_;
    std::unique_ptr<RelatedKeywordsDialog> relatedKeywords_;
    std::unique_ptr<SearchTermsDialog> searchTerms_;
    std::unique_ptr<GuiMainWindowServices> services_;
    std::unique_ptr<MainWindowLoadViews> loadViews_;
    std::unique_ptr<LoadController> loads_;
    std::unique_ptr<GuiBannerServices> bannerServices_;
    std::unique_ptr<BannerRotation> bannerLoader_;
    // Made once the services are; goes before them.
    std::unique_ptr<MainWindowQueries> queries_;
};

} // namespace bidmoor
