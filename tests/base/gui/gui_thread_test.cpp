#include "base/gui/gui_thread.h"
#include "base/worker_thread.h"
#include "support/test_support.h"

#include <QApplication>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {

namespace {

// A worker that asks the GUI thread to run a call.
class CallingWorker final : public WorkerThread {
public:
    explicit CallingWorker(std::function<void()> call, QObject* context = nullptr)
        : call_(std::move(call)), context_(context) {}
    // Its thread must end before this part of it goes: it still runs Finish after Run.
    ~CallingWorker() override { Wait(); }
    std::atomic<bool> returned{false};
    std::atomic<bool> ran{false};

protected:
    void Run() override {
        ran.store(RunOnGuiThread(call_, context_));
        returned.store(true);
    }

private:
    std::function<void()> call_;
    QObject* context_;
};

// Waits, without processing events, until a worker's call waits for the GUI thread.
bool CallPending() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (PendingGuiCalls() == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// The child modes: each makes its own application object and ends the process with what it saw.
int ChildMain(int argc, char** argv, const std::string& mode) {
    const std::thread::id guiThread = std::this_thread::get_id();
    if (mode == "--before-and-after") {
        // Calls from any thread without an application object are dropped.
        int ranOnWorker = 0;
        const auto probe = [&] {
            std::thread worker([&] {
                if (RunOnGuiThread([&] { ++ranOnWorker; })) {
                    ++ranOnWorker;
                }
            });
            worker.join();
        };
        probe();
        int ranHere = 0;
        {
            QApplication app(argc, argv);
            RunOnGuiThread([&] { ++ranHere; });
        }
        probe();
        const bool droppedHere = !RunOnGuiThread([&] { ++ranHere; });
        const bool postDropped = !PostToGuiThread([&] { ++ranHere; });
        std::printf("worker=%d here=%d dropped=%d post dropped=%d\n", ranOnWorker, ranHere,
                    droppedHere, postDropped);
        return 0;
    }
    if (mode == "--going-while-waiting") {
        // A call that waits when the application object goes is ended unrun.
        bool ranPending = false;
        std::atomic<bool> pendingRan{true};
        std::thread pendingWorker;
        {
            QApplication app(argc, argv);
            pendingWorker =
                std::thread([&] { pendingRan = RunOnGuiThread([&] { ranPending = true; }); });
            if (!CallPending()) {
                return 1;
            }
        }
        pendingWorker.join();
        // Workers keep calling while the application object goes and after: every call that ran
        // ran on the GUI thread, and each worker ends.
        std::atomic<int> ranElsewhere{0};
        std::atomic<int> ranOnGui{0};
        std::atomic<int> dropped{0};
        std::vector<std::thread> workers;
        {
            QApplication app(argc, argv);
            for (int i = 0; i < 4; ++i) {
                workers.emplace_back([&] {
                    while (RunOnGuiThread([&] {
                        (std::this_thread::get_id() == guiThread ? ranOnGui : ranElsewhere)++;
                    })) {
                    }
                    ++dropped;
                });
            }
            // Until their calls run; "ran" below says whether they did.
            static_cast<void>(QTest::qWaitFor([&] { return ranOnGui.load() > 0; }, 20000));
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        std::printf("pending=%d elsewhere=%d dropped=%d ran=%d\n", pendingRan.load() || ranPending,
                    ranElsewhere.load(), dropped.load(), ranOnGui.load() > 0);
        return 0;
    }
    if (mode == "--awaited-worker-calls") {
        // The GUI thread waits for a worker that asks it to run a call, in whichever order the
        // two block: both would wait for ever, which debug builds stop with an assertion.
        QApplication app(argc, argv);
        CallingWorker worker([] {});
        worker.Start();
        worker.Wait();
        std::printf("returned\n");
        return 0;
    }
    return 2;
}

} // namespace

class GuiThreadTest : public QObject {
    Q_OBJECT

    static test::ProcessResult Child(const char* mode) {
        return test::RunProcess({QCoreApplication::applicationFilePath().toStdString(), mode},
                                {{"QT_QPA_PLATFORM", "offscreen"}});
    }

private slots:
    void onTheGuiThreadTheCallRunsAtOnce() {
        QVERIFY(OnGuiThread());
        int runs = 0;
        QVERIFY(RunOnGuiThread([&] { ++runs; }));
        QCOMPARE(runs, 1);
        QObject context;
        QVERIFY(RunOnGuiThread([&] { ++runs; }, &context));
        QCOMPARE(runs, 2);
    }

    void aWorkersCallRunsOnTheGuiThreadWhileItWaits() {
        const std::thread::id gui = std::this_thread::get_id();
        std::thread::id ranOn;
        std::string written;
        bool onGuiThread = true;
        CallingWorker worker([&] {
            ranOn = std::this_thread::get_id();
            written = "from the GUI thread";
        });
        std::string seenByWorker;
        std::thread caller([&] {
            onGuiThread = OnGuiThread();
            worker.Start();
            worker.Wait();
            // What the call wrote is there once the worker goes on.
            seenByWorker = written;
        });
        QTRY_VERIFY_WITH_TIMEOUT(worker.returned.load(), 20000);
        caller.join();
        QVERIFY(worker.ran.load());
        QVERIFY(ranOn == gui);
        QCOMPARE(seenByWorker, std::string("from the GUI thread"));
        QVERIFY(!onGuiThread);
    }

    void aCallWhoseContextGoesFirstIsDropped() {
        auto context = std::make_unique<QObject>();
        bool ran = false;
        CallingWorker worker([&] { ran = true; }, context.get());
        worker.Start();
        // No events are processed here, so the call waits until its object has gone.
        QVERIFY(CallPending());
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(worker.returned.load(), 20000);
        QVERIFY(!worker.ran.load());
        QVERIFY(!ran);
        QCOMPARE(PendingGuiCalls(), 0);
    }

    void callsFromManyWorkersAllRunOnce() {
        constexpr int kWorkers = 8;
        constexpr int kCalls = 50;
        int runs = 0; // GUI thread only
        std::atomic<int> ran{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < kWorkers; ++i) {
            workers.emplace_back([&] {
                for (int c = 0; c < kCalls; ++c) {
                    if (RunOnGuiThread([&] { ++runs; })) {
                        ++ran;
                    }
                }
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(ran.load(), kWorkers * kCalls, 60000);
        for (std::thread& worker : workers) {
            worker.join();
        }
        QCOMPARE(runs, kWorkers * kCalls);
    }

    void postsFromAWorkerRunInOrderAndThoseToAGoneContextAreDropped() {
        std::vector<int> ran; // GUI thread only
        auto kept = std::make_unique<QObject>();
        auto going = std::make_unique<QObject>();
        bool onGui = true;
        bool posted = true;
        std::thread worker([&] {
            onGui = OnGuiThread();
            for (int i = 0; i < 3; ++i) {
                posted = PostToGuiThread([&ran, i] { ran.push_back(i); }, kept.get()) && posted;
                posted = PostToGuiThread([&ran] { ran.push_back(-1); }, going.get()) && posted;
            }
            posted = PostToGuiThread([&ran] { ran.push_back(3); }) && posted;
        });
        // The worker returns although this thread serves no events meanwhile.
        worker.join();
        QVERIFY(!onGui);
        QVERIFY(posted);
        QVERIFY(ran.empty());
        going.reset();
        QTRY_COMPARE(ran.size(), std::size_t{4});
        QCoreApplication::processEvents();
        QCOMPARE(ran, (std::vector<int>{0, 1, 2, 3}));
    }

    void onTheGuiThreadRunOrPostRunsTheContextsPostsFirst() {
        std::vector<std::string> ran;
        QObject context;
        std::thread worker([&] {
            PostToGuiThread([&] { ran.push_back("first"); }, &context);
            PostToGuiThread([&] { ran.push_back("second"); }, &context);
            // From a worker it is a post like the others.
            RunOrPostToGuiThread([&] { ran.push_back("third"); }, &context);
        });
        worker.join();
        RunOrPostToGuiThread([&] { ran.push_back("here"); }, &context);
        QCOMPARE(ran, (std::vector<std::string>{"first", "second", "third", "here"}));
    }

    void withoutAnApplicationObjectCallsAreDropped() {
        const test::ProcessResult result = Child("--before-and-after");
        QCOMPARE(result.exitCode, 0);
        // Only the call on the GUI thread while the application lived ran.
        QCOMPARE(result.out, std::string("worker=0 here=1 dropped=1 post dropped=1\n"));
    }

    void workersCallingWhileTheApplicationGoesAreReleased() {
        const test::ProcessResult result = Child("--going-while-waiting");
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, std::string("pending=0 elsewhere=0 dropped=4 ran=1\n"));
    }

    void aWorkerTheGuiThreadWaitsForMustNotCallIt() {
#ifdef QT_NO_DEBUG
        QSKIP("the assertion is in debug builds only; without it both threads would wait");
#else
        const test::ProcessResult result = Child("--awaited-worker-calls");
        QVERIFY(result.exitCode != 0);
        QVERIFY(result.out.find("returned") == std::string::npos);
        QVERIFY2(result.err.find("two threads would wait for each other for ever") !=
                     std::string::npos,
                 result.err.c_str());
#endif
    }
};

} // namespace bidmoor

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string mode = argv[1];
        if (mode == "--before-and-after" || mode == "--going-while-waiting" ||
            mode == "--awaited-worker-calls") {
            int childArgc = 1;
            return bidmoor::ChildMain(childArgc, argv, mode);
        }
    }
    QApplication app(argc, argv);
    bidmoor::GuiThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_thread_test.moc"
