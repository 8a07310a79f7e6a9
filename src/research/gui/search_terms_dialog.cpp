#include "research/gui/search_terms_dialog.h"

#include "base/dialog_units.h"
#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"
#include "base/gui/requested_font.h"
#include "base/gui/show_toggle.h"
#include "research/gui/search_terms_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace bidmoor {

namespace {

constexpr int kWidthUnits = 236;
constexpr int kHeightUnits = 178;

QRect Units(int x, int y, int w, int h) {
    return DialogUnitsRect(kTimesNewRoman14Units, x, y, w, h);
}

// Posts each report of a load to the GUI thread, in the order made, and returns at once; once
// the dialog has gone the reports go nowhere.
class DialogOwner final : public SearchTermsOwner {
public:
    explicit DialogOwner(SearchTermsDialog* dialog) : dialog_(dialog) {}

    void SearchTermsFetchFailed(long load, const std::string& error) override {
        Post([load, error](SearchTermsDialog& dialog) { dialog.LoadFailed(load, error); });
    }
    void SearchTermsStatus(long load, const std::string& text) override {
        Post([load, text](SearchTermsDialog& dialog) { dialog.LoadStatus(load, text); });
    }
    void SearchTermsLoaded(long load, const std::vector<SearchTermRow>& rows) override {
        Post([load, rows](SearchTermsDialog& dialog) { dialog.LoadEnded(load, rows); });
    }

private:
    void Post(std::function<void(SearchTermsDialog&)> report) {
        SearchTermsDialog* dialog = dialog_;
        PostToGuiThread(
            [dialog, report = std::move(report)] {
                dialog->TakeReport([dialog, report] { report(*dialog); });
            },
            dialog);
    }

    // Only dereferenced on the GUI thread, by a call that runs only while the dialog lives.
    SearchTermsDialog* const dialog_;
};

} // namespace

SearchTermsDialog::SearchTermsDialog(const Settings& settings, Messages& messages, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages),
      owner_(std::make_shared<DialogOwner>(this)) {
    setWindowTitle(QString::fromLatin1(kSearchTermsTitle));
    setModal(false);
    setFont(DialogTemplateFont());
    setFixedSize(DialogUnitsToPixelsX(kTimesNewRoman14Units, kWidthUnits),
                 DialogUnitsToPixelsY(kTimesNewRoman14Units, kHeightUnits));

    label_ = new QLabel(QStringLiteral("Enter a word to see its search terms :"), this);
    label_->setGeometry(Units(8, 7, 112, 8));

    wordEdit_ = new QLineEdit(this);
    wordEdit_->setGeometry(Units(121, 5, 80, 12));

    searchButton_ = new QPushButton(this);
    searchButton_->setGeometry(Units(204, 4, 19, 14));
    searchButton_->setToolTip(QStringLiteral("Search"));
    searchButton_->setAccessibleName(QStringLiteral("Search "));
    searchButton_->setIconSize(QSize(48, 32));
    // Enter in the word edit searches.
    searchButton_->setDefault(true);
    connect(searchButton_, &QPushButton::clicked, this, &SearchTermsDialog::OnSearch);

    list_ = new SearchTermsListView(this);
    list_->setGeometry(20, 60, 550, 330);
    list_->SetSettings(&settings_);
    list_->SetMessages(&messages_);

    status_ = new QLineEdit(this);
    status_->setGeometry(Units(8, 158, 219, 13));
    status_->setReadOnly(true);
    status_->setAlignment(Qt::AlignCenter);
    status_->setFocusPolicy(Qt::NoFocus);

    // Sets the button's first look; with no pictures set yet, it shows the text "Search ".
    ShowIdle();
}

SearchTermsDialog::~SearchTermsDialog() {
    // Each load is stopped and waited for, which cancels its fetch: what it still reports is
    // posted to this dialog and dropped with it.
    loaders_.clear();
}

void SearchTermsDialog::SetButtonPictures(const QIcon& start, const QIcon& stop) {
    start_ = start;
    stop_ = stop;
    searchButton_->setIcon(running_ ? stop_ : start_);
    searchButton_->setText(searchButton_->icon().isNull() ? QStringLiteral("Search ") : QString());
}

void SearchTermsDialog::Toggle() {
    ToggleShown(*this);
}

// Abandoned loaders count too: after start, stop and start again the result is 2 while the first
// fetch still runs.
int SearchTermsDialog::LoadsUnderWay() const {
    return static_cast<int>(std::count_if(loaders_.begin(), loaders_.end(),
                                          [](const auto& loader) { return !loader->Finished(); }));
}

void SearchTermsDialog::OnSearch() {
    const std::string word = FromDisplay(wordEdit_->text());
    if (running_) {
        // The load under way is stopped: its fetch is cancelled, and nothing it reports from
        // now on is taken.
        if (!loaders_.empty()) {
            loaders_.back()->Stop();
        }
        ++load_;
        ShowIdle();
        messages_.Show({kManuallyStoppedText, kSearchTermsErrorTitle, MessageButtons::Ok,
                        MessageIcon::None, true});
        return;
    }
    if (word.empty()) {
        messages_.Show(
            {kEmptyWordText, kSearchTermsErrorTitle, MessageButtons::Ok, MessageIcon::None, true});
        return;
    }
    ReleaseFinishedLoaders();
    ++load_;
    running_ = true;
    list_->Clear();
    status_->setText(QString::fromLatin1(kPerformingStatus));
    wordEdit_->setFocus();
    searchButton_->setIcon(stop_);
    searchButton_->setText(stop_.isNull() ? QStringLiteral("Stop") : QString());

    auto loader = std::make_unique<SearchTermsLoad>();
    loader->SetWord(word);
    loader->SetService(settings_.suggestionUrl, settings_.network);
    loader->SetOwner(owner_, load_);
    loader->Start();
    loaders_.push_back(std::move(loader));
}

void SearchTermsDialog::ShowIdle() {
    // With running_ false, Current refuses every number, so reports after the end of a load are
    // dropped even if load_ has not moved.
    running_ = false;
    status_->clear();
    searchButton_->setIcon(start_);
    searchButton_->setText(start_.isNull() ? QStringLiteral("Search ") : QString());
}

void SearchTermsDialog::ReleaseFinishedLoaders() {
    // Finished loaders have ended their steps; destroying them waits for nothing.
    std::erase_if(loaders_, [](const auto& loader) { return loader->Finished(); });
}

void SearchTermsDialog::TakeReport(const std::function<void()>& report) {
    if (showingFailure_) {
        held_.push_back(report);
        return;
    }
    report();
}

void SearchTermsDialog::LoadFailed(long load, const std::string& error) {
    if (!Current(load)) {
        return;
    }
    // The box is modal: the reports that come while it is up, which its event loop would run,
    // wait until it is closed, so that the rows come after it as the user read them.
    showingFailure_ = true;
    messages_.Show(
        {error, kSearchTermsFetchErrorTitle, MessageButtons::Ok, MessageIcon::None, true});
    showingFailure_ = false;
    std::vector<std::function<void()>> held = std::move(held_);
    held_.clear();
    for (const std::function<void()>& report : held) {
        TakeReport(report);
    }
}

void SearchTermsDialog::LoadStatus(long load, const std::string& text) {
    if (Current(load)) {
        status_->setText(ToDisplay(text));
    }
}

void SearchTermsDialog::LoadEnded(long load, const std::vector<SearchTermRow>& rows) {
    if (!Current(load)) {
        return;
    }
    // The end of the load, not the arrival of rows, makes the dialog idle; an empty result ends it
    // just the same.
    ShowIdle();
    list_->ShowLoad(rows);
}

} // namespace bidmoor
