#pragma once
// The export writers of every list: a plain text file, an HTML page or a CSV file, chosen by the
// extension of the file name, with CR LF line ends. Text and HTML are written as the bytes the
// lists show; the HTML form escapes "&", "<", ">" and the double quote in every text and address
// that comes from the data, since those come from remote pages and the export is opened in a
// browser. CSV, and the JSON of the command line, are UTF-8 for spreadsheets and scripts.

#include "marketplace/marketplace_site.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

enum class ExportForm { Text, Html, Csv, None };

// "txt" anywhere in the extension selects text, else "html" or "htm" selects HTML, else "csv"
// selects CSV, else nothing.
ExportForm ExportFormFor(std::string_view extension);
// The part of the file name (the last path component) after its last ".", without the dot;
// empty when the name has no ".".
std::string ExtensionOf(std::string_view fileName);

enum class ExportOutcome {
    Written,
    UnknownExtension, // nothing written, the file not touched
    CannotCreate,     // the file could not be opened for writing; nothing written
    WriteFailed,      // a write or the final flush failed; an existing file keeps its old bytes
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::Written;
    std::string fileName; // the path written to
    std::string error;    // the system's description of a failure
    bool ok() const { return outcome == ExportOutcome::Written; }
};

struct TopKeywordExportRow {
    std::string keyword;
    std::string searchAddress;
};

// Views of the texts of the rows being exported, which outlive the export.
struct AuctionExportRow {
    std::string_view count; // as the list shows it, grouped
    std::string_view name;
    std::string_view address;
    std::string_view percentage; // with its "%"
};

struct HotItemExportRow {
    std::string dateEnded;
    std::string bids;
    std::string price;
    std::string title;
    std::string itemAddress;
};

struct WordReportExportRow {
    std::string word;
    std::string bids;
    std::string occurrences;
    std::string bidsPerOccurrence;
};

// A list as its columns show it, for the CSV and JSON forms: the list's own headings and, per row
// in the list's order, the texts under them. Where the HTML form links an address, it is the
// row's last cell, under "Address", and empty when it is no http or https address.
struct ListTable {
    std::span<const std::string_view> headings;
    std::vector<std::string_view> cells; // row after row, one per heading

    std::size_t RowCount() const { return headings.empty() ? 0 : cells.size() / headings.size(); }
    std::span<const std::string_view> Row(std::size_t row) const {
        return std::span(cells).subspan(row * headings.size(), headings.size());
    }
    void AddRow(std::initializer_list<std::string_view> row) { cells.insert(cells.end(), row); }
};

// The headings the lists show.
inline constexpr std::array<std::string_view, 2> kTopKeywordsListHeadings{"Keywords", "Address"};
inline constexpr std::array<std::string_view, 4> kAuctionsListHeadings{
    "Auction", "Count", "% Of Total Items", "Address"};
inline constexpr std::array<std::string_view, 5> kHotItemsListHeadings{"Time Left", "Item Title",
                                                                       "Price", "Bids", "Address"};
inline constexpr std::array<std::string_view, 4> kWordReportListHeadings{
    "Word", "Bids Per Word", "Occurrences", "Bids/Occurrences"};

// The cells point into `rows`, which must outlive the table.
ListTable TopKeywordsTable(std::span<const TopKeywordExportRow> rows);
ListTable AuctionsTable(std::span<const AuctionExportRow> rows);
ListTable HotItemsTable(std::span<const HotItemExportRow> rows);
ListTable WordReportTable(std::span<const WordReportExportRow> rows);

// An address as the CSV and JSON forms give it: itself when the browser would open it, else empty.
std::string_view ShownAddress(std::string_view address);

// RFC 4180: the header row, then one record per row, each ended by CR LF, in UTF-8 from the
// lists' Windows-1252 bytes. A field holding a comma, double quote, CR or LF is quoted, its
// quotes doubled. A field a spreadsheet would run as a formula (one starting with "=" or "@", a
// tab or CR, or "+" or "-" before anything but a number) gets a leading "'", since the texts come
// from remote pages.
std::string CsvText(const ListTable& table);
void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields);

// RFC 8259: one array of one object per row, its keys the headings in snake case (JsonKey),
// every value a string, in UTF-8 from the lists' Windows-1252 bytes.
std::string JsonText(const ListTable& table);
// "% Of Total Items" is "percent_of_total_items", "Item No." "item_no", "Bids/Occurrences"
// "bids_occurrences": letters and digits in lower case, "%" as "percent", every other run "_".
std::string JsonKey(std::string_view heading);
std::vector<std::string> JsonKeys(std::span<const std::string_view> headings);
// One object, `indent` blanks before it, no line end after it.
void AppendJsonObject(std::string& out, std::span<const std::string> keys,
                      std::span<const std::string_view> values, int indent = 2);
// A JSON string of Windows-1252 bytes: UTF-8, with the quote, the backslash and every control
// character (C0, DEL and C1) escaped.
void AppendJsonString(std::string& out, std::string_view bytes);

// The file's bytes; ExportForm::None gives an empty text.
std::string RenderTopKeywords(ExportForm form, std::span<const TopKeywordExportRow> rows);
std::string RenderAuctions(ExportForm form, SiteId site, std::span<const AuctionExportRow> rows);
std::string RenderHotItems(ExportForm form, std::span<const HotItemExportRow> rows);
std::string RenderWordReport(ExportForm form, std::span<const WordReportExportRow> rows);

// Write the list to `path` (created anew) in the form its extension selects.
ExportResult ExportTopKeywords(const std::string& path, std::span<const TopKeywordExportRow> rows);
ExportResult ExportAuctions(const std::string& path, SiteId site,
                            std::span<const AuctionExportRow> rows);
ExportResult ExportHotItems(const std::string& path, std::span<const HotItemExportRow> rows);
ExportResult ExportWordReport(const std::string& path, std::span<const WordReportExportRow> rows);

// Replaces the four characters that could open markup or close an attribute value.
std::string HtmlEscaped(std::string_view text);

// Writes `bytes` to `path`, replacing the file only once every byte has reached the disk; a
// device or pipe is written directly.
ExportResult WriteExportFile(const std::string& path, std::string_view bytes);

} // namespace bidmoor
