/*
 * Runs LoadTask through a subclass whose work and report are supplied by the test, and checks how
 * a run ends: finished or failed, how often it reported, to which load ticket, and what it wrote
 * to standard error. Capture of standard error begins before the run and is read after Wait or
 * RunHere has returned, so the worker's text is complete by then. The test's other checks also
 * come after that point, when the worker no longer changes anything.
 */
#include "base/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace bidmoor {
namespace {

// A task whose work is given by the test and which records its reports.
class ScriptedTask final : public LoadTask {
public:
    explicit ScriptedTask(std::function<void()> work, std::function<void()> report = {})
        : work_(std::move(work)), report_(std::move(report)) {}
    // Waits here rather than leaving it to a base destructor: by then work_ and report_ would be
    // destroyed while the worker might still be calling them.
    ~ScriptedTask() override { Wait(); }

    std::atomic<int> reports{0};
    std::atomic<LoadTicket> reportedLoad{0};

protected:
    void Run() override { work_(); }
    void ReportFinished(LoadTicket load) override {
        reportedLoad = load;
        ++reports;
        // Calling an empty std::function throws std::bad_function_call, so a task given no report
        // must skip this step.
        if (report_) {
            report_();
        }
    }
    std::string_view WorkerName() const override { return "scripted task"; }

private:
    std::function<void()> work_;
    std::function<void()> report_;
};

struct ThrowCase {
    const char* name;
    std::function<void()> work;
    std::string line; // what standard error must read
};

void PrintTo(const ThrowCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkerThatThrows : public testing::TestWithParam<ThrowCase> {};

TEST_P(WorkerThatThrows, WritesOneLineAndStillReportsToItsLoad) {
    for (const bool ownThread : {true, false}) {
        SCOPED_TRACE(ownThread ? "Start" : "RunHere");
        ScriptedTask task(GetParam().work);
        // Differs from the initial 0 of reportedLoad, so a report that lost its ticket fails the
        // test.
        task.SetLoadTicket(42);
        testing::internal::CaptureStderr();
        if (ownThread) {
            task.Start();
            task.Wait();
        } else {
            task.RunHere();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().line);
        EXPECT_TRUE(task.Finished());
        EXPECT_TRUE(task.Failed());
        EXPECT_EQ(task.reports.load(), 1);
        EXPECT_EQ(task.reportedLoad.load(), 42);
    }
}

// The thrown int derives from no exception class and so has no what() text; its line must end in
// fixed words instead.
INSTANTIATE_TEST_SUITE_P(
    Causes, WorkerThatThrows,
    testing::Values(ThrowCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                              "bidmoor: scripted task stopped: out of memory\n"},
                    ThrowCase{"StandardException",
                              [] { throw std::runtime_error("no such tree item"); },
                              "bidmoor: scripted task stopped: no such tree item\n"},
                    ThrowCase{"AnythingElse", [] { throw 7; },
                              "bidmoor: scripted task stopped: unknown exception\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerThread, WorkThatReturnsReportsOnceAndSaysNothing) {
    bool worked = false;
    ScriptedTask task([&worked] { worked = true; });
    task.SetLoadTicket(3);
    testing::internal::CaptureStderr();
    task.Start();
    task.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(worked);
    EXPECT_TRUE(task.Finished());
    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(task.reports.load(), 1);
    EXPECT_EQ(task.reportedLoad.load(), 3);
}

TEST(WorkerThread, AReportThatThrowsEndsTheWorkerNotTheProgram) {
    // The work itself succeeds, yet Failed must hold afterwards: an exception out of
    // ReportFinished counts as a failure too.
    ScriptedTask task([] {}, [] { throw std::runtime_error("window gone"); });
    testing::internal::CaptureStderr();
    task.Start();
    task.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: scripted task stopped: window gone\n");
    EXPECT_TRUE(task.Finished());
    EXPECT_TRUE(task.Failed());
}

TEST(WorkerThread, StartsOnce) {
    // Declared before the task so that it outlives the worker, which increments it through a
    // reference.
    std::atomic<int> runs{0};
    ScriptedTask task([&runs] { ++runs; });
    task.Start();
    task.Start();
    task.RunHere();
    task.Wait();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(task.reports.load(), 1);
}

} // namespace
} // namespace bidmoor
