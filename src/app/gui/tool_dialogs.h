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

// The word report of a hot item query.
class QueryReportDialog : public CToolDialog {
    Q_OBJECT
public:
    explicit QueryReportDialog(CMainDialog& mainWindow);
};

// The related winning keywords search.
class RelatedKeywordsDialog : public CToolDialog {
    Q_OBJECT
public:
    explicit RelatedKeywordsDialog(CMainDialog& mainWindow);
};

// The popular search terms search.
class SearchTermsDialog : public CToolDialog {
    Q_OBJECT
public:
    explicit SearchTermsDialog(CMainDialog& mainWindow);
};

} // namespace bidmoor
