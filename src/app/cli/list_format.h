#pragma once
// The --format option of the commands that print a list, and the CSV and JSON output of their
// lists.

#include "app/cli/command.h"
#include "export/list_export.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::cli {

// "--format text|csv|json".
CliOption FormatOption();
// The format of --format (text when not given); a usage error for any other name, and with
// --export, whose form is its file's extension.
ListFormat FormatFromOptions(const Arguments& args);

// Prints a finished list in run.format: `text()` for text, else the table as CSV or JSON.
void PrintList(CommandRun& run, const ListTable& table, const std::function<std::string()>& text);

// A list printed as its rows come (watch --every): the CSV header or the JSON array's opening with
// the first output, each row written and flushed at once, the JSON array closed by Finish (also
// run by the destructor). Only for the CSV and JSON formats.
class ListPrinter {
public:
    ListPrinter(CommandRun& run, std::span<const std::string_view> headings);
    ~ListPrinter();
    ListPrinter(const ListPrinter&) = delete;
    ListPrinter& operator=(const ListPrinter&) = delete;
    void Row(std::span<const std::string_view> cells);
    void Finish();

private:
    void Begin();

    CommandRun& run_;
    std::span<const std::string_view> headings_;
    std::vector<std::string> keys_;
    bool begun_ = false;
    bool finished_ = false;
    std::size_t rows_ = 0;
};

} // namespace bidmoor::cli
