/*
 * Reads a command's arguments and gives the commands what they share: settings, help text, export
 * reports and checks on option values. Arguments pass through Prepare, which rewrites them for
 * QCommandLineParser and records the first fault in the user's own spelling, and then through the
 * parser, whose results are kept as plain strings in the order given. Prepare and the parser must
 * agree on where options end and which of them take values, or faults would be reported for the
 * wrong argument. Faults leave as UsageError, which the caller turns into a message and an exit
 * code.
 */
#include "app/cli/command.h"

#include "app/cli/query_options.h"
#include "app/startup.h"
#include "net/transfer_engine.h"
#include "text/numbers.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

namespace bidmoor::cli {

namespace {

// Arguments are bytes; Latin-1 carries every byte through QString and back unchanged.
QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// An argument that names an option, read as QCommandLineParser reads it in its long option mode:
// one or two dashes, then the name up to any "=".
struct OptionToken {
    std::string_view shown; // the argument up to "="
    // For "-export=a.csv", `shown` is "-export", `name` is "export" and `hasValue` is true. The
    // views point into the argument, which must outlive the token.
    std::string_view name;
    bool hasValue = false;
};

std::optional<OptionToken> AsOption(std::string_view arg) {
    // A lone "-" is an ordinary argument, and "--" is the end of the options; neither names an
    // option. The size check also makes arg[1] below valid.
    if (arg.size() < 2 || arg.front() != '-' || arg == "--") {
        return std::nullopt;
    }
    const std::size_t equals = arg.find('=');
    OptionToken token;
    token.shown = arg.substr(0, equals);
    token.name = token.shown.substr(arg[1] == '-' ? 2 : 1);
    token.hasValue = equals != std::string_view::npos;
    return token;
}

bool IsHelp(std::string_view name) {
    return name == "help" || name == "h";
}

// The result points into `options`, so it is valid no longer than the span's storage; null means
// no such option.
const CliOption* FindOption(std::span<const CliOption> options, std::string_view name) {
    const auto found = std::find_if(options.begin(), options.end(),
                                    [&](const CliOption& option) { return option.name == name; });
    return found == options.end() ? nullptr : &*found;
}

// What the parser is given: each "--name A B" of a two-valued option joined into "--name=A,B",
// and the first fault of the arguments in the parser's reading, named as the user wrote it.
struct Prepared {
    QStringList args;
    std::optional<std::string> fault;
};

// Walks the arguments once, stepping over each option's values so that they are not mistaken for
// options. It never throws: the fault is handed back, because a request for help elsewhere in the
// arguments has to win over it.
Prepared Prepare(std::span<const CliOption> options, const std::vector<std::string>& args,
                 OptionsEnd end) {
    Prepared prepared;
    // The parser skips the program's name.
    prepared.args << QStringLiteral("bidmoor-cli");
    const auto fault = [&](std::string_view shown, std::string_view what) {
        // Later faults are dropped, so the message names the leftmost one.
        if (!prepared.fault) {
            prepared.fault = std::string(shown) + std::string(what);
        }
    };
    std::size_t at = 0;
    for (; at < args.size() && args[at] != "--"; ++at) {
        const std::string& arg = args[at];
        const auto token = AsOption(arg);
        // The command's name ends the global options; the loop at the end copies it and all that
        // follows unread.
        if (!token && end == OptionsEnd::AtFirstArgument) {
            break;
        }
        prepared.args << Latin1(arg);
        if (!token) {
            continue;
        }
        const CliOption* known = FindOption(options, token->name);
        const bool flag = IsHelp(token->name) || (known != nullptr && known->valueName.empty());
        // Complete in one argument: a flag, or "--name=VALUE". A two-valued option written this
        // way is expected to hold its values joined already, as "--name=A,B".
        if (flag || (known != nullptr && token->hasValue)) {
            if (flag && token->hasValue) {
                fault(token->shown, ": takes no value");
            }
            continue;
        }
        if (known == nullptr) {
            // These two are known when the global options are read, so they get here when written
            // after the command, where "unknown option" would mislead.
            if (token->name == "settings" || token->name == "version") {
                fault(token->shown, " goes before the command");
            } else {
                fault("unknown option '" + std::string(token->shown), "'");
            }
            continue;
        }
        // The values still present after this option, at most the number it takes. `at` is below
        // args.size(), so the subtraction cannot wrap.
        const std::size_t left = std::min<std::size_t>(args.size() - at - 1, known->values);
        if (left < static_cast<std::size_t>(known->values)) {
            fault(token->shown, known->values == 1 ? ": needs a value" : ": needs two values, A B");
        }
        if (known->values == 1 || left == 0) {
            if (left > 0) {
                // The next argument is taken as the value whatever it looks like: after
                // "--export", even "--help" is a file name.
                prepared.args << Latin1(args[++at]);
            }
            continue;
        }
        // The parser knows one value per option, so for a two-valued option called "range",
        // "--range 5 20" becomes "--range=5,20". It replaces the bare "--range" appended above,
        // and `at` then skips both values. With one value left the joined text is incomplete, but
        // the fault is already recorded.
        std::string joined = args[at + 1];
        if (left > 1) {
            (joined += ',') += args[at + 2];
        }
        prepared.args.back() = Latin1("--" + std::string(known->name) + "=" + joined);
        at += left;
    }
    // Starts at "--" itself, when there is one, so the parser too stops reading options there.
    for (; at < args.size(); ++at) {
        prepared.args << Latin1(args[at]);
    }
    return prepared;
}

} // namespace

Arguments::Arguments(std::span<const CliOption> options, const std::vector<std::string>& args,
                     OptionsEnd end) {
    QCommandLineParser parser;
    // "-name" is "--name", never a bundle of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The parser has to stop where Prepare stopped; otherwise it would read the command's own
    // options as unknown global ones.
    if (end == OptionsEnd::AtFirstArgument) {
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
    }
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, {}));
    for (const CliOption& option : options) {
        // An empty value name makes the option a flag for the parser, the same test Prepare uses.
        parser.addOption(QCommandLineOption(Latin1(option.name), {}, Latin1(option.valueName)));
    }
    const Prepared prepared = Prepare(options, args, end);
    const bool parsed = parser.parse(prepared.args);
    // Asked before any fault is thrown, so "--help" with a mistyped option beside it still shows
    // the help. The given options and positional arguments then stay empty, which is why callers
    // test HelpAsked() first.
    help_ = parser.isSet(QStringLiteral("help"));
    if (help_) {
        return;
    }
    // Prepare's fault goes before the parser's, as it quotes the option the way the user typed it.
    if (prepared.fault) {
        throw UsageError{*prepared.fault};
    }
    if (!parsed) {
        throw UsageError{Bytes(parser.errorText())};
    }
    // The parser keeps each option's values apart; its list of names gives their order.
    std::map<QString, qsizetype> used;
    for (const QString& name : parser.optionNames()) {
        const QStringList values = parser.values(name);
        // For "--category 1 --export a.csv --category 2" the names come as category, export,
        // category and the indexes as 0, 0, 1, which pairs each name with its own value. A flag
        // has no values and is stored with an empty one.
        qsizetype& index = used[name];
        given_.push_back({Bytes(name), index < values.size() ? Bytes(values[index]) : ""});
        ++index;
    }
    for (const QString& arg : parser.positionalArguments()) {
        positional_.push_back(Bytes(arg));
    }
}

bool Arguments::Has(std::string_view name) const {
    return std::any_of(given_.begin(), given_.end(),
                       [&](const GivenOption& option) { return option.name == name; });
}

std::optional<std::string> Arguments::Value(std::string_view name) const {
    // Searched from the back, so the last value given wins. A flag that was given yields an empty
    // string, an absent option yields nothing.
    const auto last = std::find_if(given_.rbegin(), given_.rend(),
                                   [&](const GivenOption& option) { return option.name == name; });
    return last == given_.rend() ? std::nullopt : std::optional<std::string>(last->value);
}

void RefuseTogether(const Arguments& args, std::string_view a, std::string_view b,
                    std::string_view why) {
    if (args.Has(a) && args.Has(b)) {
        std::string what =
            "--" + std::string(a) + " and --" + std::string(b) + " cannot go together";
        if (!why.empty()) {
            (what += ": ") += why;
        }
        throw UsageError{what};
    }
}

CommandRun::CommandRun(const Command& command, const Arguments& args, std::string settingsPath,
                       std::ostream& out, std::ostream& err)
    : command(command), args(args), out(out), err(err), settingsPath_(std::move(settingsPath)) {}

const Settings& CommandRun::settings() {
    // Read on first use and kept, so later calls return the same object. The shared engine gets
    // its limits here, so a command must call this before its first transfer for them to apply to
    // it.
    if (!settings_) {
        settings_ = settingsPath_.empty() ? Settings::Defaults() : Settings::Load(settingsPath_);
        TransferEngine::Shared().SetLimits(
            {settings_->network.maxParallel, settings_->network.maxPerHost});
    }
    return *settings_;
}

std::vector<CliOption> Command::AllOptions() const {
    std::vector<CliOption> all = options;
    if (takesQuery) {
        const auto query = QueryOptions();
        all.insert(all.end(), query.begin(), query.end());
    }
    return all;
}

bool Command::TakesOption(std::string_view option) const {
    // Includes the query options, which `options` alone does not hold.
    const auto all = AllOptions();
    return FindOption(all, option) != nullptr;
}

std::string Command::Help() const {
    std::string help;
    for (const Usage& usage : usages) {
        // Further usages are indented by seven blanks, the length of "Usage: ", so the synopses
        // line up.
        help += help.empty() ? "Usage: " : "       ";
        ((help += "bidmoor-cli [--settings FILE] ") += usage.synopsis) += '\n';
    }
    help += '\n';
    if (usages.size() == 1) {
        help += Wrapped(usages.front().summary, 2);
    } else {
        for (const Usage& usage : usages) {
            help += HelpEntry(usage.synopsis, usage.summary);
        }
    }
    help += "\nOptions:\n";
    // Lists the command's own options; those of a query are described by QueryHelp() below and
    // would otherwise appear twice.
    for (const CliOption& option : options) {
        std::string left = "--" + std::string(option.name);
        if (!option.valueName.empty()) {
            (left += ' ') += option.valueName;
        }
        help += HelpEntry(left, option.help);
    }
    help += HelpEntry("-h, --help", "show this help");
    if (takesQuery) {
        (help += '\n') += QueryHelp();
    }
    return help;
}

// Fills each line with as many words as fit and ends each with a line break. A word longer than
// the width is not split but gets a line of its own, and a text without words gives an empty
// string.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string wrapped;
    std::string line;
    const auto end = [&] {
        if (!line.empty()) {
            ((wrapped += std::string(indent, ' ')) += line) += '\n';
            line.clear();
        }
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = text.find(' ', at);
        const std::string_view word =
            text.substr(at, space == std::string_view::npos ? text.npos : space - at);
        at = space == std::string_view::npos ? text.size() : space + 1;
        // Two spaces in a row give an empty word; dropping it reduces them to one.
        if (word.empty()) {
            continue;
        }
        // The 1 is the space before the word. With an indent of 2 and a width of 10, "alpha" takes
        // "be" (2+5+1+2 is 10) but not "beta" (12), which starts the next line.
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
            end();
        }
        (line += line.empty() ? "" : " ") += word;
    }
    end();
    return wrapped;
}

std::string HelpEntry(std::string_view left, std::string_view help) {
    constexpr std::size_t kColumn = 24;
    std::string entry = "  " + std::string(left);
    const std::string text = Wrapped(help, kColumn);
    // Keeps at least two blanks before the help column: a `left` of 20 characters makes an entry
    // of 22 and stays on the line, one of 21 puts the help on the next line.
    if (entry.size() + 2 > kColumn) {
        return entry + '\n' + text;
    }
    // The wrapped text starts with 24 blanks, and the entry takes the place of as many as it is
    // long. `help` must therefore hold at least one word, since substr would throw on an empty
    // text.
    return entry + text.substr(entry.size());
}

int ReportExport(CommandRun& run, const ExportResult& result) {
    switch (result.outcome) {
    case ExportOutcome::Written:
        run.err << "List Has Been Successfully Exported.\n";
        return kExitDone;
    case ExportOutcome::UnknownExtension:
        run.err << "bidmoor-cli: " << result.fileName
                << ": the extension selects no export form (use .html, .htm, .txt or .csv)\n";
        break;
    case ExportOutcome::CannotCreate:
    case ExportOutcome::WriteFailed:
        run.err << "bidmoor-cli: cannot write " << result.fileName
                << (result.error.empty() ? "" : ": " + result.error) << '\n';
        break;
    }
    // Each outcome other than Written ends here, after its message.
    return kExitNotWritten;
}

std::optional<std::string> VendorBase(CommandRun& run) {
    StreamMessages messages(run.err);
    return SettleVendorBaseUrl(run.settings(), messages);
}

CliOption ExportOption(std::string_view help) {
    return {"export", "FILE", help};
}

CliOption ReportOption(std::string_view help) {
    return {"report", "FILE", help};
}

void RefuseSameFile(const Arguments& args) {
    const auto list = args.Value("export");
    const auto report = args.Value("report");
    if (!list || !report) {
        return;
    }
    // weakly_canonical also accepts a file that does not exist yet, the usual case for an output.
    // It makes "a.csv" and "./a.csv" equal and follows symbolic links. A path it cannot resolve is
    // compared as written.
    const auto resolved = [](const std::string& path) {
        std::error_code error;
        auto full =
            std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
        return error ? std::filesystem::path(path) : full;
    };
    if (*list == *report || resolved(*list) == resolved(*report)) {
        throw UsageError{"--export and --report name the same file: '" + *report + "'"};
    }
}

std::int32_t WholeNumber(std::string_view option, std::string_view text) {
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    // Counts just when the whole text is digits: "", "-3" and "12x" are refused as not a whole
    // number, 2147483647 is accepted and 2147483648 is too large.
    const long long value = LeadingInteger(text);
    if (digits && value <= std::numeric_limits<std::int32_t>::max()) {
        return static_cast<std::int32_t>(value);
    }
    throw UsageError{"--" + std::string(option) + ": '" + std::string(text) + "' is " +
                     (digits ? "too large" : "not a whole number")};
}

} // namespace bidmoor::cli
