#pragma once
// The four modeless tool dialogs of the main window. Made hidden at start-up with the desktop as
// parent and kept for the whole run; each knows the main window that made it.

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

// The watch list of auction items.
class WatchItemsDialog : public CToolDialog {
    Q_OBJECT
public:
    explicit WatchItemsDialog(CMainDialog& mainWindow);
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
