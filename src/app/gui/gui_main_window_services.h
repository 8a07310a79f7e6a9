#pragma once
// The main window services of the desktop program. Whatever a worker shows runs on the GUI
// thread while the worker waits; the state lives in a LoadProtocol as in the headless binding.

#include "app/load_protocol.h"
#include "app/main_window_services.h"
#include "app/worker_thread.h"
#include "keywords/auction_thread.h"
#include "keywords/listings_index.h"
#include "web/marketplace_site.h"
#include "web/page_fetch.h"
#include "web/settings.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QProgressBar;

namespace bidmoor {

// Style sheets of progress bar 1001.
QString ProgressStyleSheet(ProgressColour colour);

class GuiMainWindowView final : public MainWindowView {
public:
    struct Widgets {
        QProgressBar* progress = nullptr;     // 1001
        QLineEdit* searchedPages = nullptr;   // 1045
        QLineEdit* usaTotal = nullptr;        // 1049
        QLineEdit* ukTotal = nullptr;         // 1050
        QAbstractButton* stopQuery = nullptr; // 1000
        QAbstractButton* report = nullptr;    // 1003
    };

    explicit GuiMainWindowView(const Widgets& widgets);
    ~GuiMainWindowView() override;

    // Any thread: each runs on the GUI thread, the caller waiting (at once on the GUI thread).
    void ShowProgressPosition(int position) override;
    void ShowProgressColour(ProgressColour colour) override;
    void ShowTotal(SiteId site, const std::string& text) override;
    void ShowSearchedPages(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void CloseSplash() override;
    void ShowQueryButtons(bool running) override;
    void HideAndEmptyQueryReport() override;

    // GUI thread. Bound by the owner of the splash window and of the query report dialog;
    // unbound they do nothing.
    void SetCloseSplash(std::function<void()> closeSplash);
    void SetHideAndEmptyQueryReport(std::function<void()> hideAndEmpty);

    // GUI thread: the window is going. Ends the wait cursors still shown; later calls change
    // nothing.
    void Detach();
    // GUI thread: wait cursors shown by this view and not yet ended.
    int WaitCursorDepth() const { return waitCursors_; }

private:
    QPointer<QProgressBar> progress_;
    QPointer<QLineEdit> searchedPages_;
    QPointer<QLineEdit> usaTotal_;
    QPointer<QLineEdit> ukTotal_;
    QPointer<QAbstractButton> stopQuery_;
    QPointer<QAbstractButton> report_;
    std::function<void()> closeSplash_;
    std::function<void()> hideAndEmptyReport_;
    int waitCursors_ = 0;
    bool detached_ = false;
};

class GuiMainWindowServices final : public MainWindowServices {
public:
    GuiMainWindowServices(const Settings& settings, std::string vendorBaseUrl,
                          const GuiMainWindowView::Widgets& widgets);
    // Waits for the workers it holds; use Shutdown when one may still run.
    ~GuiMainWindowServices() override;
    GuiMainWindowServices(const GuiMainWindowServices&) = delete;
    GuiMainWindowServices& operator=(const GuiMainWindowServices&) = delete;

    void StepProgress() override;
    void LoaderFinished(LoadTicket load) override;
    void CountFinishedTask(LoadTicket load) override;
    void ClearBusyFlag() override;
    void SetTotal(SiteId site, long long total) override;
    void ResetSearchedPages() override;
    void AddSearchedPage() override;
    bool QueryRunning() const override;
    void SetQueryState(bool running) override;
    FetchResult MainWindowPageFetch(std::string_view url) override;
    CListingsIndex& ListingsIndex(SiteId site) override;
    const std::string& VendorBaseUrl() const override { return vendorBaseUrl_; }
    const CMarketplaceSite& Site(SiteId site) const override;

    LoadProtocol& Protocol() { return protocol_; }
    const LoadProtocol& Protocol() const { return protocol_; }
    GuiMainWindowView& View() { return view_; }
    // The rows of each site's auctions list, written by its counter.
    CAuctionsListData& AuctionsList(SiteId site) {
        return site == SiteId::USA ? usaAuctions_ : ukAuctions_;
    }
    Connection& SharedConnection() { return connection_; }

    // GUI thread. Starts the two listings page workers of `load`, UK first, then USA; once per
    // run.
    void StartListingsPages(LoadTicket load);
    // GUI thread. A started worker that uses these services; kept until they go.
    void Adopt(std::unique_ptr<WorkerThread> worker);
    bool WorkersFinished() const;
    // Releases the workers that have ended; running ones are neither waited for nor stopped.
    void ReleaseFinishedWorkers();

    // GUI thread, at the window's shutdown: detaches the view, then destroys the services, or,
    // while a worker still runs, keeps them for the rest of the process so that the worker never
    // meets freed state. The GUI thread never waits here for a worker that may be waiting for it.
    static void Shutdown(std::unique_ptr<GuiMainWindowServices> services);

private:
    Settings settings_;
    std::string vendorBaseUrl_;
    CMarketplaceSite usa_;
    CMarketplaceSite uk_;
    GuiMainWindowView view_;
    Connection connection_;
    CListingsIndex usaIndex_;
    CListingsIndex ukIndex_;
    CAuctionsListData usaAuctions_{SiteId::USA};
    CAuctionsListData ukAuctions_{SiteId::UK};
    LoadProtocol protocol_;
    bool listingsStarted_ = false;
    // Declared last: destroyed before what they use.
    std::vector<std::unique_ptr<WorkerThread>> workers_;
};

} // namespace bidmoor
