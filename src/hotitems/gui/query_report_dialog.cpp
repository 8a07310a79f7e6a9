/*
 * Builds a fixed-size, non-modal window that lists word statistics with their total, and fills it
 * with rows that a computation delivers from its own thread. The rows pass through a shared sink,
 * which moves them to the GUI thread and hands them on if the dialog still exists. They are taken
 * only while the report number they carry is the current one, and emptying the dialog changes that
 * number. The export button asks for a file name and has the list write itself there.
 */
#include "hotitems/gui/query_report_dialog.h"

#include "base/dialog_units.h"
#include "base/gui/file_dialogs.h"
#include "base/gui/gui_thread.h"
#include "base/gui/requested_font.h"
#include "base/messages.h"
#include "export/export_message.h"
#include "listings/gui/query_report_list.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace bidmoor {

namespace {

constexpr int kWidthUnits = 236;
constexpr int kHeightUnits = 157;

QRect Units(int x, int y, int w, int h) {
    return DialogUnitsRect(kTimesNewRoman14Units, x, y, w, h);
}

// Hands the computation's rows to the dialog on the GUI thread, posted while the computation goes
// on (at once when called there); once the dialog has gone they go nowhere.
class DialogSink final : public QueryReportSink, public std::enable_shared_from_this<DialogSink> {
public:
    explicit DialogSink(QueryReportDialog* dialog) : dialog_(dialog) {}

    void ShowWordStatistics(long report, const std::vector<WordStatistic>& entries) override {
        // The lambda holds a reference to the sink and its own copy of the rows, because it may
        // run after the caller has returned and the dialog has dropped its sink.
        // shared_from_this() needs a sink owned by a shared_ptr, hence the make_shared in the
        // constructor.
        RunOrPostToGuiThread([sink = shared_from_this(), report, entries] {
            if (sink->dialog_) {
                sink->dialog_->ShowWordStatistics(report, entries);
            }
        });
    }

private:
    // Read and cleared on the GUI thread only.
    QPointer<QueryReportDialog> dialog_;
};

} // namespace

QueryReportDialog::QueryReportDialog(Messages& messages, FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), messages_(messages), fileDialogs_(&fileDialogs),
      sink_(std::make_shared<DialogSink>(this)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(false);
    setFont(DialogTemplateFont());
    setFixedSize(DialogUnitsToPixelsX(kTimesNewRoman14Units, kWidthUnits),
                 DialogUnitsToPixelsY(kTimesNewRoman14Units, kHeightUnits));

    auto* label = new QLabel(QStringLiteral("Total Words :"), this);
    label->setGeometry(Units(61, 7, 45, 8));

    totalWords_ = new QLineEdit(this);
    totalWords_->setGeometry(Units(107, 5, 43, 12));
    totalWords_->setReadOnly(true);
    totalWords_->setAlignment(Qt::AlignCenter);
    totalWords_->setFont(RequestedFont("Arial", 17, true));
    totalWords_->setText(QStringLiteral("0"));

    export_ = new QPushButton(this);
    export_->setGeometry(Units(155, 4, 19, 14));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could start an
    // export.
    export_->setAutoDefault(false);
    export_->setToolTip(QStringLiteral("Export Query Report"));
    export_->setAccessibleName(QStringLiteral("Export Query Report"));
    export_->setIconSize(QSize(48, 32));
    connect(export_, &QPushButton::clicked, this, &QueryReportDialog::OnExport);

    list_ = new QueryReportListView(this);
    // These are pixels, not dialog units as for the controls above.
    list_->setGeometry(20, 60, 550, 330);
    list_->SetMessages(&messages_);
}

QueryReportDialog::~QueryReportDialog() = default;

void QueryReportDialog::SetExportPicture(const QIcon& picture) {
    export_->setIcon(picture);
}

void QueryReportDialog::AddReportRow(const WordStatistic& entry) {
    list_->AddReportRow(entry);
}

void QueryReportDialog::SetTotalWords(long long count) {
    totalWords_->setText(QString::number(count));
}

void QueryReportDialog::Empty() {
    // Rows still on their way carry the old number: those of a computation started under 1 meet 2
    // in ShowWordStatistics and are dropped.
    ++report_;
    totalWords_->setText(QStringLiteral("0"));
    list_->Clear();
}

void QueryReportDialog::ShowWordStatistics(long report, const std::vector<WordStatistic>& entries) {
    if (report != report_) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->setUpdatesEnabled(false);
    list_->AddReportRows(entries);
    // The total is the size of this one batch, so a report's rows have to arrive in a single call
    // for it to match the list.
    SetTotalWords(static_cast<long long>(entries.size()));
    list_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void QueryReportDialog::OnExport() {
    const std::optional<QString> chosen =
        fileDialogs_->SaveFileName(this, ExportSaveRequest(QString::fromLatin1(kExportTitle)));
    if (!chosen) {
        return;
    }
    messages_.Show(ExportOutcomeMessage(list_->Export(QFile::encodeName(*chosen).toStdString())));
}

} // namespace bidmoor
