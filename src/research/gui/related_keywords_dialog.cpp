/*
 * Runs a related-keyword search from a dialog and shows its listings on one tab and its word
 * report on the other. Search tasks touch only two atomic flags in the observer. A timer on the
 * dialog's own thread finds a raised flag and calls ShowChanges, which lowers the flags and
 * redraws the button, the status line and, if marked, the report. Widgets are therefore used on
 * the dialog's thread alone. The titles list is attached directly to rows owned by the search, so
 * it has to be detached before the search is destroyed.
 */
#include "research/gui/related_keywords_dialog.h"

#include "base/dialog_units.h"
#include "base/gui/display_text.h"
#include "base/gui/file_dialogs.h"
#include "base/gui/requested_font.h"
#include "base/gui/show_toggle.h"
#include "base/messages.h"
#include "export/export_message.h"
#include "listings/gui/hot_items_list.h"
#include "listings/gui/query_report_list.h"
#include "marketplace/settings.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace bidmoor {

namespace {

// In dialog units, as are most control places below. The tab control takes 4 to 250 across and 3
// to 217 down, which leaves 4 units free at the right and at the bottom.
constexpr int kWidthUnits = 254;
constexpr int kHeightUnits = 221;

QRect Units(int x, int y, int w, int h) {
    return DialogUnitsRect(kTimesNewRoman14Units, x, y, w, h);
}

QPushButton* PictureButton(QWidget* parent, const QRect& place, const char* name) {
    auto* button = new QPushButton(parent);
    button->setGeometry(place);
    // Push buttons in a QDialog are auto-default, so without this Enter in the keyword edit would
    // click one of them.
    button->setAutoDefault(false);
    // The button has a picture and no text, so the name serves both as the tooltip and for screen
    // readers.
    button->setToolTip(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(name));
    button->setIconSize(QSize(48, 32));
    return button;
}

} // namespace

// Marks what changed, on the search's tasks; the dialog's poll shows it. Never blocks.
class RelatedKeywordsDialog::Observer final : public RelatedSearchObserver {
public:
    // Storing true again is harmless: many changes between two polls end in a single redraw.
    void RelatedStateChanged() override { state.store(true); }
    void RelatedReportChanged() override { report.store(true); }

    std::atomic<bool> state{false};
    std::atomic<bool> report{false};
};

RelatedKeywordsDialog::RelatedKeywordsDialog(const Settings& settings, Messages& messages,
                                             FileDialogs& fileDialogs, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages), fileDialogs_(fileDialogs),
      usa_(SiteId::USA, settings.usa),
      search_(std::make_unique<RelatedKeywordsSearch>(settings.network, &messages)),
      observer_(std::make_unique<Observer>()) {
    search_->SetMaxPages(settings.research.maxPages);
    setWindowTitle(QString::fromLatin1(kTitle));
    setModal(false);
    setFont(DialogTemplateFont());
    setFixedSize(DialogUnitsToPixelsX(kTimesNewRoman14Units, kWidthUnits),
                 DialogUnitsToPixelsY(kTimesNewRoman14Units, kHeightUnits));

    // The tab control only switches: the controls stand over it as the dialog's own, in the
    // order of the template, so each is drawn above the tab's page.
    tabs_ = new QTabWidget(this);
    tabs_->setGeometry(Units(4, 3, 246, 214));
    tabs_->addTab(new QWidget, QString::fromLatin1(kSearchTab));
    tabs_->addTab(new QWidget, QString::fromLatin1(kReportTab));
    tabs_->setCurrentIndex(0);

    keywordLabel_ = new QLabel(QStringLiteral("Please input your keyword to search:"), this);
    keywordLabel_->setGeometry(Units(6, 24, 113, 8));

    keyword_ = new QLineEdit(this);
    keyword_->setGeometry(Units(119, 22, 102, 12));

    searchButton_ = PictureButton(this, Units(225, 21, 19, 14), "Start or Stop Search");
    connect(searchButton_, &QPushButton::clicked, this, &RelatedKeywordsDialog::OnSearch);

    titles_ = new HotItemsListView(this);
    // Pixels here, not dialog units. The column widths below add up to 600, which fits the 602 of
    // the list.
    titles_->setGeometry(15, 100, 602, 380);
    // The item title is narrower here than in the main window.
    titles_->SetColumnWidths({95, 345, 100, 60});
    titles_->SetSettings(&settings_);
    titles_->SetMessages(&messages_);
    titles_->Attach(&search_->Titles());

    report_ = new QueryReportListView(this);
    report_->setGeometry(15, 60, 602, 440);
    report_->SetSettings(&settings_);
    report_->SetMessages(&messages_);

    totalWordsLabel_ = new QLabel(QStringLiteral("Total Words :"), this);
    totalWordsLabel_->setGeometry(Units(71, 199, 45, 8));

    totalWords_ = new QLineEdit(this);
    totalWords_->setGeometry(Units(117, 197, 43, 12));
    totalWords_->setReadOnly(true);
    totalWords_->setAlignment(Qt::AlignCenter);
    totalWords_->setFont(RequestedFont("Arial", 17, true));
    totalWords_->setText(QStringLiteral("0"));

    exportReport_ = PictureButton(this, Units(165, 196, 19, 14), "Export Related Keywords Report");
    connect(exportReport_, &QPushButton::clicked, this, &RelatedKeywordsDialog::OnExportReport);
    // This place overlaps the total words edit (188 to 202 down against 197 to 209). That works
    // only because the two belong to different tabs and OnTabChanged never shows both.
    exportTitles_ = PictureButton(this, Units(118, 188, 19, 14), "Export Titles");
    connect(exportTitles_, &QPushButton::clicked, this, &RelatedKeywordsDialog::OnExportTitles);

    status_ = new QLabel(this);
    status_->setGeometry(Units(8, 204, 237, 9));
    status_->setAlignment(Qt::AlignCenter);

    connect(tabs_, &QTabWidget::currentChanged, this, &RelatedKeywordsDialog::OnTabChanged);
    // The index was set before the signal was connected, so the first tab's controls are sorted
    // out by hand.
    OnTabChanged(0);

    search_->SetObserver(observer_.get());
    changePoll_.setInterval(kRefreshIntervalMs);
    connect(&changePoll_, &QTimer::timeout, this, [this] {
        // The flags are only read here; ShowChanges lowers them.
        if (observer_->state.load() || observer_->report.load()) {
            ShowChanges();
        }
    });
    changePoll_.start();
    Refresh();
}

RelatedKeywordsDialog::~RelatedKeywordsDialog() {
    changePoll_.stop();
    // Order matters from here on: the tasks lose the observer and the list lets go of the rows
    // while the search still exists. The child widgets outlive this body, since the QWidget base
    // deletes them later.
    search_->SetObserver(nullptr);
    titles_->Attach(nullptr);
    // Stops the search and waits for it: its transfers are cancelled, and none of its tasks
    // waits for this thread.
    search_.reset();
}

void RelatedKeywordsDialog::SetCurrentSite(SiteFunction site) {
    // Copied first, because the next line moves the argument away into the report list.
    site_ = site;
    report_->SetCurrentSite(std::move(site));
}

void RelatedKeywordsDialog::SetPictures(const QIcon& start, const QIcon& stop,
                                        const QIcon& exportPicture) {
    start_ = start;
    stop_ = stop;
    exportReport_->setIcon(exportPicture);
    exportTitles_->setIcon(exportPicture);
    // The constructor drew the search button before any picture was set, so it is drawn again with
    // the right one.
    ShowState();
}

void RelatedKeywordsDialog::Toggle() {
    ToggleShown(*this);
}

void RelatedKeywordsDialog::OnTabChanged(int tab) {
    // The controls are children of the dialog, not of the tab pages, so switching tabs does not
    // hide them by itself.
    const bool search = tab == 0;
    for (QWidget* control :
         {static_cast<QWidget*>(keywordLabel_), static_cast<QWidget*>(keyword_),
          static_cast<QWidget*>(searchButton_), static_cast<QWidget*>(titles_),
          static_cast<QWidget*>(exportTitles_), static_cast<QWidget*>(status_)}) {
        control->setVisible(search);
    }
    for (QWidget* control :
         {static_cast<QWidget*>(report_), static_cast<QWidget*>(totalWordsLabel_),
          static_cast<QWidget*>(totalWords_), static_cast<QWidget*>(exportReport_)}) {
        control->setVisible(!search);
    }
}

void RelatedKeywordsDialog::OnSearch() {
    if (search_->IsRunning()) {
        search_->Stop();
    } else if (search_->Start(FromDisplay(keyword_->text()), CurrentSite()) ==
               RelatedKeywordsSearch::StartResult::Started) {
        // Both lists emptied: shown at once rather than at the next look.
        titles_->Refresh();
    }
    // Runs after a stop, a start and a refused start alike, so the button and status follow the
    // click without waiting for the poll.
    ShowChanges();
}

const MarketplaceSite& RelatedKeywordsDialog::CurrentSite() const {
    return site_ ? site_() : usa_;
}

void RelatedKeywordsDialog::Refresh() {
    titles_->Refresh();
    ShowChanges();
}

void RelatedKeywordsDialog::ShowChanges() {
    // Lowered before the state is read: a change that comes in between raises it again for the
    // next poll. Lowered afterwards, it would wipe out that change.
    observer_->state.store(false);
    ShowState();
    // Tests and lowers the flag in one step, so a report announced right after it stays marked.
    if (observer_->report.exchange(false)) {
        ShowReport();
    }
}

void RelatedKeywordsDialog::ShowState() {
    searchButton_->setIcon(search_->IsRunning() ? stop_ : start_);
    status_->setText(ToDisplay(search_->StatusText()));
}

void RelatedKeywordsDialog::ShowReport() {
    const RelatedReport report = search_->TakeReport();
    // A report already on show is left alone, which keeps the list as it stands. Number 0 is
    // exempt: with 3 shown, an empty report clears the list and sets the number to 0, and a later
    // report 4 fills it again.
    if (report.search == shownReport_ && report.search != 0) {
        return;
    }
    shownReport_ = report.search;
    // Painting is held back so that clearing, filling and sorting appear as one change.
    report_->setUpdatesEnabled(false);
    report_->Clear();
    report_->AddReportRows(report.entries);
    if (!report.entries.empty()) {
        report_->Sort(1, false);
    }
    totalWords_->setText(QString::number(report.entries.size()));
    report_->setUpdatesEnabled(true);
}

void RelatedKeywordsDialog::OnExportTitles() {
    ExportList(kExportTitlesTitle,
               [this](const std::string& path) { return titles_->ExportHotItems(path); });
}

void RelatedKeywordsDialog::OnExportReport() {
    ExportList(kExportReportTitle,
               [this](const std::string& path) { return report_->Export(path); });
}

void RelatedKeywordsDialog::ExportList(
    const char* titleStart, const std::function<ExportResult(const std::string&)>& write) {
    // The keyword as it stands in the edit now, whatever was searched last.
    const QString title = QString::fromLatin1(titleStart) + keyword_->text();
    // For the keyword "lamp" the report's title ends in "For Word: lamp". A cancelled dialog gives
    // no value, and then nothing is written and no message appears.
    const std::optional<QString> chosen = fileDialogs_.SaveFileName(this, ExportSaveRequest(title));
    if (!chosen) {
        return;
    }
    // The path is turned into the file system's own encoding, as the list exports take a byte
    // string. The write finishes before its outcome is shown, whether it succeeded or not.
    messages_.Show(ExportOutcomeMessage(write(QFile::encodeName(*chosen).toStdString())));
}

} // namespace bidmoor
