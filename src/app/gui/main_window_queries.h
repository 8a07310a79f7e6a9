#pragma once
// The main window's side of its query commands: the query dialog it runs, the report it computes
// and shows, and the pictures of its stop and report buttons.

#include "app/query_commands.h"
#include "hotitems/query_form.h"

#include <QPointer>

#include <functional>

class QAbstractButton;
class QWidget;

namespace bidmoor {

class FileDialogs;
class GuiMainWindowServices;
class QueryDialog;
class QueryReportDialog;

class MainWindowQueries final : public QueryCommands::Window, public QueryDialogHost {
public:
    struct Parts {
        QWidget* window = nullptr; // owns the query dialog
        GuiMainWindowServices* services = nullptr;
        QueryReportDialog* reportDialog = nullptr;
        QAbstractButton* stopQuery = nullptr;    // 1000
        QAbstractButton* reportButton = nullptr; // 1003
        Messages* messages = nullptr;
        // The file dialogs the window has at the time of asking.
        std::function<FileDialogs&()> fileDialogs;
    };
    // Runs the query dialog; true when it ended with a query started. The default runs it
    // modally; tests answer it.
    using DialogRunner = std::function<bool(QueryDialog& dialog)>;

    explicit MainWindowQueries(const Parts& parts);
    ~MainWindowQueries() override;

    QueryCommands& Commands() { return commands_; }
    void SetDialogRunner(DialogRunner runner) { runner_ = std::move(runner); }

    // QueryCommands::Window.
    bool RunQueryDialog() override;
    std::size_t ResultRows() const override;
    void StartReportComputation() override;
    bool ReportShown() const override;
    void ShowReport(bool shown) override;
    void ShowStopIdle() override;
    void ShowReportIdle() override;

    // QueryDialogHost.
    const MarketplaceSite& Site(SiteId site) const override;
    std::vector<std::string> CategoryNames(SiteId site) const override;
    void EmptyResults() override;
    void StartQuery(const HotItemQuery& query) override;

private:
    Parts parts_;
    QPointer<QAbstractButton> stopQuery_;
    QPointer<QAbstractButton> report_;
    DialogRunner runner_;
    QueryCommands commands_;
};

} // namespace bidmoor
