#pragma once
// The query report dialog (157): the word report of the last finished query, its number of
// words, and its export. Made hidden by the main window and kept for the whole run.

#include "hotitems/query_report_computation.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace bidmoor {

class QueryReportListView;
class FileDialogs;
class Messages;

class QueryReportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Bidmoor - Query Report";
    static constexpr const char* kExportTitle = "Export Hot Item Query Report";
    static constexpr int kListId = 1064;
    static constexpr int kTotalWordsId = 1065;
    static constexpr int kExportId = 1066;

    // The messages and the file dialogs must outlive the dialog.
    QueryReportDialog(Messages& messages, FileDialogs& fileDialogs, QWidget* parent = nullptr);
    // Where the export asks for a file name from now on.
    void SetFileDialogs(FileDialogs& fileDialogs) { fileDialogs_ = &fileDialogs; }
    ~QueryReportDialog() override;

    QueryReportListView& List() const { return *list_; }
    QLineEdit* TotalWordsEdit() const { return totalWords_; }
    QPushButton* ExportButton() const { return export_; }
    // The export picture, shown by the export button instead of its text.
    void SetExportPicture(const QIcon& picture);

    void AddReportRow(const WordStatistic& entry);
    void SetTotalWords(long long count);
    // Edit 1065 shows "0" and every row goes; a computation under way writes nothing.
    void Empty();

    // The report a computation started now writes into, and where it writes from its thread.
    long CurrentReport() const { return report_; }
    std::shared_ptr<QueryReportSink> Sink() const { return sink_; }
    // On the GUI thread: the computation's rows, unless the report has been emptied meanwhile.
    void ShowWordStatistics(long report, const std::vector<WordStatistic>& entries);

public slots:
    // The export button.
    void OnExport();

private:
    Messages& messages_;
    FileDialogs* fileDialogs_;
    QueryReportListView* list_;
    QLineEdit* totalWords_;
    QPushButton* export_;
    long report_ = 1;
    std::shared_ptr<QueryReportSink> sink_;
};

} // namespace bidmoor
