#pragma once
// The main window services of the desktop program. Whatever a task shows is posted to the GUI
// thread and the task goes on at once; the state lives in a LoadProtocol as in the headless
// binding.

#include "app/headless_services.h"
#include "app/load_protocol.h"
#include "base/gui/frame_batch.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QProgressBar;

namespace bidmoor {

// Style sheets of the main window's progress bar.
QString ProgressStyleSheet(ProgressColour colour);

class GuiMainWindowView final : public MainWindowView {
public:
    struct Widgets {
        QProgressBar* progressBar = nullptr;
        QLineEdit* searchedPagesEdit = nullptr;
        QLineEdit* usaTotalEdit = nullptr;
        QLineEdit* ukTotalEdit = nullptr;
        QAbstractButton* stopQueryButton = nullptr;
        QAbstractButton* reportButton = nullptr;
    };

    // GUI thread, as is the destructor.
    explicit GuiMainWindowView(const Widgets& widgets);
    ~GuiMainWindowView() override;

    // Any thread, returning at once. From a task each is posted to the GUI thread, and the
    // position, the totals and the searched pages are shown at most once a frame, each at the
    // latest value given. On the GUI thread each runs at once, after the calls still on their way.
    void ShowProgressPosition(int position) override;
    void ShowProgressColour(ProgressColour colour) override;
    void ShowTotal(SiteId site, const std::string& text) override;
    void ShowSearchedPages(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void CloseSplash() override;
    void ShowQueryButtons(bool running) override;
    void HideAndEmptyQueryReport() override;

    // GUI thread. Bound by the owner of the splash window and of the query report dialog;
    // unbound they do nothing.
    void SetCloseSplash(std::function<void()> closeSplash);
    void SetHideAndEmptyQueryReport(std::function<void()> hideAndEmpty);
    // GUI thread. Bound: the bar shows the position current when the call runs, not the one the
    // caller passed, so two loaders stepping at once cannot leave an older position on show.
    void SetProgressSource(std::function<int()> position);

    // GUI thread: the window is going. Ends the wait cursors still shown; later calls change
    // nothing.
    void Detach();
    // GUI thread: wait cursors shown by this view and not yet ended.
    int WaitCursorDepth() const { return waitCursors_; }

private:
    // GUI thread: shows the values given since the last frame.
    void ShowLatest();
    // At once on the GUI thread, else at the next frame.
    void ShowLatestSoon();
    void Post(std::function<void()> call);

    // Declared first: destroyed last, dropping every call still on its way here.
    QObject context_;
    FrameBatch frame_;
    LatestValue<int> position_;
    LatestValue<std::string> usaTotalText_;
    LatestValue<std::string> ukTotalText_;
    LatestValue<std::string> searchedPagesText_;

    QPointer<QProgressBar> progress_;
    QPointer<QLineEdit> searchedPages_;
    QPointer<QLineEdit> usaTotal_;
    QPointer<QLineEdit> ukTotal_;
    QPointer<QAbstractButton> stopQuery_;
    QPointer<QAbstractButton> report_;
    std::function<void()> closeSplash_;
    std::function<void()> hideAndEmptyReport_;
    std::function<int()> progressSource_;
    int waitCursors_ = 0;
    bool detached_ = false;
};

// The services of the desktop program: what becomes visible goes to the main window's widgets.
class GuiMainWindowServices final : public HeadlessServices {
public:
    GuiMainWindowServices(const Settings& settings, std::string vendorBaseUrl,
                          const GuiMainWindowView::Widgets& widgets);
    // Stops the tasks it holds and waits for them (they report into the view).
    ~GuiMainWindowServices() override;

    GuiMainWindowView& View() { return view_; }
    // GUI thread, at the window's shutdown: detaches the view, stops every task and waits for it
    // (their transfers are cancelled, so this takes a moment), then destroys the services.
    static void Shutdown(std::unique_ptr<GuiMainWindowServices> services);

private:
    // Made before the protocol in the base uses it; the protocol only stores its address.
    GuiMainWindowView view_;
};

} // namespace bidmoor
