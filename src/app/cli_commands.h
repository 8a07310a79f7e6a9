#pragma once
// What the commands of bidmoor-cli share, and the commands that live in files of their own.

#include "base/messages.h"
#include "export/list_export.h"
#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

// Message boxes become lines on standard error.
class StreamMessages final : public Messages {
public:
    explicit StreamMessages(std::ostream& err) : err_(err) {}
    MessageAnswer Show(const Message& message) override {
        err_ << message.text << '\n';
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }

private:
    std::ostream& err_;
};

// How a command prints its list: the text export layout, or for spreadsheets and scripts CSV or
// JSON (ListTable's forms).
enum class ListFormat { Text, Csv, Json };

// One run of a command: the settings and the arguments after the command's name.
struct CliContext {
    Settings settings;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
    ListFormat format = ListFormat::Text; // set by TakeFormatOption
};

// Writes "bidmoor-cli: WHAT" and the usage; returns the usage error's exit status, 2.
int UsageError(std::ostream& err, const std::string& what);
// "usa" or "uk".
std::optional<SiteId> SiteArgument(const std::string& arg);
// Says what an export did, as the desktop program's message would; 0 written, 3 otherwise.
int ReportExport(CliContext& c, const ExportResult& result);

// A command that prints a list takes "--format text|csv|json" with one line before it reads its
// own arguments:
//     if (const int bad = TakeFormatOption(c)) { return bad; }
// It takes every "--format FORMAT" out of c.args into c.format (the last one counts); 0, or the
// usage error's status 2 when a value is missing or names no format.
int TakeFormatOption(CliContext& c);
// Prints a finished list in c.format: `text()` for text, else the table as CSV or JSON.
void PrintList(CliContext& c, const ListTable& table, const std::function<std::string()>& text);

// A list printed as its rows come (watch --every): the CSV header or the JSON array's opening with
// the first output, each row written and flushed at once, the JSON array closed by Finish (also
// run by the destructor). Only for the CSV and JSON formats.
class ListPrinter {
public:
    ListPrinter(CliContext& c, std::span<const std::string_view> headings);
    ~ListPrinter();
    ListPrinter(const ListPrinter&) = delete;
    ListPrinter& operator=(const ListPrinter&) = delete;
    void Row(std::span<const std::string_view> cells);
    void Finish();

private:
    void Begin();

    CliContext& c_;
    std::span<const std::string_view> headings_;
    std::vector<std::string> keys_;
    bool begun_ = false;
    bool finished_ = false;
    std::size_t rows_ = 0;
};

// hot-items QUERY [--export FILE] [--report FILE]
int HotItemsCommand(CliContext& c);
// query-file write FILE QUERY | query-file show FILE
int QueryFileCommand(CliContext& c);
// related KEYWORD [--site usa|uk] [--export FILE] [--report FILE]
int RelatedCommand(CliContext& c);
// search-terms WORD [--site usa|uk]
int SearchTermsCommand(CliContext& c);

} // namespace bidmoor
