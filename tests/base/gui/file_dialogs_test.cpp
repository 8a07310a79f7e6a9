// The save dialog of the exports: its file types, and the extension a bare name gets.

#include "base/gui/file_dialogs.h"

#include "support/test_support.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QtTest>

namespace bidmoor {

// QtTest runs each private slot as a test of its own.
class FileDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The first pattern decides, so "*.html *.htm" gives html. A wildcard extension or a filter
    // without a pattern gives an empty string, meaning that there is nothing to append.
    void filterExtensions() {
        const std::vector<std::pair<QString, QString>> cases{
            {"CSV File (*.csv)", "csv"},
            {"Html File (*.html)", "html"},
            {"Bidmoor Query (*.sbqry)", "sbqry"},
            {"Pages (*.html *.htm)", "html"},
            {"All Files (*)", ""},
            {"Anything (*.*)", ""},
            {"No pattern", ""},
        };
        for (const auto& [filter, extension] : cases) {
            QCOMPARE(FilterExtension(filter), extension);
        }
    }

    // The number of Down presses is also the index of the file type: two presses go from Html past
    // Text to CSV, and "list" becomes "list.csv".
    void aBareNameGetsTheExtensionOfTheChosenFileType() {
        const std::vector<std::pair<int, QString>> cases{
            {0, "list.html"}, // nothing chosen: the request's default
            {1, "list.txt"},
            {2, "list.csv"},
        };
        for (const auto& [downs, expected] : cases) {
            // With a new, empty directory for each case no file of that name exists, so accepting
            // never stops at a question about overwriting.
            test::TempDir dir;
            QFileDialog dialog;
            // Only Qt's own dialog has child widgets that the test can find and operate.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            PrepareSaveDialog(dialog, ExportSaveRequest(QStringLiteral("Export")));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Export"));
            QCOMPARE(dialog.nameFilters(),
                     (QStringList{"Html File (*.html)", "Text File (*.txt)", "CSV File (*.csv)"}));
            dialog.setDirectory(QString::fromStdString(dir.path()));
            // The user steps through the file type box.
            auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types != nullptr);
            for (int i = 0; i < downs; ++i) {
                // A key press makes the box report a user's choice, which setting its index from
                // code would not.
                QTest::keyClick(types, Qt::Key_Down);
            }
            QCOMPARE(dialog.selectedNameFilter(), dialog.nameFilters()[downs]);
            dialog.selectFile(QStringLiteral("list"));
            // The dialog's own accept, as its Save button runs it.
            QVERIFY(QMetaObject::invokeMethod(&dialog, "accept"));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(dialog.selectedFiles(),
                     QStringList{QDir(QString::fromStdString(dir.path())).filePath(expected)});
        }
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::FileDialogsTest)
#include "file_dialogs_test.moc"
