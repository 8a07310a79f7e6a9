#pragma once
// The popular search terms dialog (159): a word, the search button that starts and stops a load,
// the search terms list and the status line. Made hidden with the main window and kept for the
// whole run; closing it only hides it.

#include "base/messages.h"
#include "marketplace/settings.h"
#include "research/search_terms_load.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bidmoor {

class SearchTermsListView;

inline constexpr const char* kSearchTermsTitle = "Bidmoor - Find The Popular Search Terms";
inline constexpr const char* kSearchTermsErrorTitle = "Bidmoor Error !";
inline constexpr const char* kEmptyWordText = "Please input a keyword to perform a search";
inline constexpr const char* kManuallyStoppedText = "Search has been manually stopped";
inline constexpr const char* kPerformingStatus = "Now Performing The Search - Please Wait";

class SearchTermsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWordEditId = 1080;
    static constexpr int kSearchButtonId = 1079;
    static constexpr int kListId = 1081;
    static constexpr int kStatusId = 1063;

    // The settings (service address, network limits, browser) and the messages must outlive the
    // dialog.
    SearchTermsDialog(const Settings& settings, Messages& messages, QWidget* parent = nullptr);
    // Stops the loads that still run and waits for them, which cancels their fetches; what they
    // report goes nowhere.
    ~SearchTermsDialog() override;

    // The START and STOP pictures of the search button.
    void SetButtonPictures(const QIcon& start, const QIcon& stop);
    // The main window's "Terms" button: shows the dialog when hidden, hides it otherwise.
    void Toggle();

    // The search button: stops the load under way, or starts one for the word in the edit.
    void OnSearch();

    bool Running() const { return running_; }
    // The number of the load whose reports the dialog takes; stopping or starting moves it on.
    long CurrentLoad() const { return load_; }
    // Loaders started and not yet finished.
    int LoadsUnderWay() const;

    SearchTermsListView& List() const { return *list_; }
    QLineEdit* WordEdit() const { return wordEdit_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QLineEdit* StatusLine() const { return status_; }

    // A load's report, posted to the GUI thread: run now, or once the failure box is closed.
    void TakeReport(const std::function<void()>& report);
    // On the GUI thread, from the current load's loader; a stale load's reports change nothing.
    void LoadFailed(long load, const std::string& error);
    void LoadStatus(long load, const std::string& text);
    void LoadEnded(long load, const std::vector<SearchTermRow>& rows);

private:
    void ShowIdle();
    void ReleaseFinishedLoaders();
    bool Current(long load) const { return running_ && load == load_; }

    const Settings& settings_;
    Messages& messages_;
    QLabel* label_ = nullptr;
    QLineEdit* wordEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    SearchTermsListView* list_ = nullptr;
    QLineEdit* status_ = nullptr;
    QIcon start_;
    QIcon stop_;
    bool running_ = false;
    long load_ = 0;
    std::shared_ptr<SearchTermsOwner> owner_;
    std::vector<std::unique_ptr<SearchTermsLoad>> loaders_;
    // A failure's box is up; the reports that come meanwhile are held.
    bool showingFailure_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace bidmoor
