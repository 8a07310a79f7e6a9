/*
 * Picks the form in which a list is printed and writes it as text, CSV or JSON. FormatFromOptions
 * settles the form, PrintList writes a finished list at once, and ListPrinter writes rows as they
 * arrive. ListPrinter opens its output at the first row or at the end, whichever comes first, and
 * its destructor closes it, so a list without rows is still complete.
 */
#include "app/cli/list_format.h"

#include <optional>

namespace bidmoor::cli {

namespace {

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

CliOption FormatOption() {
    return {"format", "text|csv|json",
            "how the list is printed: the text layout (default), CSV with a header row, or a JSON "
            "array of objects, both in UTF-8"};
}

ListFormat FormatFromOptions(const Arguments& args) {
    RefuseTogether(args, "format", "export", "the export's form is its file's extension");
    const auto name = args.Value("format");
    if (!name) {
        return ListFormat::Text;
    }
    const auto format = FormatNamed(*name);
    if (!format) {
        throw UsageError{"--format: '" + *name + "' is not text, csv or json"};
    }
    return *format;
}

void PrintList(CommandRun& run, const ListTable& table, const std::function<std::string()>& text) {
    switch (run.format) {
    case ListFormat::Text:
        // The text is built just for this form, so a caller may pass an empty table with it.
        run.out << text();
        break;
    case ListFormat::Csv:
        run.out << CsvText(table);
        break;
    case ListFormat::Json:
        run.out << JsonText(table);
        break;
    }
    run.out.flush();
}

ListPrinter::ListPrinter(CommandRun& run, std::span<const std::string_view> headings)
    : run_(run), headings_(headings), keys_(JsonKeys(headings)) {}

ListPrinter::~ListPrinter() {
    Finish();
}

void ListPrinter::Begin() {
    if (begun_) {
        return;
    }
    begun_ = true;
    std::string out;
    if (run_.format == ListFormat::Csv) {
        AppendCsvRecord(out, headings_);
    } else if (run_.format == ListFormat::Json) {
        out = "[";
    }
    run_.out << out;
}

void ListPrinter::Row(std::span<const std::string_view> cells) {
    Begin();
    std::string out;
    if (run_.format == ListFormat::Csv) {
        AppendCsvRecord(out, cells);
    } else if (run_.format == ListFormat::Json) {
        // The comma goes before each row but the first, because the printer cannot know whether
        // another row will follow.
        out = rows_ == 0 ? "\n" : ",\n";
        AppendJsonObject(out, keys_, cells);
    }
    ++rows_;
    run_.out << out;
    // Flushed for each row so that a reader of a pipe sees it at once.
    run_.out.flush();
}

void ListPrinter::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Writes the header or "[" if no row did. No rows give "[]"; otherwise the closing bracket
    // gets its own line.
    Begin();
    if (run_.format == ListFormat::Json) {
        run_.out << (rows_ == 0 ? "]\n" : "\n]\n");
    }
    run_.out.flush();
}

} // namespace bidmoor::cli
