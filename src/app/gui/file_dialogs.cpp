/*
 * Asks for a save path with Qt's own file dialog and supplies the request that list exports use.
 */
#include "app/gui/file_dialogs.h"

#include <QFileDialog>

namespace bidmoor {

std::optional<QString> QtFileDialogs::SaveFileName(QWidget* owner,
                                                   const SaveDialogRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    // Qt appends this only to a name without a suffix: with "html", "list" becomes "list.html",
    // while "list.txt" stays.
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // An accepted dialog with no selected file counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

SaveDialogRequest ExportSaveRequest(const QString& title) {
    return {title, QStringLiteral("Html File (*.html);;Text File (*.txt)"), QStringLiteral("html")};
}

} // namespace bidmoor
