/*
 * Carries what the load tasks report to the main window's widgets. Frequent values (position,
 * totals, searched pages) are stored as the latest value and drawn by ShowLatest, while the other
 * calls are posted as closures in Post; both are tied to context_. The widget pointers and
 * detached_ belong to the GUI thread. At shutdown the view is detached first, then the tasks are
 * stopped, and the view is destroyed last.
 */
#include "app/gui/gui_main_window_services.h"

#include "app/gui/pictures.h"
#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QLineEdit>
#include <QProgressBar>

#include <algorithm>
#include <optional>
#include <utility>

namespace bidmoor {

namespace {} // namespace

QString ProgressStyleSheet(ProgressColour colour) {
    const char* bar = colour == ProgressColour::Loading ? "rgb(140, 194, 27)" : "rgb(255, 0, 0)";
    return QStringLiteral("QProgressBar { background-color: white; border: 1px solid rgb(128, "
                          "128, 128); } QProgressBar::chunk { background-color: %1; }")
        .arg(QLatin1String(bar));
}

GuiMainWindowView::GuiMainWindowView(const Widgets& widgets)
    : frame_(&context_, [this] { ShowLatest(); }), progress_(widgets.progressBar),
      searchedPages_(widgets.searchedPagesEdit), usaTotal_(widgets.usaTotalEdit),
      ukTotal_(widgets.ukTotalEdit), stopQuery_(widgets.stopQueryButton),
      report_(widgets.reportButton) {}

GuiMainWindowView::~GuiMainWindowView() {
    Detach();
}

// With context_ as the receiver, a call still queued when the view is destroyed is dropped, so
// closures may capture `this`.
void GuiMainWindowView::Post(std::function<void()> call) {
    RunOrPostToGuiThread(std::move(call), &context_);
}

void GuiMainWindowView::ShowLatestSoon() {
    if (OnGuiThread()) {
        ShowLatest();
    } else {
        frame_.Request();
    }
}

void GuiMainWindowView::ShowLatest() {
    // Take empties the slot, so a frame without a new position leaves the bar alone. The stored
    // number serves as the signal to redraw; it is shown itself only when no source is bound.
    if (const std::optional<int> position = position_.Take(); position && progress_) {
        progress_->setValue(progressSource_ ? progressSource_() : *position);
    }
    const auto show = [](LatestValue<std::string>& value, QLineEdit* edit) {
        // The text is taken even if the edit is gone, and is then simply discarded.
        if (const std::optional<std::string> text = value.Take(); text && edit != nullptr) {
            edit->setText(ToDisplay(*text));
        }
    };
    show(usaTotalText_, usaTotal_.data());
    show(ukTotalText_, ukTotal_.data());
    show(searchedPagesText_, searchedPages_.data());
}

void GuiMainWindowView::ShowProgressPosition(int position) {
    position_.Set(position);
    ShowLatestSoon();
}

void GuiMainWindowView::SetProgressSource(std::function<int()> position) {
    progressSource_ = std::move(position);
}

void GuiMainWindowView::ShowProgressColour(ProgressColour colour) {
    Post([this, colour] {
        if (progress_) {
            progress_->setStyleSheet(ProgressStyleSheet(colour));
        }
    });
}

void GuiMainWindowView::ShowTotal(SiteId site, const std::string& text) {
    (site == SiteId::USA ? usaTotalText_ : ukTotalText_).Set(text);
    ShowLatestSoon();
}

void GuiMainWindowView::ShowSearchedPages(const std::string& text) {
    searchedPagesText_.Set(text);
    ShowLatestSoon();
}

void GuiMainWindowView::BeginWaitCursor() {
    Post([this] {
        // Without this check a call still queued at Detach would set a cursor after the open ones
        // were counted down, and it could outlast the window.
        if (detached_) {
            return;
        }
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Qt stacks override cursors for the whole application, so this counts the view's own
        // share of the stack.
        ++waitCursors_;
    });
}

void GuiMainWindowView::EndWaitCursor() {
    Post([this] {
        // An end arriving after Detach finds 0 and does nothing, so it cannot pop a cursor that
        // another part of the program has set.
        if (waitCursors_ > 0) {
            QApplication::restoreOverrideCursor();
            --waitCursors_;
        }
    });
}

void GuiMainWindowView::CloseSplash() {
    Post([this] {
        if (closeSplash_) {
            closeSplash_();
        }
    });
}

void GuiMainWindowView::ShowQueryButtons(bool running) {
    Post([this, running] {
        if (stopQuery_) {
            stopQuery_->setIcon(
                QIcon(ResourcePicture(running ? kStopRunningPicture : kStopIdlePicture)));
        }
        if (report_) {
            report_->setIcon(
                QIcon(ResourcePicture(running ? kReportReadyPicture : kReportIdlePicture)));
        }
    });
}

void GuiMainWindowView::HideAndEmptyQueryReport() {
    Post([this] {
        if (hideAndEmptyReport_) {
            hideAndEmptyReport_();
        }
    });
}

void GuiMainWindowView::SetCloseSplash(std::function<void()> closeSplash) {
    // A callback bound after Detach would keep references to a window that is going.
    if (!detached_) {
        closeSplash_ = std::move(closeSplash);
    }
}

void GuiMainWindowView::SetHideAndEmptyQueryReport(std::function<void()> hideAndEmpty) {
    if (!detached_) {
        hideAndEmptyReport_ = std::move(hideAndEmpty);
    }
}

// May run twice, as it does when Shutdown is followed by the destructor: the second time the count
// is 0 and the pointers are already empty.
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
    : HeadlessServices(settings, std::move(vendorBaseUrl), &view_), view_(widgets) {
    // The lambda reads the protocol in the base class through `this`; it is called from
    // ShowLatest, on the GUI thread.
    view_.SetProgressSource([this] { return Protocol().ProgressPosition(); });
}

GuiMainWindowServices::~GuiMainWindowServices() {
    // Before the view the tasks report into.
    StopAndWaitWorkers();
}

void GuiMainWindowServices::Shutdown(std::unique_ptr<GuiMainWindowServices> services) {
    if (!services) {
        return;
    }
    // Detached first, so what the tasks still report while they stop changes nothing on screen.
    services->view_.Detach();
    services->StopAndWaitWorkers();
    services.reset();
}

} // namespace bidmoor
