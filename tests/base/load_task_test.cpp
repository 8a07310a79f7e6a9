#include "base/load_task.h"
#include "base/ready_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

namespace bidmoor {
namespace {

// A task whose work is given by the test and which records its reports.
class ScriptedTask final : public LoadTask {
public:
    explicit ScriptedTask(std::function<void()> work, std::function<void()> report = {})
        : work_(std::move(work)), report_(std::move(report)) {}
    ~ScriptedTask() override { StopAndWait(); }

    std::atomic<int> reports{0};
    std::atomic<LoadTicket> reportedLoad{0};

protected:
    void Run() override { work_(); }
    void ReportFinished(LoadTicket load) override {
        reportedLoad = load;
        ++reports;
        if (report_) {
            report_();
        }
    }
    std::string_view TaskName() const override { return "scripted task"; }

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

class TaskThatThrows : public testing::TestWithParam<ThrowCase> {};

TEST_P(TaskThatThrows, WritesOneLineAndStillReportsToItsLoad) {
    for (const bool onPool : {true, false}) {
        SCOPED_TRACE(onPool ? "Start" : "RunHere");
        ScriptedTask task(GetParam().work);
        task.SetLoadTicket(42);
        testing::internal::CaptureStderr();
        if (onPool) {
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

INSTANTIATE_TEST_SUITE_P(
    Causes, TaskThatThrows,
    testing::Values(ThrowCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                              "bidmoor: scripted task stopped: out of memory\n"},
                    ThrowCase{"StandardException",
                              [] { throw std::runtime_error("no such tree item"); },
                              "bidmoor: scripted task stopped: no such tree item\n"},
                    ThrowCase{"AnythingElse", [] { throw 7; },
                              "bidmoor: scripted task stopped: unknown exception\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadTask, WorkThatReturnsReportsOnceAndSaysNothing) {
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

TEST(LoadTask, AReportThatThrowsEndsTheTaskNotTheProgram) {
    ScriptedTask task([] {}, [] { throw std::runtime_error("window gone"); });
    testing::internal::CaptureStderr();
    task.Start();
    task.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: scripted task stopped: window gone\n");
    EXPECT_TRUE(task.Finished());
    EXPECT_TRUE(task.Failed());
}

TEST(LoadTask, StartsOnce) {
    std::atomic<int> runs{0};
    ScriptedTask task([&runs] { ++runs; });
    task.Start();
    task.Start();
    task.RunHere();
    task.Wait();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(task.reports.load(), 1);
}

// Waits on an event without a thread, then records whether it saw its stop.
class WaitingTask final : public LoadTask {
public:
    explicit WaitingTask(ReadyEvent& event, bool throwAfter = false)
        : event_(event), throwAfter_(throwAfter) {}
    ~WaitingTask() override { StopAndWait(); }

    std::atomic<int> steps{0};
    std::atomic<bool> sawStop{false};
    std::atomic<int> reports{0};

protected:
    void Run() override {
        ThenWhenSet({&event_}, [this] {
            ++steps;
            sawStop = Stopping();
            if (throwAfter_) {
                throw std::runtime_error("index unreadable");
            }
        });
    }
    void ReportFinished(LoadTicket) override { ++reports; }
    std::string_view TaskName() const override { return "waiting task"; }

private:
    ReadyEvent& event_;
    bool throwAfter_;
};

TEST(LoadTaskWhenSet, GoesOnOnceTheEventIsSetAndNothingWaitsMeanwhile) {
    for (const bool setBefore : {false, true}) {
        SCOPED_TRACE(setBefore ? "set before" : "set after");
        ReadyEvent event;
        if (setBefore) {
            event.Set();
        }
        WaitingTask task(event);
        task.Start();
        if (!setBefore) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(task.Finished());
            EXPECT_EQ(task.steps.load(), 0);
            event.Set();
        }
        task.Wait();
        EXPECT_EQ(task.steps.load(), 1);
        EXPECT_FALSE(task.sawStop.load());
        EXPECT_EQ(task.reports.load(), 1);
    }
}

TEST(LoadTaskWhenSet, AStopEndsTheWaitAndALaterSetTouchesNothing) {
    ReadyEvent event;
    {
        WaitingTask task(event);
        task.Start();
        task.StopAndWait();
        EXPECT_EQ(task.steps.load(), 1);
        EXPECT_TRUE(task.sawStop.load());
        EXPECT_EQ(task.reports.load(), 1);
    }
    // The task has gone; the event still holds its share of the wait.
    event.Set();
}

TEST(LoadTaskWhenSet, AStepThatThrowsAfterTheWaitStillReports) {
    ReadyEvent event;
    WaitingTask task(event, true);
    testing::internal::CaptureStderr();
    task.Start();
    event.Set();
    task.Wait();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "bidmoor: waiting task stopped: index unreadable\n");
    EXPECT_TRUE(task.Failed());
    EXPECT_EQ(task.reports.load(), 1);
}

} // namespace
} // namespace bidmoor
