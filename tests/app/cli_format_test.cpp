// bidmoor-cli's --format csv|json, read back by Python's json module, and the hot item query's
// progress line on a terminal; run as a child against the sample marketplace.

#include "export/list_export.h"
#include "support/sample_suite.h"
#include "support/test_support.h"
#include "text/windows1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using test::RunProcess;

// Keeps empty parts, so n separators give n + 1 parts: "a,,b" at "," gives "a", "" and "b", and an
// empty text gives one empty part. The separator must not be empty, or the search would never
// advance.
std::vector<std::string> Split(std::string_view text, std::string_view sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find(sep, from);
        parts.emplace_back(text.substr(from, at == std::string::npos ? text.npos : at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + sep.size();
    }
}

// The text layout's rows: the lines after `skip` heading lines, without their CR, split at `sep`.
std::vector<std::vector<std::string>> TextRows(const std::string& text, std::size_t skip,
                                               std::string_view sep) {
    std::vector<std::vector<std::string>> rows;
    auto lines = Split(text, "\n");
    // A text ending in a newline leaves an empty last part, which is not a row: "a\nb\n" splits
    // into "a", "b" and "".
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    // When there are no more lines than headings, the result is empty; callers check the number of
    // rows themselves.
    for (std::size_t i = skip; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        rows.push_back(Split(line, sep));
    }
    return rows;
}

// Two digits make one byte: "4c61" gives "La". An odd last digit is ignored, an empty string gives
// an empty value, and a pair that does not start with a hex digit makes std::stoi throw, which
// fails the test.
std::string FromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// The keys are held once for the whole list; a row's values stand in the same order.
struct JsonList {
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> rows; // UTF-8 values
};

class CliFormatTest : public test::SampleSuite {
protected:
    // Written before any command runs, since Argv names this file in each command line.
    void SetUp() override { ASSERT_TRUE(server_->WriteSettings(settingsFile_)); }

    // Kept apart from Cli because the terminal test puts its own launcher in front of the same
    // command line.
    std::vector<std::string> Argv(std::vector<std::string> args) const {
        std::vector<std::string> argv{BIDMOOR_CLI, "--settings", settingsFile_};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    test::ProcessResult Cli(std::vector<std::string> args) const {
        return RunProcess(Argv(std::move(args)), {}, dir_.path());
    }
    // The list as Python's json module reads it; fails the test when it is no list of objects
    // of strings.
    JsonList ReadJson(const std::string& text) const {
        // Each call overwrites the same file. The script answers with the key names on the first
        // line and one line per object after it, the values in hex, so a comma or newline inside a
        // value cannot disturb the splitting.
        const std::string file = dir_.File("list.json");
        test::WriteFile(file, text);
        const auto r = RunProcess({BIDMOOR_PYTHON, BIDMOOR_TEST_SCRIPTS "/json_check.py", file});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        JsonList list;
        auto lines = Split(r.out, "\n");
        // EXPECT_EQ has already recorded the failure but does not return, so the caller gets an
        // empty list and its own checks go on from there.
        if (lines.empty() || r.exitCode != 0) {
            return list;
        }
        list.keys = Split(lines[0], ",");
        // Splitting an empty line gives one empty name, which stands for no keys at all.
        if (list.keys == std::vector<std::string>{""}) {
            list.keys.clear();
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty()) {
                continue;
            }
            std::vector<std::string> row;
            // An empty field becomes an empty value, so the values after it keep their positions.
            for (const auto& hex : Split(lines[i], ",")) {
                row.push_back(FromHex(hex));
            }
            list.rows.push_back(std::move(row));
        }
        return list;
    }
    std::string Host(const char* host) const {
        return std::string("http://") + host + ":" + std::to_string(server_->Port()) + "/";
    }
    // Taken from the catalogue, so the queries do not depend on a category name written into the
    // test.
    static std::string FirstUsaCategory() { return Catalog(SiteId::USA).top.front().name; }

    test::TempDir dir_;
    // Built from dir_, which must therefore stay declared before it.
    std::string settingsFile_ = dir_.File("bidmoor.ini");
};

// One command with what its JSON should hold. The expected values come from the command's own text
// output, so the sample data is not repeated here; textFields brings the text's columns into the
// order of the keys.
struct ListKind {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> keys;
    // The fields before the address, taken from the text output of the same command.
    std::function<std::vector<std::vector<std::string>>(const std::string& text)> textFields;
    const char* addressHost;
};

TEST_F(CliFormatTest, JsonOfEveryListKindHoldsWhatTheTextShows) {
    const std::vector<ListKind> kinds{
        {"keywords",
         {"keywords", "usa"},
         {"keywords", "address"},
         [](const std::string& text) {
             std::vector<std::vector<std::string>> rows;
             for (const auto& fields : TextRows(text, 4, "\t\t\t\t")) {
                 // at() throws on a row with too few columns, so a changed text layout fails the
                 // test instead of reading past the end.
                 rows.push_back({fields.at(1)});
             }
             return rows;
         },
         "search.usa.localhost"},
        {"auctions",
         {"auctions", "uk"},
         {"auction", "count", "percent_of_total_items", "address"},
         [](const std::string& text) {
             std::vector<std::vector<std::string>> rows;
             for (const auto& f : TextRows(text, 4, "\t\t")) {
                 // The text puts the count before the auction, so columns 2, 1 and 3 give auction,
                 // count and percentage.
                 rows.push_back({f.at(2), f.at(1), f.at(3)});
             }
             return rows;
         },
         "listings.uk.localhost"},
        {"hot-items",
         {"hot-items", "--category", FirstUsaCategory(), "--depth", "2"},
         {"time_left", "item_title", "price", "bids", "address"},
         [](const std::string& text) {
             std::vector<std::vector<std::string>> rows;
             for (const auto& f : TextRows(text, 4, "\t\t\t")) {
                 // The text's order is time left, bids, price, title; taking 0, 3, 2, 1 gives the
                 // order of the keys.
                 rows.push_back({f.at(0), f.at(3), f.at(2), f.at(1)});
             }
             return rows;
         },
         "cgi.usa.localhost"},
        {"watch",
         {"watch", "1000", "1003", "1005", "1007"},
         {"item_no", "price", "bids", "ended", "address"},
         [](const std::string& text) { return TextRows(text, 0, "\t"); },
         "cgi.usa.localhost"},
        {"related",
         {"related", "lamp1"}, // one page: its rows in page order
         {"time_left", "item_title", "price", "bids", "address"},
         [](const std::string& text) {
             std::vector<std::vector<std::string>> rows;
             for (const auto& f : TextRows(text, 4, "\t\t\t")) {
                 // Same columns as the hot items, so the same reordering.
                 rows.push_back({f.at(0), f.at(3), f.at(2), f.at(1)});
             }
             return rows;
         },
         "cgi.usa.localhost"},
        {"search-terms",
         {"search-terms", "ipod"},
         {"rank", "occurrences", "search_term"},
         [](const std::string& text) { return TextRows(text, 0, "\t"); },
         ""},
    };
    for (const ListKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const auto text = Cli(kind.args);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        auto args = kind.args;
        args.insert(args.end(), {"--format", "json"});
        const auto json = Cli(args);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        // Standard error says what it said for the text.
        EXPECT_EQ(json.err, text.err);

        const auto expected = kind.textFields(text.out);
        // Guards against a comparison of two empty or nearly empty lists, which would pass without
        // proving much.
        ASSERT_GE(expected.size(), 3U);
        const JsonList list = ReadJson(json.out);
        EXPECT_EQ(list.keys, kind.keys);
        ASSERT_EQ(list.rows.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(list.rows[i].size(), kind.keys.size());
            // Runs over the fields taken from the text only; where the list has an address, its
            // start is checked separately below.
            for (std::size_t f = 0; f < expected[i].size(); ++f) {
                // The text output is in Windows-1252 and the JSON in UTF-8, so a pound sign is the
                // byte A3 in one and C2 A3 in the other.
                EXPECT_EQ(list.rows[i][f], Utf8FromWindows1252(expected[i][f])) << i << "/" << f;
            }
            if (*kind.addressHost != 0) {
                // rfind with position 0 can match only at the start, so this asks whether the
                // address begins with the host and port of the sample server.
                EXPECT_EQ(list.rows[i].back().rfind(Host(kind.addressHost), 0), 0U)
                    << list.rows[i].back();
            }
        }
    }
}

TEST_F(CliFormatTest, CsvIsWhatTheExportWritesAndTextIsTheDefault) {
    const std::string file = dir_.File("auctions.csv");
    const auto exported = Cli({"auctions", "usa", "--export", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto csv = Cli({"auctions", "usa", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // Compared byte for byte, line ends included.
    EXPECT_EQ(csv.out, test::ReadFile(file));
    EXPECT_EQ(csv.out.rfind("Auction,Count,% Of Total Items,Address\r\n", 0), 0U);

    const auto plain = Cli({"auctions", "usa"});
    // With the option given twice, the last one counts: json is overridden by text, and the output
    // equals that of a command without the option.
    const auto text = Cli({"auctions", "usa", "--format", "json", "--format", "text"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, plain.out);
}

TEST_F(CliFormatTest, WatchEveryPrintsItsChangesAsOneJsonArray) {
    const auto r =
        Cli({"watch", "1000", "1001", "--every", "1", "--count", "2", "--format", "json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonList list = ReadJson(r.out);
    EXPECT_EQ(list.keys,
              (std::vector<std::string>{"time", "item_no", "price", "bids", "ended", "address"}));
    // Unchanged pages: the second update prints nothing.
    ASSERT_EQ(list.rows.size(), 2U);
    // The time comes first in this list, which puts the item number at index 1.
    EXPECT_EQ(list.rows[0][1], "1000");
    EXPECT_EQ(list.rows[1][1], "1001");
}

TEST_F(CliFormatTest, AFormatThatIsNoneOfTheThreeIsAUsageError) {
    // Besides unknown names, these cover a missing value, a name in the wrong case, and csv, valid
    // elsewhere, together with --tree.
    const std::vector<std::vector<std::string>> bad{
        {"auctions", "usa", "--format", "xml"},
        {"auctions", "usa", "--format"},
        {"watch", "1000", "--format", "JSON"},
        {"keywords", "usa", "--tree", "--format", "csv"},
        {"hot-items", "--category", "x", "--format", "tsv"},
    };
    for (const auto& args : bad) {
        const auto r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args.back();
        // One line naming the option, then the way to the command's help.
        EXPECT_EQ(r.err.rfind("bidmoor-cli: ", 0), 0U) << r.err;
        EXPECT_NE(r.err.find("--format"), std::string::npos) << r.err;
        // Two newlines mean exactly the two lines, with no further usage text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nTry 'bidmoor-cli " + args[0] + " --help'.\n")) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CliFormatTest, HotItemsShowsItsProgressOnATerminalOnly) {
    const std::vector<std::string> query{"hot-items", "--category", FirstUsaCategory(), "--depth",
                                         "2"};
    const auto piped = Cli(query);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // The lower-case word belongs to the progress line; the summary writes "Pages", so it does not
    // match here.
    EXPECT_EQ(piped.err.find("pages"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    const auto summary = piped.err.find("Searched : ");
    ASSERT_NE(summary, std::string::npos);
    // "Searched : " has 11 characters, and the count runs from there to the next blank: "Searched
    // : 12 Pages" gives "12".
    const std::string pages =
        piped.err.substr(summary + 11, piped.err.find(' ', summary + 11) - summary - 11);

    // The script comes first and the whole command line follows as its arguments; what the
    // terminal received is read from the script's standard output.
    std::vector<std::string> argv{BIDMOOR_PYTHON, BIDMOOR_TEST_SCRIPTS "/pty_stderr.py"};
    const auto cli = Argv(query);
    argv.insert(argv.end(), cli.begin(), cli.end());
    const auto terminal = RunProcess(argv, {}, dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.out << terminal.err;
    const std::string& seen = terminal.out;
    // Rewritten in place from 0 up to the final count, then blanked before the summary.
    EXPECT_EQ(seen.find("\rSearched 0 pages"), 0U) << seen;
    // The count is that of the piped run, so both runs must search the same number of pages.
    const std::string last = "\rSearched " + pages + " pages";
    const auto lastAt = seen.rfind(last);
    ASSERT_NE(lastAt, std::string::npos) << seen;
    // The completion message stands on a line of its own, the progress blanked before it.
    const auto message = seen.find("All data has been extracted");
    ASSERT_NE(message, std::string::npos) << seen;
    // The carriage return just before the message shows that it starts at the left edge, over the
    // blanked progress.
    EXPECT_EQ(seen[message - 1], '\r') << seen;
    // As many blanks as the progress line has characters after its carriage return. With 12 pages,
    // "Searched 12 pages" has 17, so 17 blanks stand between two carriage returns.
    const std::string blanked = "\r" + std::string(last.size() - 1, ' ') + "\r";
    const auto summaryAt = seen.find("Searched : " + pages + " Pages");
    ASSERT_NE(summaryAt, std::string::npos) << seen;
    EXPECT_EQ(seen.substr(summaryAt - blanked.size(), blanked.size()), blanked) << seen;
}

} // namespace
} // namespace bidmoor
