#pragma once
// The modeless tool dialogs of the main window (the watch items dialog is the item watch's own,
// in src/watch/gui). Made hidden at start-up with the desktop as parent and kept for the whole
// run; each knows the main window that made it.

#include <QDialog>

namespace bidmoor {

class CMainDialog;

class CToolDialog : public QDialog {
    Q_OBJECT
public:
    CToolDialog(CMainDialog& mainWindow, const char* title);
    CMainDialog& MainWindow() const { return mainWindow_; }

private:
    CMainDialog& mainWindow_;
};

// Query report (dialog 157).
class CModeless2 : public CToolDialog {
    Q_OBJECT
public:
    explicit CModeless2(CMainDialog& mainWindow);
};

// Related keywords (dialog 158).
class CModeless3 : public CToolDialog {
    Q_OBJECT
public:
    explicit CModeless3(CMainDialog& mainWindow);
};

// Popular search terms (dialog 159).
class CModeless4 : public CToolDialog {
    Q_OBJECT
public:
    explicit CModeless4(CMainDialog& mainWindow);
};

} // namespace bidmoor
