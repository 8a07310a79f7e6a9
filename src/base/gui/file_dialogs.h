#pragma once
// The save and open dialogs, behind an interface so that tests can answer them.

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

namespace bidmoor {

struct SaveDialogRequest {
    QString title;
    QString filter;           // Qt form: "Html File (*.html);;Text File (*.txt)"
    QString defaultExtension; // without the dot; given to a name typed without one until the
                              // user picks a file type, then that type's extension
};

struct OpenDialogRequest {
    QString title;
    QString filter;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nothing when the user cancelled. An existing file is confirmed first.
    virtual std::optional<QString> SaveFileName(QWidget* owner,
                                                const SaveDialogRequest& request) = 0;
    // An existing file, or nothing when the user cancelled.
    virtual std::optional<QString> OpenFileName(QWidget* owner,
                                                const OpenDialogRequest& request) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> SaveFileName(QWidget* owner, const SaveDialogRequest& request) override;
    std::optional<QString> OpenFileName(QWidget* owner, const OpenDialogRequest& request) override;
};

// The save dialog of every list export: "Html File", "Text File" and "CSV File", ".html" by
// default.
SaveDialogRequest ExportSaveRequest(const QString& title);

// Sets up a save dialog for `request`; QtFileDialogs runs it.
void PrepareSaveDialog(QFileDialog& dialog, const SaveDialogRequest& request);
// The extension of a filter's first pattern: "CSV File (*.csv)" gives "csv"; empty when it has
// none.
QString FilterExtension(const QString& filter);

// A filter of the platform's form ("Name (*.ext)|*.ext||") in Qt's form ("Name (*.ext)").
QString QtFileFilter(const char* platformFilter);

} // namespace bidmoor
