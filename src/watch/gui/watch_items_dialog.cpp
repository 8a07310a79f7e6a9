#include "watch/gui/watch_items_dialog.h"

#include "base/gui/display_text.h"
#include "base/gui/gui_thread.h"
#include "base/gui/requested_font.h"
#include "base/gui/show_toggle.h"
#include "watch/gui/watch_list_view.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <atomic>

namespace bidmoor {

namespace {

// Dialog units of the template's font (Times New Roman 14) to pixels, as the platform measures
// its average character.
class TemplateUnits {
public:
    explicit TemplateUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Half the width of an upper and lower case letter pair, rounded to the nearest pixel: 364
        // pixels for the 52 letters give (14 + 1) / 2 = 7.
        x_ = (letters / 26 + 1) / 2;
        y_ = metrics.height();
    }
    // Horizontal units are quarters of the average character's width, vertical ones eighths of its
    // height. Multiplying before dividing keeps the precision: with x_ = 7, a width of 45 gives
    // 315 / 4 = 78 pixels.
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(x * x_ / 4, y * y_ / 8, width * x_ / 4, height * y_ / 8);
    }

private:
    int x_ = 6;
    int y_ = 13;
};

} // namespace

// What the timer task shows, handed to the GUI thread as queued calls that it never waits for.
// Each call is queued on the dialog, so it is dropped once the dialog has gone; the services go
// with the dialog, after its timer has been stopped and waited for.
class GuiWatchServices final : public HeadlessWatchServices {
public:
    GuiWatchServices(const Settings& settings, QObject* dialog, QLineEdit* status,
                     WatchListView* list)
        : HeadlessWatchServices(settings), dialog_(dialog), status_(status), list_(list) {}

    void ShowWatchStatus(const std::string& text) override {
        PostToGuiThread([status = status_, text = ToDisplay(text)] { status->setText(text); },
                        dialog_);
    }
    // One redisplay queued at a time: it shows every write made before it runs, and an update's
    // writes may come faster than the GUI thread redisplays the whole list.
    void WatchRowsChanged() override {
        if (redisplayQueued_.exchange(true)) {
            return;
        }
        PostToGuiThread(
            [this] {
                redisplayQueued_.exchange(false);
                list_->ShowRows();
            },
            dialog_);
    }
    void WatchItemChanged(const WatchChange& change) override {
        PostToGuiThread(
            [this, change] {
                if (changes_ != nullptr) {
                    changes_->WatchItemChanged(change);
                }
            },
            dialog_);
    }
    // GUI thread, as is every use of it.
    void SetChangeSink(WatchChangeSink* changes) { changes_ = changes; }

private:
    QObject* dialog_;
    // The dialog's children: they live as long as it does.
    QLineEdit* status_;
    WatchListView* list_;
    std::atomic<bool> redisplayQueued_{false};
    WatchChangeSink* changes_ = nullptr;
};

WatchItemsDialog::WatchItemsDialog(const Settings& settings, Messages& messages, WatchTiming timing,
                                   QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setWindowTitle(QString::fromLatin1(kWatchItemsTitle));
    setModal(false);
    const QFont font = DialogTemplateFont();
    setFont(font);
    const TemplateUnits units(font);

    label_ = new QLabel(QStringLiteral("Item Number :"), this);
    label_->setGeometry(units.Rect(8, 7, 45, 8));
    itemEdit_ = new QLineEdit(this);
    itemEdit_->setGeometry(units.Rect(54, 5, 43, 12));
    itemEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), itemEdit_));
    addButton_ = new QPushButton(QStringLiteral("Add"), this);
    addButton_->setGeometry(units.Rect(97, 5, 17, 12));
    addButton_->setDefault(true);
    connect(addButton_, &QPushButton::clicked, this, &WatchItemsDialog::OnAdd);

    list_ = new WatchListView(this);
    list_->setGeometry(20, 60, 550, 330);
    list_->SetSettings(&settings);
    list_->SetMessages(&messages);

    status_ = new QLineEdit(this);
    status_->setGeometry(units.Rect(8, 158, 219, 13));
    status_->setReadOnly(true);
    status_->setAlignment(Qt::AlignCenter);
    status_->setFocusPolicy(Qt::NoFocus);

    const QRect statusRect = status_->geometry();
    setFixedSize(std::max(590, statusRect.right() + 12), std::max(400, statusRect.bottom() + 10));

    auto services = std::make_unique<GuiWatchServices>(settings, this, status_, list_);
    services_ = services.get();
    watch_ = std::make_unique<ItemWatch>(std::move(services), settings.network, timing);
    list_->SetWatch(watch_.get());
    watch_->Start();
}

WatchItemsDialog::~WatchItemsDialog() {
    list_->SetWatch(nullptr);
    // Stops the timer, cancelling the pages it reads, and waits for it; what it has queued for
    // the GUI thread goes with the dialog, unrun.
    watch_.reset();
}

void WatchItemsDialog::OnAdd() {
    AddItem(FromDisplay(itemEdit_->text()));
}

void WatchItemsDialog::AddItem(const std::string& itemNumber) {
    // Only a running update keeps the typed number, so that it can be added again afterwards. An
    // empty or already watched number takes the same path as an added one, and the edit is
    // cleared.
    if (AddWatchItem(watch_->List(), itemNumber, messages_) == WatchList::AddResult::Updating) {
        return;
    }
    list_->ShowRows();
    itemEdit_->clear();
    itemEdit_->setFocus();
}

// The dialog is brought to the front even when the number was refused.
void WatchItemsDialog::AddItemWatch(const std::string& itemNumber) {
    AddItem(itemNumber);
    show();
    raise();
    activateWindow();
}

bool WatchItemsDialog::WatchUpdating() const {
    return watch_ && watch_->List().Updating();
}

void WatchItemsDialog::Toggle() {
    ToggleShown(*this);
}

void WatchItemsDialog::SetChangeSink(WatchChangeSink* changes) {
    services_->SetChangeSink(changes);
}

// Goes through the watch's atomic site, so it may be called while the timer thread reads the old
// one.
void WatchItemsDialog::SelectSite(SiteId site) {
    watch_->Services().SelectSite(site);
}

} // namespace bidmoor
