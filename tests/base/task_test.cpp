#include "base/task.h"

#include "sample_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

using namespace std::chrono_literals;

// A task made of the steps a test hands it.
class ScriptedTask final : public Task {
public:
    explicit ScriptedTask(std::function<void(ScriptedTask&)> run) : run_(std::move(run)) {}
    ~ScriptedTask() override { StopAndWait(); }

    using Task::Fetch;
    using Task::Stopping;
    using Task::Then;
    using Task::ThenAfter;

    void Log(const std::string& entry) {
        const std::lock_guard lock(mutex_);
        log_.push_back(entry);
    }
    std::vector<std::string> log() const {
        const std::lock_guard lock(mutex_);
        return log_;
    }

protected:
    void Run() override { run_(*this); }
    void Finish() override { Log("finish"); }
    std::string_view TaskName() const override { return "scripted task"; }

private:
    std::function<void(ScriptedTask&)> run_;
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

TEST(Task, EndsWhenItsLastStepHasRunAndFinishesOnce) {
    TaskPool pool(2);
    ScriptedTask task([](ScriptedTask& t) {
        t.Log("run");
        t.Then([&t] {
            t.Log("step");
            t.Then([&t] { t.Log("nested"); });
        });
    });
    task.SetPool(&pool);
    task.Start();
    task.Wait();
    EXPECT_TRUE(task.Finished());
    EXPECT_FALSE(task.Failed());
    EXPECT_EQ(task.log(), (std::vector<std::string>{"run", "step", "nested", "finish"}));
}

TEST(Task, AThrowingStepFailsTheTaskButTheRestRunsAndItFinishes) {
    TaskPool pool(2);
    ScriptedTask task([](ScriptedTask& t) {
        t.Then([] { throw std::runtime_error("broken page"); });
        t.Then([&t] { t.Log("other"); });
        throw std::bad_alloc();
    });
    task.SetPool(&pool);
    task.Start();
    task.Wait();
    EXPECT_TRUE(task.Failed());
    const std::vector<std::string> log = task.log();
    EXPECT_EQ(log.size(), 2U);
    EXPECT_EQ(log.back(), "finish");
}

TEST(Task, StopCutsADelayedStepShort) {
    TaskPool pool(1);
    std::atomic<bool> sawStop{false};
    ScriptedTask task([&sawStop](ScriptedTask& t) {
        t.ThenAfter(1h, [&t, &sawStop] { sawStop = t.Stopping(); });
    });
    task.SetPool(&pool);
    task.Start();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(task.Finished());
    task.StopAndWait();
    EXPECT_TRUE(sawStop);
    ScriptedTask due([](ScriptedTask& t) { t.ThenAfter(10ms, [&t] { t.Log("due"); }); });
    due.SetPool(&pool);
    due.Start();
    due.Wait();
    EXPECT_EQ(due.log().front(), "due");
}

TEST(Task, ManyFetchingTasksShareOneThreadAndStopCancelsTheirTransfers) {
    sample::SampleOptions options;
    sample::SampleServer server(options);
    ASSERT_TRUE(server.Start());
    const std::string base =
        "http://www.vendor.localhost:" + std::to_string(server.Port()) + "/WholesaleItems.txt";
    TaskPool pool(1);
    TransferEngine engine;
    Connection connection({}, &engine);
    std::vector<std::unique_ptr<ScriptedTask>> tasks;
    std::atomic<int> pages{0};
    for (int i = 0; i < 20; ++i) {
        tasks.push_back(std::make_unique<ScriptedTask>([&](ScriptedTask& t) {
            t.Fetch(connection, base, {}, [&pages](FetchResult result) {
                if (!result.failed && !result.text.empty()) {
                    ++pages;
                }
            });
        }));
        tasks.back()->SetPool(&pool);
        tasks.back()->Start();
    }
    for (auto& task : tasks) {
        task->Wait();
    }
    EXPECT_EQ(pages.load(), 20);

    server.AddFault({"www.vendor.localhost", "", sample::Fault::Kind::NoAnswer, 0});
    std::atomic<bool> aborted{false};
    ScriptedTask stalled([&](ScriptedTask& t) {
        t.Fetch(connection, base, {}, [&aborted](FetchResult result) { aborted = result.aborted; });
    });
    stalled.SetPool(&pool);
    stalled.Start();
    std::this_thread::sleep_for(50ms);
    stalled.StopAndWait();
    EXPECT_TRUE(aborted);
}

} // namespace
} // namespace bidmoor
