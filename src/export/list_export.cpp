/*
 * Turns list rows into text, HTML, CSV or JSON, and puts finished bytes on disk. An export call
 * picks the form from the path's extension, has the list's Render function build the whole output
 * in memory, and only then passes it to WriteExportFile. Text and HTML go through Renderer, driven
 * by a Layout for each list; CSV and JSON are both made from a ListTable. Tables, cells and
 * layouts hold views, so the rows and strings behind them must stay alive until the output string
 * is built.
 */
#include "export/list_export.h"

#include "text/search.h"
#include "text/windows1252.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <vector>

namespace bidmoor {

// The tests run in order and match inside the extension, so "xhtml" gives HTML through its "htm",
// and an extension holding both "txt" and "htm" gives text.
ExportForm ExportFormFor(std::string_view extension) {
    if (Find(extension, "txt") >= 0) {
        return ExportForm::Text;
    }
    // "htm" also covers "html".
    if (Find(extension, "htm") >= 0) {
        return ExportForm::Html;
    }
    if (Find(extension, "csv") >= 0) {
        return ExportForm::Csv;
    }
    return ExportForm::None;
}

// Cutting at the last "/" first keeps a dot in a folder name from counting: "/out.d/list" gives an
// empty extension, "/out.d/list.old.txt" gives "txt". A name that ends in a dot gives an empty one
// too.
std::string ExtensionOf(std::string_view fileName) {
    const auto slash = fileName.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

// Each input byte is looked at once, so the ampersand of an entity just written is not escaped
// again. Text that already holds an entity gets its ampersand escaped and shows literally in the
// browser.
std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// One field of a rendered row, held as views: the strings behind it must last until Renderer::Row
// returns.
struct Cell {
    // Not explicit, so that a row can be built from braced texts such as {row.count}.
    Cell(std::string_view plain) : text(plain) {}
    Cell(std::string_view shown, std::string_view address)
        : text(shown), link(address), linked(true) {}

    std::string_view text;
    std::string_view link;
    bool linked = false;
};

// The fixed parts of one list's text and HTML output. textGaps needs one entry for each pair of
// neighbouring cells, so four cells need three; Renderer::Row indexes it without a check.
struct Layout {
    std::string_view textTitleLine;
    std::string_view textColumnLine;
    std::string_view htmlTitle;
    std::span<const std::string_view> headings;
    // Tabs written between neighbouring fields of a text row.
    std::span<const int> textGaps;
};

// Builds the output in out_ by stages: the constructor writes the headings, Row adds one line per
// call, Finish closes the HTML. For a form other than Text and Html these stages add nothing and
// the result is empty.
class Renderer {
public:
    Renderer(ExportForm form, const Layout& layout) : form_(form), layout_(layout) {
        if (form_ == ExportForm::Text) {
            out_ += layout_.textTitleLine;
            out_ += layout_.textColumnLine;
        } else if (form_ == ExportForm::Html) {
            out_ += "<FONT size=3 face=\"Georgia, Times New Roman, Times, serif\"><table><tr><td "
                    "align=center colspan=4><p><b><u>";
            out_ += HtmlEscaped(layout_.htmlTitle);
            out_ += "</u></b></p><br /><br /></td></tr><tr>";
            out_ += kLineEnd;
            out_ += "<tr>";
            for (const auto heading : layout_.headings) {
                AppendHtmlCell(Cell(heading));
            }
            out_ += kLineEnd;
        }
    }

    // Room for `bytes` more of row text, so that a long list is not copied as it grows.
    void Reserve(std::size_t bytes) { out_.reserve(out_.size() + bytes); }

    void Row(std::span<const Cell> cells) {
        if (form_ == ExportForm::Text) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0) {
                    // With gaps of 2, 2 and 2, the cells 1, 12, Foo and 3% come out as 1, two
                    // tabs, 12, two tabs, Foo, two tabs, 3% and CR LF.
                    out_.append(static_cast<std::size_t>(layout_.textGaps[i - 1]), '\t');
                }
                out_ += cells[i].text;
            }
            out_ += kLineEnd;
        } else if (form_ == ExportForm::Html) {
            out_ += "<tr>";
            for (const auto& cell : cells) {
                AppendHtmlCell(cell);
            }
            out_ += kLineEnd;
        }
    }

    std::string Finish() {
        if (form_ == ExportForm::Html) {
            out_ += "</font></table>";
        }
        // The move hands over the member's buffer, which a plain return would copy, so Finish has
        // to be the last call on a renderer.
        return std::move(out_);
    }

private:
    void AppendHtmlCell(const Cell& cell) {
        out_ += "<td><b>";
        // Only the addresses the browser would open become links; another scheme
        // ("javascript:" from a remote file) stays plain text.
        if (cell.linked && IsBrowsableAddress(cell.link)) {
            out_ += "<a href=\"";
            out_ += HtmlEscaped(cell.link);
            out_ += "\" target=\"_new\">";
            out_ += HtmlEscaped(cell.text);
            out_ += "</a>";
        } else {
            out_ += HtmlEscaped(cell.text);
        }
        out_ += "</b></td>";
    }

    ExportForm form_;
    // A reference, not a copy: the Layout must outlive the renderer. The Render functions ensure
    // this by declaring their layout before it.
    const Layout& layout_;
    std::string out_;
};

constexpr std::array<std::string_view, 2> kTopHeadings{"Position", "Keyword"};
constexpr std::array<int, 1> kTopGaps{4};
constexpr std::array<std::string_view, 4> kAuctionHeadings{"Position", "Count", "Auction",
                                                           "Percentage"};
constexpr std::array<int, 3> kAuctionGaps{2, 2, 2};
constexpr std::array<std::string_view, 4> kHotItemHeadings{"Date Ended", "Bids", "Price",
                                                           "Item Title"};
constexpr std::array<int, 3> kHotItemGaps{3, 3, 3};
constexpr std::array<std::string_view, 4> kWordHeadings{"Word", "Bids", "Occurrences",
                                                        "Bids/Occurrences"};
constexpr std::array<int, 3> kWordGaps{5, 3, 3};

// A spreadsheet runs a cell starting with "=", "+", "-" or "@" as a formula, and some strip a
// leading tab or CR first. A sign before a plain number, or alone, is left as it is.
bool LooksLikeFormula(std::string_view field) {
    // Calling front() on an empty view is undefined, so this test has to come before the switch.
    if (field.empty()) {
        return false;
    }
    switch (field.front()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
        return true;
    case '+':
    case '-': {
        // "-12.50" and "+1,000" pass as numbers. "-A1" counts as a formula, and so does "-2+3",
        // because its second sign is neither a digit, a dot nor a comma.
        const std::string_view rest = field.substr(1);
        return !rest.empty() && !std::all_of(rest.begin(), rest.end(), [](char c) {
            return (c >= '0' && c <= '9') || c == '.' || c == ',';
        });
    }
    default:
        return false;
    }
}

// The shared body of the Export functions. The form is settled first, so a name with no known
// extension returns before anything is rendered or a file is opened; otherwise render runs once
// and its whole result is written.
ExportResult WriteInForm(const std::string& path, const auto& render) {
    const ExportForm form = ExportFormFor(ExtensionOf(path));
    if (form == ExportForm::None) {
        return {ExportOutcome::UnknownExtension, path, "no export form for this file name"};
    }
    return WriteExportFile(path, render(form));
}

} // namespace

// Returns a view of the caller's own bytes, which must outlive the result. The empty view still
// fills its cell, so a row without a browsable address keeps one cell per heading.
std::string_view ShownAddress(std::string_view address) {
    return IsBrowsableAddress(address) ? address : std::string_view();
}

// This and the three builders below must add exactly one cell per heading, in heading order.
// RowCount divides the number of cells by the number of headings and Row cuts slices of that
// width, so one cell too many or too few would shift the rows after it.
ListTable TopKeywordsTable(std::span<const TopKeywordExportRow> rows) {
    ListTable table{kTopKeywordsListHeadings, {}};
    table.cells.reserve(rows.size() * table.headings.size());
    for (const auto& row : rows) {
        table.AddRow({row.keyword, ShownAddress(row.searchAddress)});
    }
    return table;
}

ListTable AuctionsTable(std::span<const AuctionExportRow> rows) {
    ListTable table{kAuctionsListHeadings, {}};
    table.cells.reserve(rows.size() * table.headings.size());
    for (const auto& row : rows) {
        table.AddRow({row.name, row.count, row.percentage, ShownAddress(row.address)});
    }
    return table;
}

ListTable HotItemsTable(std::span<const HotItemExportRow> rows) {
    ListTable table{kHotItemsListHeadings, {}};
    table.cells.reserve(rows.size() * table.headings.size());
    for (const auto& row : rows) {
        // The cells follow the headings, not the order of the row struct: title and price come
        // before bids.
        table.AddRow(
            {row.dateEnded, row.title, row.price, row.bids, ShownAddress(row.itemAddress)});
    }
    return table;
}

ListTable WordReportTable(std::span<const WordReportExportRow> rows) {
    ListTable table{kWordReportListHeadings, {}};
    table.cells.reserve(rows.size() * table.headings.size());
    for (const auto& row : rows) {
        table.AddRow({row.word, row.bids, row.occurrences, row.bidsPerOccurrence});
    }
    return table;
}

void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const std::string_view field = fields[i];
        const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
        if (quoted) {
            out += '"';
        }
        // The apostrophe goes inside the quotes, so that it becomes part of the value: the field
        // =A1,B1 is written as "'=A1,B1".
        if (LooksLikeFormula(field)) {
            out += '\'';
        }
        for (const char byte : field) {
            if (byte == '"') {
                out += "\"\"";
            } else {
                // Where char is signed, a byte from 0x80 up is negative; the cast gives the
                // conversion its value from 128 to 255.
                AppendUtf8(out, Windows1252ToUtf16(static_cast<unsigned char>(byte)));
            }
        }
        if (quoted) {
            out += '"';
        }
    }
    out += kLineEnd;
}

std::string CsvText(const ListTable& table) {
    std::string out;
    // The headings pass through the same quoting and formula test as the data. A table without
    // rows still gives this one record.
    AppendCsvRecord(out, table.headings);
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        AppendCsvRecord(out, table.Row(row));
    }
    return out;
}

// gap notes that a separator was passed, and "_" is written only once another letter, digit or
// percent sign follows. A run of separators therefore gives a single "_", and none starts or ends
// the key: the final dot of "Item No." sets gap, but nothing comes after it.
std::string JsonKey(std::string_view heading) {
    std::string key;
    bool gap = false;
    for (const char c : heading) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool upper = c >= 'A' && c <= 'Z';
        if (letter || upper || c == '%') {
            if (gap && !key.empty()) {
                key += '_';
            }
            gap = false;
            if (c == '%') {
                key += "percent";
                // Sets the word off from what follows even without a blank between them: "%Sold"
                // gives "percent_sold".
                gap = true;
            } else {
                key += upper ? static_cast<char>(c - 'A' + 'a') : c;
            }
        } else {
            gap = true;
        }
    }
    return key;
}

std::vector<std::string> JsonKeys(std::span<const std::string_view> headings) {
    std::vector<std::string> keys;
    keys.reserve(headings.size());
    for (const auto heading : headings) {
        keys.push_back(JsonKey(heading));
    }
    return keys;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char byte : bytes) {
        const char16_t unit = Windows1252ToUtf16(static_cast<unsigned char>(byte));
        if (unit == u'"' || unit == u'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            out += "\\u00";
            // Two digits are enough, since the units in this branch go no higher than 0x9F: 0x1F
            // gives the digits 1 and f, DEL gives 7 and f.
            out += kHex[unit >> 4];
            out += kHex[unit & 0xF];
        } else {
            AppendUtf8(out, unit);
        }
    }
    out += '"';
}

// Keys are written unescaped; those from JsonKey hold only lower-case letters, digits and "_". The
// pairs stop at the shorter of the two spans. indent must not be negative, since the cast would
// turn it into a huge count.
void AppendJsonObject(std::string& out, std::span<const std::string> keys,
                      std::span<const std::string_view> values, int indent) {
    out.append(static_cast<std::size_t>(indent), ' ');
    out += '{';
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        out += i == 0 ? "\"" : ", \"";
        out += keys[i];
        out += "\": ";
        AppendJsonString(out, values[i]);
    }
    out += '}';
}

std::string JsonText(const ListTable& table) {
    // Without this case an empty table would come out as two brackets with a blank line between
    // them.
    if (table.RowCount() == 0) {
        return "[]\n";
    }
    const std::vector<std::string> keys = JsonKeys(table.headings);
    std::string out = "[\n";
    for (std::size_t row = 0; row < table.RowCount(); ++row) {
        // The separator goes before each object but the first, because JSON allows no comma after
        // the last one.
        if (row > 0) {
            out += ",\n";
        }
        AppendJsonObject(out, keys, table.Row(row));
    }
    out += "\n]\n";
    return out;
}

std::string RenderTopKeywords(ExportForm form, std::span<const TopKeywordExportRow> rows) {
    // CSV has to branch off before the renderer, which writes nothing for that form. Its content
    // differs too: the table has the list's own columns and no position number.
    if (form == ExportForm::Csv) {
        return CsvText(TopKeywordsTable(rows));
    }
    const Layout layout{"\tTodays Top 200 Keywords\r\n\r\n", "Position\t\t\tKeyword\r\n\r\n",
                        "Todays Top 200 Keywords", kTopHeadings, kTopGaps};
    Renderer renderer(form, layout);
    std::size_t position = 0;
    for (const auto& row : rows) {
        // Positions count from 1. The cell holds only a view of this string, so it must be a named
        // local that outlives the Row call.
        const std::string number = std::to_string(++position);
        const std::array<Cell, 2> cells{{{number}, Cell(row.keyword, row.searchAddress)}};
        renderer.Row(cells);
    }
    return renderer.Finish();
}

std::string RenderAuctions(ExportForm form, SiteId site, std::span<const AuctionExportRow> rows) {
    if (form == ExportForm::Csv) {
        return CsvText(AuctionsTable(rows));
    }
    // The site changes only the HTML title; the text title is the same for each site. Any site but
    // UK gets the USA title.
    const Layout layout{"\t\t\tTodays Auctions\r\n\r\n", "Position\tCount\tAuction\r\n\r\n",
                        site == SiteId::UK ? "Todays UK Auctions" : "Todays USA Auctions",
                        kAuctionHeadings, kAuctionGaps};
    Renderer renderer(form, layout);
    if (form == ExportForm::Text) {
        std::size_t bytes = 0;
        for (const auto& row : rows) {
            // The position, six tabs and the line end beside the fields.
            bytes += row.count.size() + row.name.size() + row.percentage.size() + 16;
        }
        renderer.Reserve(bytes);
    }
    std::size_t position = 0;
    for (const auto& row : rows) {
        const std::string number = std::to_string(++position);
        const std::array<Cell, 4> cells{
            {{number}, {row.count}, Cell(row.name, row.address), {row.percentage}}};
        renderer.Row(cells);
    }
    return renderer.Finish();
}

std::string RenderHotItems(ExportForm form, std::span<const HotItemExportRow> rows) {
    if (form == ExportForm::Csv) {
        return CsvText(HotItemsTable(rows));
    }
    const Layout layout{"\tHot Items History List\r\n\r\n",
                        "Date Ended\t\t\tBids\t\t\tPrice\t\t\tItem Title\r\n\r\n",
                        "Hot Items History List", kHotItemHeadings, kHotItemGaps};
    Renderer renderer(form, layout);
    for (const auto& row : rows) {
        // No position number here, unlike the keyword and auction lists. The address makes the
        // title the linked cell.
        const std::array<Cell, 4> cells{
            {{row.dateEnded}, {row.bids}, {row.price}, Cell(row.title, row.itemAddress)}};
        renderer.Row(cells);
    }
    return renderer.Finish();
}

std::string RenderWordReport(ExportForm form, std::span<const WordReportExportRow> rows) {
    if (form == ExportForm::Csv) {
        return CsvText(WordReportTable(rows));
    }
    const Layout layout{"\tHot Item Query Report\r\n\r\n",
                        "Word\t\t\t\t\tBids\t\t\tOccurrences\t\t\tBids/Occurrences\r\n\r\n",
                        "Hot Item Query Report", kWordHeadings, kWordGaps};
    Renderer renderer(form, layout);
    for (const auto& row : rows) {
        const std::array<Cell, 4> cells{
            {{row.word}, {row.bids}, {row.occurrences}, {row.bidsPerOccurrence}}};
        renderer.Row(cells);
    }
    return renderer.Finish();
}

ExportResult ExportTopKeywords(const std::string& path, std::span<const TopKeywordExportRow> rows) {
    // Capturing by reference holds because WriteInForm calls the lambda before it returns; the
    // other Export functions rely on the same.
    return WriteInForm(path, [&](ExportForm form) { return RenderTopKeywords(form, rows); });
}

ExportResult ExportAuctions(const std::string& path, SiteId site,
                            std::span<const AuctionExportRow> rows) {
    return WriteInForm(path, [&](ExportForm form) { return RenderAuctions(form, site, rows); });
}

ExportResult ExportHotItems(const std::string& path, std::span<const HotItemExportRow> rows) {
    return WriteInForm(path, [&](ExportForm form) { return RenderHotItems(form, rows); });
}

ExportResult ExportWordReport(const std::string& path, std::span<const WordReportExportRow> rows) {
    return WriteInForm(path, [&](ExportForm form) { return RenderWordReport(form, rows); });
}

namespace {

// Writes every byte. A short write says nothing of why; writing the rest then fails with the
// system's reason, which is what the error string reports.
bool WriteAll(QFileDevice& file, std::string_view bytes) {
    while (!bytes.empty()) {
        const qint64 n = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        // Zero counts as a failure too, since a device that takes nothing would keep the loop
        // running for ever. When 4 of 10 bytes are taken, the next turn offers the remaining 6.
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

ExportResult WriteExportFile(const std::string& path, std::string_view bytes) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    struct stat info {};
    // stat follows symbolic links, so a link to a device counts as the device. For a path that
    // does not exist yet stat fails, which leads to the QSaveFile branch, where the file is
    // created.
    const bool special = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    if (special) {
        // A device or pipe cannot be replaced; write it in place, unbuffered so that a short
        // write shows. A directory fails to open.
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            return {ExportOutcome::CannotCreate, path, file.errorString().toStdString()};
        }
        // Bytes that a device or pipe has already taken cannot be called back when a later write
        // fails.
        if (!WriteAll(file, bytes) || !file.flush()) {
            return {ExportOutcome::WriteFailed, path, file.errorString().toStdString()};
        }
        file.close();
        // close() returns nothing, so a failure while closing shows only in error().
        if (file.error() != QFileDevice::NoError) {
            return {ExportOutcome::WriteFailed, path, file.errorString().toStdString()};
        }
        return {ExportOutcome::Written, path, {}};
    }
    // QSaveFile collects the bytes in a temporary file and renames it over the target in commit().
    // A return without commit() discards the temporary file and leaves an existing target as it
    // was.
    QSaveFile file(name);
    // Unbuffered: a buffered flush that writes only part of the bytes still reports success, and
    // commit() would then install a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return {ExportOutcome::CannotCreate, path, file.errorString().toStdString()};
    }
    if (!WriteAll(file, bytes)) {
        // The reason is copied before cancelWriting(), so that the report carries the error of the
        // failed write itself.
        std::string error = file.errorString().toStdString();
        file.cancelWriting();
        return {ExportOutcome::WriteFailed, path, std::move(error)};
    }
    if (!file.commit()) {
        return {ExportOutcome::WriteFailed, path, file.errorString().toStdString()};
    }
    return {ExportOutcome::Written, path, {}};
}

} // namespace bidmoor
