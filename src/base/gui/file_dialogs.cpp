#include "base/gui/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace bidmoor {

namespace {

std::optional<QString> Chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> QtFileDialogs::SaveFileName(QWidget* owner,
                                                   const SaveDialogRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    return Chosen(dialog);
}

std::optional<QString> QtFileDialogs::OpenFileName(QWidget* owner,
                                                   const OpenDialogRequest& request) {
    QFileDialog dialog(owner, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    return Chosen(dialog);
}

SaveDialogRequest ExportSaveRequest(const QString& title) {
    return {title, QStringLiteral("Html File (*.html);;Text File (*.txt)"), QStringLiteral("html")};
}

QString QtFileFilter(const char* platformFilter) {
    // Pairs of a shown name and its patterns, ended by an empty pair.
    const QStringList parts = QString::fromLatin1(platformFilter).split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty()) {
            names.push_back(parts[i]);
        }
    }
    return names.join(QStringLiteral(";;"));
}

} // namespace bidmoor
