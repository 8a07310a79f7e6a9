/*
 * Holds rows of byte texts in a table model and shows them in a view that tracks one marked row.
 * Selecting a row by hand, by SelectRow or by FindNext moves the mark, and double clicks act on
 * the marked row. Filling goes through SetRows, whose model reset also drops the mark. Addresses
 * leave through Open or a function from Opener, either to the installed opener or to the browser.
 */
#include "controls/gui/report_list.h"

#include "base/browser_launch.h"
#include "base/gui/display_text.h"
#include "base/gui/requested_font.h"
#include "controls/gui/context_menu.h"
#include "marketplace/marketplace_site.h"
#include "text/search.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QResizeEvent>

#include <numeric>

namespace bidmoor {

namespace {

// Text returns a reference, so its empty answer needs an object that outlives the call.
const std::string kEmpty;

} // namespace

ReportListModel::ReportListModel(std::vector<QString> headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

// A table's cells have no children, so a valid parent has no rows.
int ReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return ToDisplay(Text(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(headers_.size())) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return headers_[static_cast<std::size_t>(section)];
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    }
    return {};
}

// The reset invalidates persistent indexes, and with them the view's selection mark.
void ReportListModel::SetRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const std::string& ReportListModel::Text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0) {
        return kEmpty;
    }
    const Row& cells = rows_[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : kEmpty;
}

ReportListView::ReportListView(const std::vector<ReportColumn>& columns, QWidget* parent)
    : QTableView(parent) {
    std::vector<QString> headers;
    for (const ReportColumn& column : columns) {
        headers.push_back(QString::fromLatin1(column.header));
    }
    model_ = new ReportListModel(std::move(headers), this);
    setModel(model_);
    SetUp(columns);
}

// The view takes ownership of the model. model_ stays null here, so the base Text answers empty
// and SetRows does nothing: the subclass must override the one and fill its model itself.
ReportListView::ReportListView(QAbstractItemModel* model, const std::vector<ReportColumn>& columns,
                               QWidget* parent)
    : QTableView(parent) {
    model->setParent(this);
    setModel(model);
    SetUp(columns);
}

// Both constructors call this after setModel, since the selection model connected below exists
// only from then on.
void ReportListView::SetUp(const std::vector<ReportColumn>& columns) {
    setFont(RequestedFont("Arial", 17, true));

    // Blue text; the selection looks the same whether or not the list has the focus.
    QPalette look = palette();
    look.setColor(QPalette::Text, QColor(0, 0, 255));
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        // Qt paints a window without focus from the Inactive group, so the active colours are
        // copied there.
        look.setColor(QPalette::Inactive, role, look.color(QPalette::Active, role));
    }
    setPalette(look);

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setFrameShape(QFrame::Box);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured from the font set above; taken earlier, the height would fit the old font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (const ReportColumn& column : columns) {
        widths_.push_back(column.width);
    }
    FitColumns();

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                // A change that only deselects leaves the mark where it was.
                if (!selected.isEmpty()) {
                    mark_ = selected.indexes().front();
                }
            });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        // The row comes from the mark rather than the clicked index; without a mark nothing
        // happens.
        if (SelectionMark() >= 0) {
            RowDoubleClicked(SelectionMark());
        }
    });
}

void ReportListView::SetOpen(OpenFunction open) {
    open_ = std::move(open);
}

void ReportListView::SetMenuExec(MenuExec exec) {
    menuExec_ = std::move(exec);
}

int ReportListView::RowCount() const {
    return model()->rowCount();
}

const std::string& ReportListView::Text(int row, int column) const {
    return model_ != nullptr ? model_->Text(row, column) : kEmpty;
}

void ReportListView::SelectRow(int row) {
    if (row < 0 || row >= RowCount()) {
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    // Set here too, because choosing a row that is already selected emits no selectionChanged.
    mark_ = index;
    scrollTo(index);
}

bool ReportListView::FindNext(std::string_view word, int column) {
    // With the mark on row 4 the search starts at row 5; with no mark, -1 + 1 starts it at row 0.
    // Text is virtual, so this also serves lists with a model of their own.
    const long row = FindRowContaining(RowCount(), SelectionMark() + 1, word, [&](long r) {
        return std::string_view(Text(static_cast<int>(r), column));
    });
    if (row >= 0) {
        SelectRow(static_cast<int>(row));
        return true;
    }
    if (messages_ != nullptr) {
        Message message;
        message.text = kItemNotFoundText;
        message.title = kItemNotFoundTitle;
        messages_->Show(message);
    }
    return false;
}

std::unique_ptr<QMenu> ReportListView::ContextMenu(int row) {
    if (row < 0 || row >= RowCount()) {
        return nullptr;
    }
    return BuildContextMenu(row);
}

void ReportListView::Clear() {
    SetRows({});
}

void ReportListView::SetRows(std::vector<ReportListModel::Row> rows) {
    if (model_ == nullptr) {
        return;
    }
    // The former state is put back, so a caller that had already switched redrawing off keeps it
    // off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    model_->SetRows(std::move(rows));
    setUpdatesEnabled(updates);
}

// An installed opener wins and needs no messages. The browser path needs them, as OpenInBrowser
// takes them by reference.
void ReportListView::Open(const std::string& address) {
    if (open_) {
        open_(address);
        return;
    }
    if (messages_ == nullptr) {
        return;
    }
    OpenInBrowser(address, settings_ != nullptr ? settings_->browserCommand : std::string(),
                  *messages_);
}

ReportListView::OpenFunction ReportListView::Opener() const {
    if (open_) {
        return open_;
    }
    if (messages_ == nullptr) {
        return [](const std::string&) {};
    }
    // Captures a copy of the command and the messages pointer, not the list, so the function can
    // outlive the list. Later SetSettings or SetMessages calls don't reach it, and the messages
    // object must live as long as the function is used.
    return [command = settings_ != nullptr ? settings_->browserCommand : std::string(),
            messages = messages_](const std::string& address) {
        OpenInBrowser(address, command, *messages);
    };
}

void ReportListView::AddMenuCommand(QMenu& menu, const char* text, int id,
                                    std::function<void()> command) {
    QAction* action = AddContextMenuCommand(menu, QString::fromLatin1(text), id);
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(action, &QAction::triggered, &menu,
                     [command = std::move(command)] { command(); });
}

void ReportListView::AddSortedSearchCommands(QMenu& menu, const std::array<int, 4>& ids,
                                             const std::string& searchAddress) {
    const struct {
        const char* text;
        SearchSort sort;
    } searches[] = {
        {"Display Page (Ending First)", SearchSort::EndingFirst},
        {"Display Page (Newly Listed)", SearchSort::NewlyListed},
        {"Display Page (Lowest Priced)", SearchSort::LowestPriced},
        {"Display Page (Highest Price)", SearchSort::HighestPrice},
    };
    // Ids and searches are paired by position, so both must keep four entries in the same order.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The address is copied into the command, but the list itself is captured by pointer and
        // must outlive the menu.
        AddMenuCommand(menu, searches[i].text, ids[i],
                       [this, searchAddress, sort = searches[i].sort] {
                           Open(SortedSearch(searchAddress, sort));
                       });
    }
}

std::unique_ptr<QMenu> ReportListView::BuildContextMenu(int) {
    return nullptr;
}

void ReportListView::RowDoubleClicked(int) {}

void ReportListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
}

void ReportListView::SetColumnWidths(const std::vector<int>& widths) {
    // With fewer widths than columns, the remaining columns keep theirs.
    for (std::size_t i = 0; i < widths_.size() && i < widths.size(); ++i) {
        widths_[i] = widths[i];
    }
    FitColumns();
}

// Scales from the columns' own widths on each call, never from the fitted ones, so columns grow
// back when the viewport widens. Widths 300, 200 and 100 in a viewport of 400 become 200, 133 and
// 67: the last gets 400 - 333 instead of the rounded-down 66.
void ReportListView::FitColumns() {
    const int available = viewport()->width();
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    int used = 0;
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        int width = widths_[i];
        // A viewport with no width yet leaves the columns at their own widths.
        if (total > available && available > 0) {
            // The last column takes what rounding leaves, so that the columns fill the viewport.
            width = i + 1 == widths_.size()
                        ? available - used
                        : static_cast<int>(static_cast<long long>(width) * available / total);
        }
        setColumnWidth(static_cast<int>(i), width);
        used += width;
    }
}

void ReportListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // Mapped from the global position: the event may come from the header, in other coordinates.
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    // A point over the header maps outside the viewport and brings no menu.
    if (!viewport()->rect().contains(point)) {
        return;
    }
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return;
    }
    // Selected first, so that the marked row and the row the menu is built for are the same.
    SelectRow(index.row());
    std::unique_ptr<QMenu> menu = ContextMenu(index.row());
    if (!menu) {
        return;
    }
    // The menu is destroyed when this method returns, so an installed runner must finish with it
    // before returning and must not keep the reference.
    if (menuExec_) {
        menuExec_(*menu, event->globalPos());
    } else {
        menu->exec(event->globalPos());
    }
}

} // namespace bidmoor
