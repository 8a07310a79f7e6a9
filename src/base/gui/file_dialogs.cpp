/*
 * Runs Qt's file dialogs and translates between filter notations. SaveFileName sets its dialog up
 * through PrepareSaveDialog, which uses FilterExtension to keep the default suffix in step with
 * the chosen file type. Both the save and open paths end in Chosen, which turns the dialog's
 * outcome into a path or nothing.
 */
#include "base/gui/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace bidmoor {

namespace {

// Blocks in a modal loop until the user answers, so the dialog must be fully set up beforehand.
std::optional<QString> Chosen(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

} // namespace

void PrepareSaveDialog(QFileDialog& dialog, const SaveDialogRequest& request) {
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultExtension);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Without a default extension no suffix is ever added, whichever filter is picked.
    if (!request.defaultExtension.isEmpty()) {
        // A bare name typed with "CSV File" chosen is meant as a CSV file, not an HTML one; the
        // overwrite prompt then asks about the name that will be written.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             const QString extension = FilterExtension(filter);
                             // A filter without a usable extension keeps the suffix set before.
                             if (!extension.isEmpty()) {
                                 dialog.setDefaultSuffix(extension);
                             }
                         });
    }
}

QString FilterExtension(const QString& filter) {
    const qsizetype open = filter.indexOf(QLatin1String("(*."));
    if (open < 0) {
        return {};
    }
    // Skips the three characters "(*.". In "CSV File (*.csv)" the bracket is at 9, so the
    // extension runs from 12 up to 15.
    const qsizetype start = open + 3;
    qsizetype end = start;
    while (end < filter.size() && filter[end] != QLatin1Char(')') &&
           filter[end] != QLatin1Char(' ') && filter[end] != QLatin1Char(';')) {
        ++end;
    }
    const QString extension = filter.mid(start, end - start);
    // "(*.*)" yields "*", which is no extension to append.
    return extension.contains(QLatin1Char('*')) ? QString() : extension;
}

std::optional<QString> QtFileDialogs::SaveFileName(QWidget* owner,
                                                   const SaveDialogRequest& request) {
    QFileDialog dialog(owner, request.title);
    PrepareSaveDialog(dialog, request);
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
    return {title, QStringLiteral("Html File (*.html);;Text File (*.txt);;CSV File (*.csv)"),
            QStringLiteral("html")};
}

QString QtFileFilter(const char* platformFilter) {
    // Pairs of a shown name and its patterns, ended by an empty pair.
    const QStringList parts = QString::fromLatin1(platformFilter).split(QLatin1Char('|'));
    QStringList names;
    // Steps from name to name and drops the patterns, since Qt reads them from the brackets in the
    // name. The closing empty pair is skipped, and a name without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].isEmpty()) {
            names.push_back(parts[i]);
        }
    }
    return names.join(QStringLiteral(";;"));
}

} // namespace bidmoor
