/*
 * Exercises the new query, stop and report commands with a fake window and recorded messages in
 * place of real dialogs. Commands ties the parts together, and each test sets the query flag and
 * the row count, issues a command, then compares the messages and window events in order. A new
 * query goes through a prompt, a stop of any running query, the dialog and a closing message. The
 * report depends on two states, the protocol's ready flag and whether the window shows it now.
 */
#include "app/query_commands.h"

#include "support/recording_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// Records what the commands ask of the window.
class FakeWindow final : public QueryCommands::Window {
public:
    // The hook runs inside the call, so a test can imitate what a starting query does before the
    // dialog returns. The result tells the command whether a query was started.
    bool RunQueryDialog() override {
        events.push_back("dialog");
        if (onDialog) {
            onDialog();
        }
        return dialogStarts;
    }
    std::size_t ResultRows() const override { return rows; }
    void StartReportComputation() override { events.push_back("compute"); }
    bool ReportShown() const override { return shown; }
    // Remembers the state, because the next Report command asks ReportShown to choose between
    // showing and hiding.
    void ShowReport(bool show) override {
        shown = show;
        events.push_back(show ? "show report" : "hide report");
    }
    void ShowStopIdle() override { events.push_back("156"); }
    void ShowReportIdle() override { events.push_back("159"); }

    bool dialogStarts = true;
    std::function<void()> onDialog;
    std::size_t rows = 0;
    bool shown = false;
    std::vector<std::string> events;
};

struct Commands {
    // The answer is given to every message box; Yes is the default because most tests need to get
    // past the new-query prompt.
    explicit Commands(MessageAnswer answer = MessageAnswer::Yes) : messages(answer) {}

    // "text|title" of every message shown.
    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const Message& m : messages.shown()) {
            said.push_back(m.text + "|" + m.title);
        }
        return said;
    }

    LoadProtocol protocol;
    test::RecordingMessages messages;
    FakeWindow window;
    // Built from the three members above, so it must stay declared last.
    QueryCommands commands{protocol, messages, window};
};

// Expected entries in the "text|title" form that Said produces.
const std::string kPrompt = std::string(kNewQueryPrompt) + "|" + kNewQueryPromptTitle;
const std::string kStopped = std::string(kQueryStoppedText) + "|" + kQueryStoppedTitle;
const std::string kBegan = std::string(kQueryBeganText) + "|" + kQueryBeganTitle;

TEST(NewQuery, TheTextsAreTheProgramsOwn) {
    // The other tests compare against the constant itself and would pass with any wording, so the
    // text is spelled out here.
    EXPECT_STREQ(kQueryBeganText, "Your new query has now began - you will be notified when "
                                  "search has ended.  Feel free to use Bidmoor normally while you "
                                  "wait.");
}

TEST(NewQuery, NoEndsAtThePrompt) {
    Commands c(MessageAnswer::No);
    // A query is running beforehand, so the test can show that No leaves it alone.
    c.protocol.SetQueryState(true);
    c.commands.NewQuery();
    EXPECT_EQ(c.Said(), std::vector<std::string>{kPrompt});
    EXPECT_EQ(c.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(c.window.events.empty());
    EXPECT_TRUE(c.protocol.QueryRunning());
}

TEST(NewQuery, YesRunsTheDialogAndSaysTheQueryBegan) {
    Commands c;
    c.commands.NewQuery();
    EXPECT_EQ(c.Said(), (std::vector<std::string>{kPrompt, kBegan}));
    // No query was running, so no stop pictures come before the dialog.
    EXPECT_EQ(c.window.events, std::vector<std::string>{"dialog"});
}

// The query's start has reset the count; pages its workers counted while the dialog closed stay.
TEST(NewQuery, PagesCountedAsTheQueryStartedAreKept) {
    Commands c;
    // Stands in for a query starting: reset, then two pages. A reset after the dialog returned
    // would leave 0 and not 2.
    c.window.onDialog = [&c] {
        c.protocol.ResetSearchedPages();
        c.protocol.AddSearchedPage();
        c.protocol.AddSearchedPage();
    };
    c.commands.NewQuery();
    EXPECT_EQ(c.protocol.SearchedPages(), 2);
}

TEST(NewQuery, ACancelledDialogSaysNothingMore) {
    Commands c;
    c.window.dialogStarts = false;
    // One page is counted beforehand; it must survive, as a cancelled dialog starts no query that
    // would reset it.
    c.protocol.AddSearchedPage();
    c.commands.NewQuery();
    EXPECT_EQ(c.Said(), std::vector<std::string>{kPrompt});
    EXPECT_EQ(c.protocol.SearchedPages(), 1);
}

TEST(NewQuery, ARunningQueryIsStoppedBeforeTheDialog) {
    Commands c;
    c.protocol.SetQueryState(true);
    // With 5 rows a plain stop would grey only "156". Here "159" must follow as well, since the
    // new query replaces those results.
    c.window.rows = 5;
    c.commands.NewQuery();
    EXPECT_FALSE(c.protocol.QueryRunning());
    EXPECT_EQ(c.Said(), (std::vector<std::string>{kPrompt, kStopped, kBegan}));
    // Both pictures grey, found items or not, before the dialog runs.
    EXPECT_EQ(c.window.events, (std::vector<std::string>{"156", "159", "dialog"}));
}

TEST(StopQuery, RefusedWhenNoQueryRuns) {
    Commands c;
    c.commands.StopQuery();
    EXPECT_EQ(c.Said(), std::vector<std::string>{std::string(kNoQueryToStopText) + "|" +
                                                 kQueryCommandErrorTitle});
    EXPECT_TRUE(c.window.events.empty());
}

// One row of the stop test: the result rows at the time of the stop and the window events expected
// from it.
struct StopCase {
    const char* name;
    std::size_t rows;
    std::vector<std::string> pictures;
};

// Googletest finds this by the parameter's type, so it must stay in the same namespace as
// StopCase. Failures then print the case name instead of raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

// Has no members of its own; it only carries the parameter to the test.
class StopRunningQuery : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopRunningQuery, ClearsTheFlagAndGreysThePictures) {
    Commands c;
    c.protocol.SetQueryState(true);
    c.window.rows = GetParam().rows;
    c.commands.StopQuery();
    EXPECT_FALSE(c.protocol.QueryRunning());
    EXPECT_EQ(c.window.events, GetParam().pictures);
    EXPECT_EQ(c.Said(), std::vector<std::string>{kStopped});
    EXPECT_TRUE(c.messages.shown()[0].systemModal);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, StopRunningQuery,
                         ::testing::Values(
                             // A query that found items keeps the report picture in colour.
                             StopCase{"WithRows", 3, {"156"}},
                             StopCase{"WithoutRows", 0, {"156", "159"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Report, RefusedWhileAQueryRuns) {
    Commands c;
    c.protocol.SetQueryState(true);
    // Rows are present, so the running query is the only reason left for the refusal.
    c.window.rows = 4;
    c.commands.Report();
    EXPECT_EQ(c.Said(), std::vector<std::string>{std::string(kWaitForQueryText) + "|" +
                                                 kQueryCommandErrorTitle});
    EXPECT_TRUE(c.window.events.empty());
    EXPECT_FALSE(c.protocol.ReportReady());
}

TEST(Report, RefusedWithoutRows) {
    Commands c;
    // No query runs and the window has 0 rows, so the refusal comes from the missing results
    // alone.
    c.commands.Report();
    EXPECT_EQ(c.Said(), std::vector<std::string>{std::string(kNothingToReportText) + "|" +
                                                 kQueryCommandErrorTitle});
    EXPECT_TRUE(c.window.events.empty());
    EXPECT_FALSE(c.protocol.ReportReady());
}

TEST(Report, ComputedOncePerFinishedQueryThenShownOrHidden) {
    Commands c;
    c.window.rows = 2;
    c.commands.Report();
    EXPECT_TRUE(c.protocol.ReportReady());
    c.commands.Report();
    c.commands.Report();
    // The first call computes and shows, the second hides and the third shows again, with a single
    // computation for all three.
    EXPECT_EQ(c.window.events,
              (std::vector<std::string>{"compute", "show report", "hide report", "show report"}));
    EXPECT_TRUE(c.messages.shown().empty());

    // The next query's state change makes the report not ready: computed again.
    c.protocol.SetQueryState(true);
    c.protocol.SetQueryState(false);
    c.window.events.clear();
    c.commands.Report();
    // The report was still shown at this point, yet it is computed and shown, not hidden: a report
    // that is not ready skips the toggle.
    EXPECT_EQ(c.window.events, (std::vector<std::string>{"compute", "show report"}));
}

TEST(Report, AReadyReportHiddenElsewhereIsShownAgain) {
    Commands c;
    c.window.rows = 1;
    c.commands.Report();
    // Changes the window behind the command's back. The next call must go by the window's state,
    // not by a memory of its own last action, or it would hide the report.
    c.window.shown = false; // closed with its caption's button
    c.window.events.clear();
    c.commands.Report();
    EXPECT_EQ(c.window.events, std::vector<std::string>{"show report"});
}

} // namespace
} // namespace bidmoor
