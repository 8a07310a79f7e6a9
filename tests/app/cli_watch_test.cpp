/*
 * Runs the command-line program's watch command as a child process against page servers on this
 * machine, and checks its output, exit code and the requests the servers saw. The fixture holds
 * one server for each site and a settings file that points the program at both, so a request to
 * the wrong site shows up. Runs that end by themselves go through Cli, which hands back the
 * finished result. The interrupt tests use WatchProcess instead, which leaves the child running
 * with its output on a pipe. Pages are set or held before the child starts, as it may ask for them
 * at once.
 */
#include "sample_server.h"
#include "support/item_page_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace bidmoor {
namespace {

using test::ItemPageServer;
using test::RunProcess;

std::string Running(const std::string& price, int bids) {
    return "<table><tr><td>Current bid:</td><td><b>" + price +
           "</b></td></tr>\r\n<tr><td>History:</td><td><a href=\"/b\">" + std::to_string(bids) +
           " bids</a></td></tr></table>\r\n";
}

// A newline ends a line rather than starting another, so "a\nb\n" gives "a" and "b" with no empty
// third entry, while an empty line in the middle is kept. Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        // Without a further newline end is npos; the count is then larger than what is left, and
        // substr stops at the end of the text.
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos) {
            break;
        }
        from = end + 1;
    }
    return lines;
}

class CliWatchTest : public testing::Test {
protected:
    // Both servers are members and so already constructed here, which is why their hosts can go
    // into the file.
    void SetUp() override {
        test::WriteFile(settings_, "[usa]\nitem_host=" + usa_.ItemHost() +
                                       "\n[uk]\nitem_host=" + uk_.ItemHost() +
                                       "\n[network]\nconnect_timeout=5\nstall_timeout=20\n");
    }
    test::ProcessResult Cli(std::vector<std::string> args) {
        std::vector<std::string> argv{BIDMOOR_CLI, "--settings", settings_, "watch"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProcess(argv, {}, dir_.path());
    }

    ItemPageServer usa_;
    ItemPageServer uk_;
    test::TempDir dir_;
    // Built from dir_, so it has to stay declared after it: members are initialised in the order
    // of declaration.
    std::string settings_ = dir_.File("bidmoor.ini");
};

TEST_F(CliWatchTest, OneUpdatePrintsEachItemInTheOrderGiven) {
    usa_.SetPage("30", Running("US $3.00", 4));
    usa_.SetPage("10", "Ended: Jun-01 Winning bid: <b>US $9.50</b> History: <a>12 bids</a>");
    usa_.SetPage("20", "<p>Buy It Now price: $20.00</p>");
    const auto r = Cli({"30", "10", "20", "40", "10"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "30\tUS $3.00\t4 \tNo\n"
                     "10\tUS $9.50\t12 \tYes\n"
                     "20\tBuy It Now\t-\tNo\n"
                     "40\tInvalid\tInvalid\tInvalid\n");
    // The second 10 is refused as the dialog refuses it, and read once.
    EXPECT_EQ(r.err, "Item is already in the list\n");
    // Item 40 has no page but is still asked for, so the four requests are 30, 10, 20 and 40.
    EXPECT_EQ(usa_.Requested().size(), 4u);
    EXPECT_TRUE(uk_.Requested().empty());
}

TEST_F(CliWatchTest, SiteUkReadsTheUkItemPages) {
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA34.00"
    // would not be the byte A3 and then a 4. The same single byte is expected in the output.
    uk_.SetPage("5", Running("\xA3"
                             "4.00",
                             1));
    const auto r = Cli({"--site", "uk", "5"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "5\t\xA3"
                     "4.00\t1 \tNo\n");
    EXPECT_EQ(uk_.Targets(), (std::vector<std::string>{"/ws/eBayISAPI.dll?ViewItem&item=5"}));
    EXPECT_TRUE(usa_.Requested().empty());
}

// Three updates a second apart on the sample marketplace, whose running auction moves with every
// request: the first update prints every row, the later ones only the row that changed, each
// after the local time.
TEST(CliWatchSample, EveryPrintsChangedRowsAfterTheTime) {
    sample::SampleOptions options;
    options.changingItems = true;
    sample::SampleServer server(options);
    ASSERT_TRUE(server.Start());
    test::TempDir dir;
    ASSERT_TRUE(server.WriteSettings(dir.File("sample.ini")));
    const auto r = RunProcess({BIDMOOR_CLI, "--settings", dir.File("sample.ini"), "watch", "1000",
                               "1005", "1006", "--every", "1", "--count", "3"},
                              {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // Three rows from the first update and one from each of the two later ones: 3 + 1 + 1. This
    // must be an ASSERT, since the rows are read by fixed index below.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    // A time to the second, then a signed offset from UTC such as +02:00.
    const std::regex stamp(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        // The field is stored before the test for a missing tab, so the last field is kept even
        // when it is empty.
        for (std::size_t from = 0;;) {
            const auto tab = line.find('\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        ASSERT_EQ(fields.size(), 5u) << line;
        EXPECT_TRUE(std::regex_match(fields[0], stamp)) << line;
        // The time is dropped, so the columns from here on are 0 number, 1 price, 2 bids and 3
        // ended.
        rows.push_back(std::vector<std::string>(fields.begin() + 1, fields.end()));
    }
    const std::vector<std::string> numbers{rows[0][0], rows[1][0], rows[2][0], rows[3][0],
                                           rows[4][0]};
    EXPECT_EQ(numbers, (std::vector<std::string>{"1000", "1005", "1006", "1000", "1000"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"1005", "Buy It Now", "-", "No"}));
    EXPECT_EQ(rows[2][3], "Yes");
    // The running auction: a higher price and one more bid at every update.
    for (std::size_t i : {3u, 4u}) {
        // Rows 1 and 2 belong to other items, so row 3 is measured against row 0, and row 4
        // against row 3.
        const std::vector<std::string>& before = i == 3 ? rows[0] : rows[3];
        // The offset of 4 steps over a prefix like that of "US $3.00"; atof would give 0 if it
        // started on the letters.
        EXPECT_DOUBLE_EQ(std::atof(rows[i][1].c_str() + 4) - std::atof(before[1].c_str() + 4), 1.25)
            << rows[i][1];
        EXPECT_EQ(std::atoi(rows[i][2].c_str()), std::atoi(before[2].c_str()) + 1);
        EXPECT_EQ(rows[i][3], "No");
    }
}

// bidmoor-cli watch running on its own, its standard output read through a pipe.
class WatchProcess {
public:
    // On failure pid_ stays -1, so a test asserts Running() before it reads anything. The
    // arguments are taken by value because argv needs pointers to writable strings that live until
    // the spawn.
    explicit WatchProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its own write end, or the reads would never meet the end of the
        // output after the child has gone.
        close(out[1]);
        out_ = out[0];
    }
    // Covers a test that returns early on a failed ASSERT: the child is killed and reaped. After
    // Interrupt pid_ is -1 and only the pipe is left to close.
    ~WatchProcess() {
        if (out_ >= 0) {
            close(out_);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    WatchProcess(const WatchProcess&) = delete;
    WatchProcess& operator=(const WatchProcess&) = delete;

    bool Running() const { return pid_ > 0; }
    // Reads byte by byte so that nothing after the newline is taken from the pipe; Interrupt can
    // then return exactly what followed. It blocks until a newline or the end of the output.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (read(out_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    // Ctrl-C, then what it printed after and its exit code (-1: not a normal exit).
    std::pair<std::string, int> Interrupt() {
        // The output is drained before the wait, so a child with much left to print cannot block
        // on a full pipe while this process waits for it.
        kill(pid_, SIGINT);
        std::string rest;
        char c = 0;
        while (read(out_, &c, 1) == 1) {
            rest += c;
        }
        int status = 0;
        const bool waited = waitpid(pid_, &status, 0) == pid_;
        // The number may be reused once the child is reaped, so the destructor must not signal it.
        pid_ = -1;
        return {rest, waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

TEST_F(CliWatchTest, InterruptEndsTheRepeatCleanly) {
    usa_.SetPage("8", Running("$8.00", 8));
    WatchProcess watch({BIDMOOR_CLI, "--settings", settings_, "watch", "8", "--every", "3600"});
    ASSERT_TRUE(watch.Running());
    // Having the row in hand shows that the first update is over, so the signal falls into the
    // pause and not into the fetch.
    const std::string printed = watch.ReadLine();
    EXPECT_NE(printed.find("\t8\t$8.00\t8 \tNo"), std::string::npos) << printed;
    // Waiting out its hour when interrupted.
    EXPECT_EQ(watch.Interrupt(), (std::pair<std::string, int>{"", 0}));
    EXPECT_EQ(usa_.Requested().size(), 1u);
}

// Interrupted while a page is still on its way (within its stall time): the page is cancelled
// and nothing of the unfinished update is printed.
TEST_F(CliWatchTest, InterruptMidUpdateEndsAtOnce) {
    usa_.SetPage("8", Running("$8.00", 8));
    usa_.Hold("9");
    WatchProcess watch({BIDMOOR_CLI, "--settings", settings_, "watch", "8", "9"});
    ASSERT_TRUE(watch.Running());
    // Without this wait the signal could arrive before item 9 was even requested.
    ASSERT_TRUE(usa_.WaitHeld("9"));
    EXPECT_EQ(watch.Interrupt(), (std::pair<std::string, int>{"", 0}));
    EXPECT_TRUE(usa_.IsHeld("9"));
}

TEST_F(CliWatchTest, UsageErrors) {
    // Each entry breaks one rule. --count is refused without --every, though the sample test above
    // uses the two together.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--site", "fr", "1"},
        {"12a"},
        {"1", "--every"},
        {"1", "--every", "0"},
        {"1", "--every", "x"},
        {"1", "--count", "2"},
        {"1", "--every", "1", "--count", "-1"},
        {"--site"},
    };
    for (const auto& args : bad) {
        const auto r = Cli(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        // Two lines: the message itself and the hint.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_TRUE(r.err.ends_with("\nTry 'bidmoor-cli watch --help'.\n")) << r.err;
    }
    // The arguments are refused before any page is fetched, even where a valid item number comes
    // first.
    EXPECT_TRUE(usa_.Requested().empty());
}

} // namespace
} // namespace bidmoor
