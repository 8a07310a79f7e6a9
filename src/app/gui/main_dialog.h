#pragma once
// The main window.

#include <QDialog>

#include <memory>

namespace bidmoor {

class CMainApp;
class Connection;

class CMainDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 796;
    static constexpr int kClientHeight = 596;

    explicit CMainDialog(CMainApp& app, QWidget* parent = nullptr);
    // The shutdown steps run here, whatever closed the window.
    ~CMainDialog() override;

    int DoModal();
    CMainApp& app() { return app_; }
    Connection& SharedConnection() { return *connection_; }

private:
    void OnInitDialog();

    CMainApp& app_;
    std::unique_ptr<Connection> connection_;
};

} // namespace bidmoor
