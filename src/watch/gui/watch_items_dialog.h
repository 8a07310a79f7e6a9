#pragma once
// The item watch's dialog: an item number edit with its "Add" button, the watch list and the
// status line with the countdown. Made hidden with the main window and kept for the whole run;
// closing it only hides it, and the countdown and updates go on meanwhile.

#include "base/item_watch_sink.h"
#include "base/messages.h"
#include "marketplace/settings.h"
#include "watch/item_watch.h"

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace bidmoor {

class GuiWatchServices;
class WatchListView;

inline constexpr const char* kWatchItemsTitle = "Bidmoor - Please add an item to monitor";

class WatchItemsDialog : public QDialog, public ItemWatchSink {
    Q_OBJECT
public:
    // Starts the timer: the first update comes one countdown after this.
    WatchItemsDialog(const Settings& settings, Messages& messages, WatchTiming timing = {},
                     QWidget* parent = nullptr);
    // Stops the timer and waits for it; an item page being read is cancelled.
    ~WatchItemsDialog() override;

    // Adds the number as the "Add" button does, then shows the dialog.
    void AddItemWatch(const std::string& itemNumber) override;
    bool WatchUpdating() const override;

    // The "Add" button: the refusals, then the edit emptied and focused (kept while updating).
    void AddItem(const std::string& itemNumber);
    // The main window's "Watch Items" button: shows the dialog when hidden, hides it otherwise.
    void Toggle();
    // The site the main window shows; the next update and "Display Page" use it.
    void SelectSite(SiteId site);
    // Told, on the GUI thread, of each item an update changes; null: no one. It must outlive the
    // dialog or be replaced first.
    void SetChangeSink(WatchChangeSink* changes);

    ItemWatch& Watch() { return *watch_; }
    WatchListView* List() const { return list_; }
    QLineEdit* ItemEdit() const { return itemEdit_; }
    QPushButton* AddButton() const { return addButton_; }
    QLineEdit* StatusLine() const { return status_; }

private:
    void OnAdd();

    Messages& messages_;
    std::unique_ptr<ItemWatch> watch_;
    GuiWatchServices* services_ = nullptr; // the watch's
    QLabel* label_ = nullptr;
    QLineEdit* itemEdit_ = nullptr;
    QPushButton* addButton_ = nullptr;
    WatchListView* list_ = nullptr;
    QLineEdit* status_ = nullptr;
};

} // namespace bidmoor
