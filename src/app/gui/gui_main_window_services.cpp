#include "app/gui/gui_main_window_services.h"

#include "app/gui/display_text.h"
#include "app/gui/pictures.h"
#include "app/main_window_fetch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QLineEdit>
#include <QProgressBar>
#include <QThread>

#include <algorithm>
#include <utility>

namespace bidmoor {

namespace {

// Our form of the synchronous window message: the call runs on the GUI thread and the caller
// waits for it.
template <typename Call> void RunOnGuiThread(Call&& call) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(app, std::forward<Call>(call), Qt::BlockingQueuedConnection);
}

// Services whose window has gone while one of their workers still ran. Reachable for the rest
// of the process, never destroyed: the process ends without waiting for such workers.
std::vector<std::unique_ptr<GuiMainWindowServices>>& KeptServices() {
    static auto* kept = new std::vector<std::unique_ptr<GuiMainWindowServices>>();
    return *kept;
}

} // namespace

QString ProgressStyleSheet(ProgressColour colour) {
    const char* bar = colour == ProgressColour::Loading ? "rgb(140, 194, 27)" : "rgb(255, 0, 0)";
    return QStringLiteral("QProgressBar { background-color: white; border: 1px solid rgb(128, "
                          "128, 128); } QProgressBar::chunk { background-color: %1; }")
        .arg(QLatin1String(bar));
}

GuiMainWindowView::GuiMainWindowView(const Widgets& widgets)
    : progress_(widgets.progress), searchedPages_(widgets.searchedPages),
      usaTotal_(widgets.usaTotal), ukTotal_(widgets.ukTotal), stopQuery_(widgets.stopQuery),
      report_(widgets.report) {}

GuiMainWindowView::~GuiMainWindowView() {
    Detach();
}

void GuiMainWindowView::ShowProgressPosition(int position) {
    RunOnGuiThread([this, position] {
        if (progress_) {
            progress_->setValue(position);
        }
    });
}

void GuiMainWindowView::ShowProgressColour(ProgressColour colour) {
    RunOnGuiThread([this, colour] {
        if (progress_) {
            progress_->setStyleSheet(ProgressStyleSheet(colour));
        }
    });
}

void GuiMainWindowView::ShowTotal(SiteId site, const std::string& text) {
    RunOnGuiThread([this, site, &text] {
        QLineEdit* edit = site == SiteId::USA ? usaTotal_.data() : ukTotal_.data();
        if (edit != nullptr) {
            edit->setText(ToDisplay(text));
        }
    });
}

void GuiMainWindowView::ShowSearchedPages(const std::string& text) {
    RunOnGuiThread([this, &text] {
        if (searchedPages_) {
            searchedPages_->setText(ToDisplay(text));
        }
    });
}

void GuiMainWindowView::BeginWaitCursor() {
    RunOnGuiThread([this] {
        if (detached_) {
            return;
        }
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++waitCursors_;
    });
}

void GuiMainWindowView::EndWaitCursor() {
    RunOnGuiThread([this] {
        if (waitCursors_ > 0) {
            QApplication::restoreOverrideCursor();
            --waitCursors_;
        }
    });
}

void GuiMainWindowView::CloseSplash() {
    RunOnGuiThread([this] {
        if (closeSplash_) {
            closeSplash_();
        }
    });
}

void GuiMainWindowView::ShowQueryButtons(bool running) {
    RunOnGuiThread([this, running] {
        if (stopQuery_) {
            stopQuery_->setIcon(
                QIcon(BitmapResource(running ? kStopRunningBitmap : kStopIdleBitmap)));
        }
        if (report_) {
            report_->setIcon(
                QIcon(BitmapResource(running ? kReportReadyBitmap : kReportIdleBitmap)));
        }
    });
}

void GuiMainWindowView::HideAndEmptyQueryReport() {
    RunOnGuiThread([this] {
        if (hideAndEmptyReport_) {
            hideAndEmptyReport_();
        }
    });
}

void GuiMainWindowView::SetCloseSplash(std::function<void()> closeSplash) {
    if (!detached_) {
        closeSplash_ = std::move(closeSplash);
    }
}

void GuiMainWindowView::SetHideAndEmptyQueryReport(std::function<void()> hideAndEmpty) {
    if (!detached_) {
        hideAndEmptyReport_ = std::move(hideAndEmpty);
    }
}

void GuiMainWindowView::Detach() {
    detached_ = true;
    for (; waitCursors_ > 0; --waitCursors_) {
        QApplication::restoreOverrideCursor();
    }
    progress_.clear();
    searchedPages_.clear();
    usaTotal_.clear();
    ukTotal_.clear();
    stopQuery_.clear();
    report_.clear();
    closeSplash_ = nullptr;
    hideAndEmptyReport_ = nullptr;
}

GuiMainWindowServices::GuiMainWindowServices(const Settings& settings, std::string vendorBaseUrl,
                                             const GuiMainWindowView::Widgets& widgets)
    : settings_(settings), vendorBaseUrl_(std::move(vendorBaseUrl)),
      usa_(SiteId::USA, settings.usa), uk_(SiteId::UK, settings.uk), view_(widgets),
      connection_(settings.network), protocol_(&view_) {}

GuiMainWindowServices::~GuiMainWindowServices() {
    // Workers still running use the members below; they go first.
    workers_.clear();
}

void GuiMainWindowServices::StepProgress() {
    protocol_.StepProgress();
}

void GuiMainWindowServices::LoaderFinished(LoadTicket load) {
    protocol_.CountFinishedTask(load);
}

void GuiMainWindowServices::CountFinishedTask(LoadTicket load) {
    protocol_.CountFinishedTask(load);
}

void GuiMainWindowServices::ClearBusyFlag() {
    protocol_.ClearBusyFlag();
}

void GuiMainWindowServices::SetTotal(SiteId site, long long total) {
    protocol_.SetTotal(site, total);
}

void GuiMainWindowServices::ResetSearchedPages() {
    protocol_.ResetSearchedPages();
}

void GuiMainWindowServices::AddSearchedPage() {
    protocol_.AddSearchedPage();
}

bool GuiMainWindowServices::QueryRunning() const {
    return protocol_.QueryRunning();
}

void GuiMainWindowServices::SetQueryState(bool running) {
    protocol_.SetQueryState(running);
}

FetchResult GuiMainWindowServices::MainWindowPageFetch(std::string_view url) {
    return MainWindowFetch(connection_, url);
}

CListingsIndex& GuiMainWindowServices::ListingsIndex(SiteId site) {
    return site == SiteId::USA ? usaIndex_ : ukIndex_;
}

const CMarketplaceSite& GuiMainWindowServices::Site(SiteId site) const {
    return site == SiteId::USA ? usa_ : uk_;
}

void GuiMainWindowServices::StartListingsPages(LoadTicket load) {
    if (listingsStarted_) {
        return; // the overview pages are fetched once per run
    }
    listingsStarted_ = true;
    for (SiteId site : {SiteId::UK, SiteId::USA}) {
        auto worker = std::make_unique<CListingsPageThread>(*this, site);
        worker->SetLoadTicket(load);
        worker->Start();
        Adopt(std::move(worker));
    }
}

void GuiMainWindowServices::Adopt(std::unique_ptr<WorkerThread> worker) {
    if (worker) {
        workers_.push_back(std::move(worker));
    }
}

bool GuiMainWindowServices::WorkersFinished() const {
    return std::all_of(workers_.begin(), workers_.end(),
                       [](const auto& worker) { return !worker->Started() || worker->Finished(); });
}

void GuiMainWindowServices::ReleaseFinishedWorkers() {
    std::erase_if(workers_,
                  [](const auto& worker) { return !worker->Started() || worker->Finished(); });
}

void GuiMainWindowServices::Shutdown(std::unique_ptr<GuiMainWindowServices> services) {
    if (!services) {
        return;
    }
    services->view_.Detach();
    services->ReleaseFinishedWorkers();
    if (!services->workers_.empty()) {
        KeptServices().push_back(std::move(services));
    }
}

} // namespace bidmoor
