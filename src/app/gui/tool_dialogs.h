#pragma once
// The modeless tool dialogs of the main window still to come (the watch items dialog is the item
// watch's own, in src/watch/gui, the query report the hot item query's, in src/hotitems/gui, and
// the search terms dialog the research tools', in src/research/gui).
// Made hidden at start-up with the desktop as parent and kept for the whole run; each knows the
// main window that made it.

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

// The related winning keywords search.
class RelatedKeywordsDialog : public CToolDialog {
    Q_OBJECT
public:
    explicit RelatedKeywordsDialog(CMainDialog& mainWindow);
};

} // namespace bidmoor
