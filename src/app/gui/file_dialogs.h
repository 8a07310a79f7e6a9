#pragma once
// The save dialog, behind an interface so that tests can answer it.

#include <QString>

#include <optional>

class QWidget;

namespace bidmoor {

struct SaveDialogRequest {
    QString title;
    QString filter;           // Qt form: "Html File (*.html);;Text File (*.txt)"
    QString defaultExtension; // without the dot; given to a name typed without one
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nothing when the user cancelled. An existing file is confirmed first.
    virtual std::optional<QString> SaveFileName(QWidget* owner,
                                                const SaveDialogRequest& request) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    std::optional<QString> SaveFileName(QWidget* owner, const SaveDialogRequest& request) override;
};

// The save dialog of every list export: "Html File" and "Text File", ".html" by default.
SaveDialogRequest ExportSaveRequest(const QString& title);

} // namespace bidmoor
