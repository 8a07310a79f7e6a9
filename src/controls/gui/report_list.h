#pragma once
// The look and behaviour every plain list of the main window shares (keyword lists, auctions
// lists, sites list): report rows of byte texts in a model, one reset per fill, blue bold Arial,
// grid lines, one full row selected and still shown without focus, centred columns, headers that
// are not buttons, and the find of the search box.

#include "base/messages.h"
#include "marketplace/settings.h"

#include <QAbstractTableModel>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QTableView>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

inline constexpr const char* kItemNotFoundText = "Item Not Found !";
inline constexpr const char* kItemNotFoundTitle = "Bidmoor";

struct ReportColumn {
    const char* header;
    int width;
};

// Rows of byte texts, shown through ToDisplay, every cell centred.
class ReportListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using Row = std::vector<std::string>;

    explicit ReportListModel(std::vector<QString> headers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every row in one reset; a row shorter than the columns shows empty cells.
    void SetRows(std::vector<Row> rows);
    const std::string& Text(int row, int column) const;

private:
    std::vector<QString> headers_;
    std::vector<Row> rows_;
};

// Base of the lists. Subclasses keep what each row carries (record, address) in step with the
// rows they hand to SetRows, and contribute the double click and the context menu.
class ReportListView : public QTableView {
    Q_OBJECT
public:
    using OpenFunction = std::function<void(const std::string& address)>;
    using MenuExec = std::function<void(QMenu& menu, const QPoint& globalPos)>;

    explicit ReportListView(const std::vector<ReportColumn>& columns, QWidget* parent = nullptr);

    // How addresses are opened; an empty function restores the default, which hands the address
    // to OpenInBrowser with the settings' browser command and reports through the messages (and
    // opens nothing while no messages are set).
    void SetOpen(OpenFunction open);
    void SetSettings(const Settings* settings) { settings_ = settings; }
    // Where "Item Not Found !" and the browser's failure go; null shows nothing.
    void SetMessages(Messages* messages) { messages_ = messages; }
    // How a context menu is run; the default runs it modally at the pointer.
    void SetMenuExec(MenuExec exec);

    // The columns' own widths from now on (one per column; extra ones are ignored), fitted to
    // the viewport as those of the constructor are.
    void SetColumnWidths(const std::vector<int>& widths);

    int RowCount() const;
    virtual const std::string& Text(int row, int column) const;

    // The row last selected (by the user or by a find), or -1: emptied with the rows. It follows
    // its row when the rows are reordered.
    int SelectionMark() const { return mark_.isValid() ? mark_.row() : -1; }
    // Selects the row, makes it the selection mark and scrolls it into view.
    void SelectRow(int row);

    // From the row after the selection mark (else the first row) down to the last row, selects
    // the first whose `column` contains `word` (bytes, compared upper-cased); otherwise shows
    // "Item Not Found !". Returns whether a row was found.
    bool FindNext(std::string_view word, int column = 0);

    // The menu of `row` without running it; null beside the rows or when the list has none. Its
    // commands act on the addresses of the row it was made for.
    std::unique_ptr<QMenu> ContextMenu(int row);

    // Removes every row. Subclasses drop what their rows carry.
    virtual void Clear();

protected:
    // A list over a model of its own, whose texts it gives by overriding Text.
    ReportListView(QAbstractItemModel* model, const std::vector<ReportColumn>& columns,
                   QWidget* parent);

    // Replaces the rows with redrawing off, in one model reset.
    void SetRows(std::vector<ReportListModel::Row> rows);
    void Open(const std::string& address);
    // What Open does, as a function that any thread may call, also once the list has gone.
    OpenFunction Opener() const;
    Messages* messages() const { return messages_; }
    // Adds a command to a menu with AddContextMenuCommand, run on the action's trigger.
    static void AddMenuCommand(QMenu& menu, const char* text, int id,
                               std::function<void()> command);
    // "Display Page (Ending First)", "(Newly Listed)", "(Lowest Priced)" and "(Highest Price)",
    // with their command ids in that order: each opens the search address with its sort's suffix.
    void AddSortedSearchCommands(QMenu& menu, const std::array<int, 4>& ids,
                                 const std::string& searchAddress);

    virtual std::unique_ptr<QMenu> BuildContextMenu(int row);
    virtual void RowDoubleClicked(int row);

    void contextMenuEvent(QContextMenuEvent* event) override;
    // The viewport's resizes: columns wider together than the viewport shrink in proportion so
    // that no horizontal scroll bar is needed; otherwise they keep their own widths.
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetUp(const std::vector<ReportColumn>& columns);
    void FitColumns();

    std::vector<int> widths_;
    ReportListModel* model_ = nullptr; // null for a model of the subclass
    OpenFunction open_;
    MenuExec menuExec_;
    const Settings* settings_ = nullptr;
    Messages* messages_ = nullptr;
    QPersistentModelIndex mark_;
};

} // namespace bidmoor
