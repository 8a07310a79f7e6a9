/*
 * Runs one search at a time as far as the user sees, though abandoned loaders may still be
 * finishing behind it. Each start makes a loader with its own number, and its reports come back
 * through DialogOwner to LoadFailed, LoadStatus and LoadEnded on the GUI thread. Current compares
 * that number with load_, so a stop only has to move the number on and need not wait for the
 * loader. running_, load_ and the loaders are therefore used on the GUI thread alone.
 */
#include "research/gui/search_terms_dialog.h"

#include "base/dialog_units.h"
#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"
#include "base/gui/requested_font.h"
#include "base/gui/show_toggle.h"
#include "base/kept_until_exit.h"
#include "research/gui/search_terms_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace bidmoor {

namespace {

constexpr int kWidthUnits = 236;
constexpr int kHeightUnits = 178;

QRect Units(int x, int y, int w, int h) {
    return DialogUnitsRect(kTimesNewRoman14Units, x, y, w, h);
}

// Runs each report of a loader on the GUI thread while the loader waits; once the dialog has
// gone the reports go nowhere.
class DialogOwner final : public SearchTermsOwner {
public:
    explicit DialogOwner(SearchTermsDialog* dialog) : dialog_(dialog) {}

    void SearchTermsFetchFailed(long load, const std::string& error) override {
        // The text is captured by reference, which holds only because the loader waits until the
        // call has run; a queued call without waiting would need a copy. The same goes for the two
        // reports below.
        RunOnGuiThread([this, load, &error] {
            // A QPointer becomes null when its dialog is destroyed, so a late report ends here.
            if (dialog_) {
                dialog_->LoadFailed(load, error);
            }
        });
    }
    void SearchTermsStatus(long load, const std::string& text) override {
        RunOnGuiThread([this, load, &text] {
            if (dialog_) {
                dialog_->LoadStatus(load, text);
            }
        });
    }
    void SearchTermsLoaded(long load, const std::vector<SearchTermRow>& rows) override {
        RunOnGuiThread([this, load, &rows] {
            if (dialog_) {
                dialog_->LoadEnded(load, rows);
            }
        });
    }

private:
    // Read and cleared on the GUI thread only.
    QPointer<SearchTermsDialog> dialog_;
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
    // A loader that still runs is in the middle of its fetch; it reports into the owner, which
    // no longer reaches a dialog.
    for (std::unique_ptr<SearchTermsLoad>& loader : loaders_) {
        if (!loader->Finished()) {
            // Moving the loader out leaves a null pointer in the vector, so destroying the vector
            // touches only the finished loaders.
            KeepUntilExit(std::shared_ptr<SearchTermsLoad>(std::move(loader)));
        }
    }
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

// Starting and stopping both raise load_. From 0, a start gives load 1, a stop moves to 2 and the
// next start makes load 3, so a late report of load 1 matches neither the idle dialog nor the new
// search.
void SearchTermsDialog::OnSearch() {
    const std::string word = FromDisplay(wordEdit_->text());
    if (running_) {
        // The load under way is abandoned: nothing it reports from now on is taken.
        ++load_;
        // The dialog is idle again before the message comes up, so it already shows the stopped
        // state behind it.
        ShowIdle();
        messages_.Show({kManuallyStoppedText, kSearchTermsErrorTitle, MessageButtons::Ok,
                        MessageIcon::None, true});
        return;
    }
    // Checked after the stop branch, so a running search can be stopped even when the edit has
    // been emptied.
    if (word.empty()) {
        messages_.Show(
            {kEmptyWordText, kSearchTermsErrorTitle, MessageButtons::Ok, MessageIcon::None, true});
        return;
    }
    // The only place where finished loaders are dropped while the dialog lives; until the next
    // start they stay in loaders_.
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
    // The loader gets the number just raised, which its reports must carry to pass Current. Word,
    // service and owner are all set before Start.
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
    // Finished loaders have left their work; joining them does not wait on anything.
    std::erase_if(loaders_, [](const auto& loader) { return loader->Finished(); });
}

void SearchTermsDialog::LoadFailed(long load, const std::string& error) {
    if (!Current(load)) {
        return;
    }
    // A failure only shows its message: running_ stays set and the button keeps offering a stop
    // until LoadEnded or a stop by the user.
    messages_.Show(
        {error, kSearchTermsFetchErrorTitle, MessageButtons::Ok, MessageIcon::None, true});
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
