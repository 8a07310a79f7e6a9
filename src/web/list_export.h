#pragma once
// The export writers of every list: a plain text file or an HTML page, chosen by the extension of
// the file name, with CR LF line ends. Text is written as the bytes the lists show; the HTML form
// escapes "&", "<", ">" and the double quote in every text and address that comes from the data,
// since those come from remote pages and the export is opened in a browser.

#include "web/marketplace_site.h"

#include <span>
#include <string>
#include <string_view>

namespace bidmoor {

enum class ExportForm { Text, Html, None };

// "txt" anywhere in the extension selects text, else "html" or "htm" selects HTML, else nothing.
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

struct AuctionExportRow {
    std::string count; // as the list shows it, grouped
    std::string name;
    std::string address;
    std::string percentage; // with its "%"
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
