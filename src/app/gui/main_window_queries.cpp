/*
 * Connects the query commands and the query dialog to the main window's services, buttons and
 * report dialog. The object is both the window the commands act on and the host the dialog calls,
 * so a query comes in through StartQuery and goes on to the services. A report runs the other way:
 * StartReportComputation takes the result rows from the services and gives the report dialog's
 * sink as the target.
 */
#include "app/gui/main_window_queries.h"

#include "app/gui/gui_main_window_services.h"
#include "app/gui/pictures.h"
#include "hotitems/gui/query_dialog.h"
#include "hotitems/gui/query_report_dialog.h"
#include "hotitems/query_report_computation.h"

#include <QAbstractButton>

namespace bidmoor {

// The services and messages are dereferenced here and must not be null, while either button may
// be. commands_ is declared last, so the members before it are already built when it receives
// *this.
MainWindowQueries::MainWindowQueries(const Parts& parts)
    : parts_(parts), stopQuery_(parts.stopQuery), report_(parts.reportButton),
      commands_(parts.services->Protocol(), *parts.messages, *this) {}

MainWindowQueries::~MainWindowQueries() = default;

bool MainWindowQueries::RunQueryDialog() {
    QueryDialog dialog(*this, *parts_.messages, parts_.fileDialogs(), parts_.window);
    dialog.setWindowIcon(ProgramIcon());
    if (runner_) {
        return runner_(dialog);
    }
    return dialog.exec() == QDialog::Accepted;
}

std::size_t MainWindowQueries::ResultRows() const {
    return parts_.services->HotItems().RowCount();
}

void MainWindowQueries::StartReportComputation() {
    auto computation = std::make_unique<QueryReportComputation>();
    // The results are captured by reference and read when the computation calls this function, so
    // they must outlive it.
    computation->SetRows([&results = parts_.services->HotItems()] { return results.Listings(); });
    computation->SetSink(parts_.reportDialog->Sink(), parts_.reportDialog->CurrentReport());
    computation->Start();
    // Kept with the services, which outlive it at shutdown.
    parts_.services->ReleaseFinishedWorkers();
    parts_.services->Adopt(std::move(computation));
}

bool MainWindowQueries::ReportShown() const {
    return parts_.reportDialog->isVisible();
}

void MainWindowQueries::ShowReport(bool shown) {
    parts_.reportDialog->setVisible(shown);
    if (shown) {
        parts_.reportDialog->raise();
        parts_.reportDialog->activateWindow();
    }
}

void MainWindowQueries::ShowStopIdle() {
    // The QPointer turns null when the button is destroyed, so a late call does nothing.
    if (stopQuery_) {
        stopQuery_->setIcon(QIcon(ResourcePicture(kStopIdlePicture)));
    }
}

void MainWindowQueries::ShowReportIdle() {
    if (report_) {
        report_->setIcon(QIcon(ResourcePicture(kReportIdlePicture)));
    }
}

const MarketplaceSite& MainWindowQueries::Site(SiteId site) const {
    return parts_.services->Site(site);
}

std::vector<std::string> MainWindowQueries::CategoryNames(SiteId site) const {
    // Read only once built: a listings page worker may still be filling it.
    const ListingsIndex& index = parts_.services->ListingsIndexOf(site);
    if (!index.IsSet()) {
        // An index not yet built gives the caller an empty list, not an error.
        return {};
    }
    return index.categoryNames();
}

void MainWindowQueries::EmptyResults() {
    parts_.services->HotItems().Empty();
}

void MainWindowQueries::StartQuery(const HotItemQuery& query) {
    parts_.services->StartHotItemQuery(query);
}

} // namespace bidmoor
