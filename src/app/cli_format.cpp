// bidmoor-cli's --format option and the CSV and JSON output of its lists.

#include "app/cli_commands.h"

#include "export/list_export.h"

#include <string>
#include <vector>

namespace bidmoor {

namespace {

// Takes the format option out of a command's arguments and writes lists in the chosen form, whole
// through PrintList or row by row through ListPrinter. Both printers branch on c.format, so
// TakeFormatOption has to run before them. ListPrinter tracks its opening, separators and closing
// in begun_, rows_ and finished_, so its callers need no explicit start.
std::optional<ListFormat> FormatNamed(const std::string& name) {
    if (name == "text") {
        return ListFormat::Text;
    }
    if (name == "csv") {
        return ListFormat::Csv;
    }
    if (name == "json") {
        return ListFormat::Json;
    }
    return std::nullopt;
}

} // namespace

int TakeFormatOption(CliContext& c) {
    std::vector<std::string> rest;
    rest.reserve(c.args.size());
    for (std::size_t at = 0; at < c.args.size(); ++at) {
        if (c.args[at] != "--format") {
            rest.push_back(std::move(c.args[at]));
            continue;
        }
        if (at + 1 >= c.args.size()) {
            return UsageError(c.err, "--format needs a value: text, csv or json");
        }
        const auto format = FormatNamed(c.args[++at]);
        if (!format) {
            return UsageError(c.err, "--format needs text, csv or json, not " + c.args[at]);
        }
        c.format = *format;
    }
    // Replaced only on success. After an error return the arguments already passed over have been
    // moved from, so a caller must not read c.args then.
    c.args = std::move(rest);
    return 0;
}

void PrintList(CliContext& c, const ListTable& table, const std::function<std::string()>& text) {
    switch (c.format) {
    case ListFormat::Text:
        c.out << text();
        break;
    case ListFormat::Csv:
        c.out << CsvText(table);
        break;
    case ListFormat::Json:
        c.out << JsonText(table);
        break;
    }
    c.out.flush();
}

// headings_ is a view that Begin reads later, so the caller's headings must outlive the printer.
ListPrinter::ListPrinter(CliContext& c, std::span<const std::string_view> headings)
    : c_(c), headings_(headings), keys_(JsonKeys(headings)) {}

ListPrinter::~ListPrinter() {
    Finish();
}

void ListPrinter::Begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    std::string out;
    if (c_.format == ListFormat::Csv) {
        AppendCsvRecord(out, headings_);
    } else if (c_.format == ListFormat::Json) {
        out = "[";
    }
    c_.out << out;
}

void ListPrinter::Row(std::span<const std::string_view> cells) {
    Begin();
    std::string out;
    if (c_.format == ListFormat::Csv) {
        AppendCsvRecord(out, cells);
    } else if (c_.format == ListFormat::Json) {
        // The separator goes before each object, which leaves no comma after the last one.
        out = rows_ == 0 ? "\n" : ",\n";
        AppendJsonObject(out, keys_, cells);
    }
    ++rows_;
    c_.out << out;
    c_.out.flush();
}

void ListPrinter::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Without any row this still writes the CSV header, or the "[" that the "]" below closes into
    // an empty array.
    Begin();
    if (c_.format == ListFormat::Json) {
        c_.out << (rows_ == 0 ? "]\n" : "\n]\n");
    }
    c_.out.flush();
}

} // namespace bidmoor
