/*
 * Turns the arguments into one command's run and its exit code. The arguments are read twice:
 * first the global options up to the command's name, then the rest against the options of the
 * command found in the table. Help and version are answered before any settings file is looked
 * for. A usage error at any stage is thrown as UsageError and ends in a single handler, which
 * prints the fault and points to the help. The overall help is put together from the same command
 * table, so a command added there is both found and listed.
 */
#include "app/cli.h"

#include "app/cli/command.h"
#include "app/cli/list_format.h"
#include "app/cli/query_options.h"
#include "app/startup.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

namespace cli {

std::span<const Command* const> Commands() {
    // The order here is the order of the overall help. The array is static because the returned
    // span refers to it after the call.
    static const Command* const commands[] = {
        &ProbeCommand(),     &FetchCommand(),       &KeywordsCommand(), &AuctionsCommand(),
        &WholesaleCommand(), &WatchCommand(),       &HotItemsCommand(), &QueryFileCommand(),
        &RelatedCommand(),   &SearchTermsCommand(),
    };
    return commands;
}

} // namespace cli

namespace {

using namespace cli;

// The options before the command.
const std::vector<CliOption> kGlobalOptions{
    {"settings", "FILE", "read this settings file"},
    {"version", {}, "show the version"},
};

// Printed through Wrapped, which sets the line breaks itself; the breaks between these literals do
// not show.
constexpr std::string_view kArgumentsHelp =
    "A command's options come after its name, as \"--name VALUE\" or \"--name=VALUE\"; \"--\" "
    "ends them, so that an argument after it is taken as it stands, even when it starts with "
    "\"-\". An option given twice counts once, with its last value (--category of a query adds "
    "one). A usage error prints one line naming the option or argument, and the way to the "
    "command's help: bidmoor-cli COMMAND --help.";

constexpr std::string_view kExitStatusHelp =
    "Exit status: 0 done, 1 the vendor server cannot be reached, the page of fetch or "
    "search-terms cannot be read, or a query file cannot be read or saved, 2 usage error, 3 no "
    "such category or the export failed, 4 the load or query stopped on an error.";

// "a, b and c".
std::string Listed(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For three names the separators are "", ", " and " and "; for two they are "" and " and
        // ", and a single name stands alone.
        text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

std::string OverallHelp() {
    std::string help = "Usage: bidmoor-cli [--settings FILE] COMMAND [ARGS]\n"
                       "       bidmoor-cli COMMAND --help\n"
                       "\n"
                       "Commands:\n";
    std::vector<std::string_view> formatted;
    for (const Command* command : Commands()) {
        for (const Usage& usage : command->usages) {
            help += HelpEntry(usage.synopsis, usage.summary);
        }
        // Gathered for one shared note below the list, so the --format text is not repeated under
        // each command.
        if (command->TakesOption("format")) {
            formatted.push_back(command->name);
        }
    }
    const CliOption format = FormatOption();
    help += "\n" + Listed(formatted) + " also take:\n";
    help += HelpEntry("--format " + std::string(format.valueName), format.help);
    (help += '\n') += QueryHelp();
    help += "\nOptions:\n";
    // The indexes here and below follow the order of kGlobalOptions: 0 is settings, 1 is version.
    // Reordering that table would exchange the two help texts.
    help += HelpEntry("--settings FILE", kGlobalOptions[0].help);
    help += HelpEntry("--help", "show this help");
    help += HelpEntry("--version", kGlobalOptions[1].help);
    (help += '\n') += Wrapped(kArgumentsHelp, 0);
    (help += '\n') += Wrapped(kExitStatusHelp, 0);
    return help;
}

const Command* CommandNamed(std::string_view name) {
    const auto commands = Commands();
    // The name must match exactly; there are no abbreviations and case counts.
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const Command* command) { return command->name == name; });
    return found == commands.end() ? nullptr : *found;
}

// The one line of a usage error and the way to the help: the command's, or the overall one
// when no command was given.
int ReportUsageError(std::ostream& err, const std::string& what, const Command* command) {
    // A fault after "auctions" was recognised gives "Try 'bidmoor-cli auctions --help'."; with no
    // command it gives "Try 'bidmoor-cli --help'."
    err << "bidmoor-cli: " << what << "\nTry 'bidmoor-cli "
        << (command == nullptr ? std::string() : std::string(command->name) + " ") << "--help'.\n";
    return kExitUsage;
}

} // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // Skips the program's name. With an argc of 0 both ends are argv, so the range is empty
    // instead of starting past its end.
    const std::vector<std::string> all(argv + std::min(argc, 1), argv + argc);
    // Declared outside the try block so that the handler knows whether a command had been
    // recognised when the fault was thrown.
    const Command* command = nullptr;
    try {
        // Stops at the command's name: of "--settings my.conf auctions usa --export a.csv" this
        // reads the first two words and leaves "auctions usa --export a.csv" as positional
        // arguments for the second reading.
        const Arguments global(kGlobalOptions, all, OptionsEnd::AtFirstArgument);
        if (global.HelpAsked()) {
            out << OverallHelp();
            return kExitDone;
        }
        if (global.Has("version")) {
            out << "bidmoor-cli " << BIDMOOR_VERSION << '\n';
            return kExitDone;
        }
        const std::vector<std::string>& rest = global.Positional();
        if (rest.empty()) {
            throw UsageError{"no command given"};
        }
        command = CommandNamed(rest.front());
        if (command == nullptr) {
            throw UsageError{"unknown command '" + rest.front() + "'"};
        }
        const Arguments args(command->AllOptions(),
                             std::vector<std::string>(rest.begin() + 1, rest.end()));
        if (args.HelpAsked()) {
            out << command->Help();
            return kExitDone;
        }
        std::string settingsPath = global.Value("settings").value_or("");
        // An empty value, as in "--settings=", counts as not given. If the search finds no file
        // either, the path stays empty and CommandRun::settings() takes the defaults. A file named
        // by the user has to exist.
        if (settingsPath.empty()) {
            settingsPath = FindSettingsFile(err).value_or("");
        } else if (!std::filesystem::exists(settingsPath)) {
            throw UsageError{"--settings: no such file '" + settingsPath + "'"};
        }
        CommandRun run(*command, args, settingsPath, out, err);
        // A command can still throw UsageError while it runs, as RefuseTogether and WholeNumber
        // do, so the call stays inside the try block.
        return command->run(run);
    } catch (const UsageError& error) {
        return ReportUsageError(err, error.what, command);
    }
}

} // namespace bidmoor
