// The programs' --help and --version: bidmoor-cli's overall help and each command's own, and the
// desktop program's, which must answer without a display.

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {
namespace {

using test::RunProcess;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        lines.push_back(text.substr(from, end == std::string::npos ? text.npos : end - from));
        from = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The lines of the paragraph that starts with the line `heading`.
std::vector<std::string> Section(const std::string& text, const std::string& heading) {
    std::vector<std::string> section;
    bool in = false;
    for (const std::string& line : Lines(text)) {
        if (in && line.empty()) {
            break;
        }
        if (in) {
            section.push_back(line);
        }
        in = in || line == heading;
    }
    return section;
}

// Each "--name" the text holds.
std::set<std::string> OptionsNamed(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        std::size_t end = at + 2;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) {
            ++end;
        }
        if (end > at + 2) {
            names.insert(text.substr(at, end - at));
        }
        at = end;
    }
    return names;
}

TEST(CliHelp, EveryCommandPrintsItsOwnUsageAndExitsZero) {
    const auto overall = RunProcess({BIDMOOR_CLI, "--help"});
    ASSERT_EQ(overall.exitCode, 0);
    EXPECT_EQ(overall.err, "");
    EXPECT_EQ(overall.out.rfind("Usage: bidmoor-cli [--settings FILE] COMMAND [ARGS]\n", 0), 0U);
    EXPECT_EQ(RunProcess({BIDMOOR_CLI, "-h"}).out, overall.out);

    // The commands and their synopses, as the overall help lists them.
    std::map<std::string, std::vector<std::string>> synopses;
    for (const std::string& line : Section(overall.out, "Commands:")) {
        if (line.size() > 2 && line[2] != ' ') {
            const std::string synopsis = line.substr(2, line.find("  ", 2) - 2);
            synopses[synopsis.substr(0, synopsis.find(' '))].push_back(synopsis);
        }
    }
    ASSERT_EQ(synopses.size(), 10U) << overall.out;
    // "keywords, auctions, ... and search-terms also take:" the --format option.
    std::set<std::string> formatted;
    for (const std::string& line : Lines(overall.out)) {
        constexpr std::string_view kTail = " also take:";
        if (line.size() > kTail.size() && line.substr(line.size() - kTail.size()) == kTail) {
            std::istringstream words(line.substr(0, line.size() - kTail.size()));
            for (std::string word; words >> word;) {
                if (word.back() == ',') {
                    word.pop_back();
                }
                if (word != "and") {
                    formatted.insert(word);
                }
            }
        }
    }
    EXPECT_EQ(formatted.size(), 6U) << overall.out;

    for (const auto& [command, forms] : synopses) {
        SCOPED_TRACE(command);
        const auto help = RunProcess({BIDMOOR_CLI, command, "--help"});
        ASSERT_EQ(help.exitCode, 0) << help.err;
        EXPECT_EQ(help.err, "");
        // The same from -h, in spite of a wrong option, and before a settings file that is not
        // there is looked at.
        for (const std::vector<std::string>& argv :
             {std::vector<std::string>{BIDMOOR_CLI, command, "-h"},
              {BIDMOOR_CLI, command, "--bogus", "--help"},
              {BIDMOOR_CLI, "--settings", "no-such.ini", command, "--help"}}) {
            const auto again = RunProcess(argv);
            EXPECT_EQ(again.exitCode, 0) << testing::PrintToString(argv);
            EXPECT_EQ(again.out, help.out) << testing::PrintToString(argv);
        }
        // Its usage lines are its synopses in the overall help.
        const auto lines = Lines(help.out);
        ASSERT_GE(lines.size(), forms.size());
        for (std::size_t i = 0; i < forms.size(); ++i) {
            EXPECT_EQ(lines[i], (i == 0 ? "Usage: " : "       ") +
                                    std::string("bidmoor-cli [--settings FILE] ") + forms[i]);
        }
        // Every option its synopses name is described among its options, and --format where the
        // overall help says it is taken.
        std::string options;
        for (const std::string& line : Section(help.out, "Options:")) {
            options += line + "\n";
        }
        EXPECT_NE(options.find("  -h, --help "), std::string::npos) << help.out;
        std::string named;
        for (const std::string& form : forms) {
            named += form + " ";
        }
        const bool query = named.find("QUERY") != std::string::npos;
        for (const std::string& option : OptionsNamed(named)) {
            const bool listed = options.find("  " + option + " ") != std::string::npos ||
                                options.find("  " + option + "\n") != std::string::npos;
            EXPECT_TRUE(listed) << option << "\n" << help.out;
        }
        EXPECT_EQ(options.find("  --format text|csv|json") != std::string::npos,
                  formatted.count(command) == 1)
            << help.out;
        // A command that takes a query describes its options.
        EXPECT_EQ(help.out.find("\n  --bids-gt V | --bids-lt V | --bids-range A B\n") !=
                      std::string::npos,
                  query)
            << help.out;
    }
}

TEST(CliHelp, VersionBeforeTheCommand) {
    const auto r = RunProcess({BIDMOOR_CLI, "--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("bidmoor-cli ") + BIDMOOR_VERSION + "\n");
}

// The environment of a desktop without a display: no platform chosen, no X or Wayland display.
std::vector<std::string> WithoutDisplay(std::vector<std::string> args,
                                        const std::string& platform = {}) {
    std::vector<std::string> argv{"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u",
                                  "DISPLAY",      "-u", "WAYLAND_DISPLAY"};
    if (!platform.empty()) {
        argv.push_back("QT_QPA_PLATFORM=" + platform);
    }
    argv.push_back(BIDMOOR_GUI);
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

TEST(DesktopProgramHelp, HelpAndVersionAnswerWithoutADisplay) {
    const struct {
        std::vector<std::string> args;
        std::string starts;
    } cases[] = {
        {{"--help"}, "Usage: bidmoor [--data-dir]\n"},
        {{"-h"}, "Usage: bidmoor [--data-dir]\n"},
        {{"--data-dir", "--help"}, "Usage: bidmoor [--data-dir]\n"},
        {{"--version"}, std::string("bidmoor ") + BIDMOOR_VERSION + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // As the desktop has it, and with a platform that cannot be loaded: an application
        // object made before the answer would stop the program.
        for (const std::string platform : {"", "no-such-platform"}) {
            const auto r = RunProcess(WithoutDisplay(c.args, platform));
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out.rfind(c.starts, 0), 0U) << r.out;
        }
    }
    const auto help = RunProcess(WithoutDisplay({"--help"}));
    EXPECT_NE(help.out.find("\n  --data-dir "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  --version "), std::string::npos) << help.out;
}

TEST(DesktopProgramHelp, AUsageErrorIsOneLineAndTheWayToTheHelp) {
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        // Qt's own options are taken out before the program reads its own.
        {{"-platform", "offscreen", "-bogus"}, "unknown option '-bogus'"},
        {{"--data-dir=x"}, "--data-dir: takes no value"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> argv{BIDMOOR_GUI};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = RunProcess(argv, {{"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(r.exitCode, 2);
        const std::string expected = "bidmoor: " + c.line + "\nTry 'bidmoor --help'.\n";
        ASSERT_GE(r.err.size(), expected.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - expected.size()), expected);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace bidmoor
