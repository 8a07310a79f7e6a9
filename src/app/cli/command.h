#pragma once
// What a command of bidmoor-cli is: its name, its usage, its options and its run; the parse of
// its arguments; and what the commands share.

#include "base/messages.h"
#include "export/list_export.h"
#include "marketplace/settings.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor::cli {

// Exit statuses, as the help's "Exit status" paragraph gives them.
inline constexpr int kExitDone = 0;
// The vendor server cannot be reached, a page cannot be read, a query file cannot be read or saved.
inline constexpr int kExitUnreadable = 1;
inline constexpr int kExitUsage = 2;
// No such category, or the export failed.
inline constexpr int kExitNotWritten = 3;
// A load or query stopped on an error; its worker has written the cause on standard error.
inline constexpr int kExitStopped = 4;

// A usage error: one line that names the option or argument. RunCli prints it with the way to
// the command's help and exits with kExitUsage.
struct UsageError {
    std::string what;
};

// An option after the command: a flag, "--name VALUE" or "--name=VALUE", or with two values
// "--name A B" or "--name=A,B".
struct CliOption {
    std::string_view name;      // without the dashes
    std::string_view valueName; // empty for a flag
    std::string_view help;      // the line of the command's help
    int values = 1;             // 2: the two numbers of a range
};

// One option as it was given, its value "" for a flag and "A,B" for two values.
struct GivenOption {
    std::string name;
    std::string value;
};

// Where the options end: at "--", or also at the first other argument (the options before the
// command).
enum class OptionsEnd { AtDoubleDash, AtFirstArgument };

// Arguments read against their options (QCommandLineParser). "--" ends the options; an option
// given twice counts once, with its last value. -h and --help are always among them.
class Arguments {
public:
    // Throws UsageError for the first option that is unknown, lacks its value or has one it does
    // not take, unless the help was asked for.
    Arguments(std::span<const CliOption> options, const std::vector<std::string>& args,
              OptionsEnd end = OptionsEnd::AtDoubleDash);

    bool HelpAsked() const { return help_; }
    bool Has(std::string_view name) const;
    // The last value given; nothing when the option was not given.
    std::optional<std::string> Value(std::string_view name) const;
    // Every option given, in the order given.
    const std::vector<GivenOption>& Given() const { return given_; }
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    bool help_ = false;
    std::vector<GivenOption> given_;
    std::vector<std::string> positional_;
};

// "--a and --b cannot go together" (and why, when `why` is not empty) when both were given.
void RefuseTogether(const Arguments& args, std::string_view a, std::string_view b,
                    std::string_view why = {});

// How a command prints its list: the text export layout, or for spreadsheets and scripts CSV or
// JSON (ListTable's forms).
enum class ListFormat { Text, Csv, Json };

class Command;

// One run of a command.
class CommandRun {
public:
    // `settingsPath` empty: the built-in defaults.
    CommandRun(const Command& command, const Arguments& args, std::string settingsPath,
               std::ostream& out, std::ostream& err);

    // Read on first use, so that a command finds its usage errors before the settings' warnings.
    const Settings& settings();

    const Command& command;
    const Arguments& args;
    std::ostream& out;
    std::ostream& err;
    ListFormat format = ListFormat::Text; // set by the list commands from --format

private:
    std::string settingsPath_;
    std::optional<Settings> settings_;
};

// One line of a command's usage: what follows "bidmoor-cli", and what it does.
struct Usage {
    std::string_view synopsis;
    std::string_view summary;
};

class Command {
public:
    std::string_view name;
    std::vector<Usage> usages;
    // Its own options, described in its help.
    std::vector<CliOption> options;
    // It also takes the QUERY options (query_options.h).
    bool takesQuery = false;
    int (*run)(CommandRun&) = nullptr;

    // Every option it takes: its own, then the QUERY options.
    std::vector<CliOption> AllOptions() const;
    bool TakesOption(std::string_view option) const;
    // Its --help: its usage, summary, options and, when it takes a query, the QUERY options.
    std::string Help() const;
};

// The commands, in the order of the help (cli.cpp).
std::span<const Command* const> Commands();

// Each command, from its own file.
const Command& ProbeCommand();
const Command& FetchCommand();
const Command& KeywordsCommand();
const Command& AuctionsCommand();
const Command& WholesaleCommand();
const Command& WatchCommand();
const Command& HotItemsCommand();
const Command& QueryFileCommand();
const Command& RelatedCommand();
const Command& SearchTermsCommand();

// `text` in lines of at most `width` columns, each after `indent` blanks, broken between words.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width = 80);
// "  --name VALUE" and its help wrapped beside it, from column 24 (below it when too long).
std::string HelpEntry(std::string_view left, std::string_view help);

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

// Says what an export did, as the desktop program's message would; kExitDone written,
// kExitNotWritten otherwise.
int ReportExport(CommandRun& run, const ExportResult& result);

// The probe, as at start-up; the commands that read vendor files need its answer.
std::optional<std::string> VendorBase(CommandRun& run);

// "--export FILE" and "--report FILE", with the help of the command's list.
CliOption ExportOption(std::string_view help);
CliOption ReportOption(std::string_view help);
// Usage errors for "--export" and "--report" naming one file: the report would overwrite the list.
void RefuseSameFile(const Arguments& args);

// The value of `option` as a whole number from 0 that fits 32 bits.
std::int32_t WholeNumber(std::string_view option, std::string_view text);

} // namespace bidmoor::cli
