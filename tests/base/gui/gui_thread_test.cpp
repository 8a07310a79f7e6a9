/*
 * Tests handing calls from worker threads to the GUI thread: they run there, in order, and are
 * dropped when their context or the application object is missing. The tests inside this process
 * join their workers before serving events, which shows that posting never waits for the GUI
 * thread. Cases that need a process without an application object run this same program again in a
 * child mode and compare the line it prints.
 */
#include "base/gui/gui_thread.h"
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

// The child modes: each makes its own application object and ends the process with what it saw.
int ChildMain(int argc, char** argv, const std::string& mode) {
    if (mode == "--before-and-after") {
        // Posts from any thread without an application object are dropped.
        int ran = 0;
        // The result is what the post itself reported. The posted call touches only ran, since it
        // may run after this lambda has returned.
        const auto post = [&] {
            bool posted = true;
            std::thread worker([&] { posted = PostToGuiThread([&] { ++ran; }); });
            worker.join();
            return posted;
        };
        const bool before = post();
        bool during = false;
        {
            QApplication app(argc, argv);
            during = post();
            QCoreApplication::processEvents();
        }
        const bool after = post();
        std::printf("before=%d during=%d after=%d ran=%d\n", before, during, after, ran);
        return 0;
    }
    if (mode == "--going-with-posts") {
        // Calls still on their way when the application object goes are dropped, unrun; the
        // captures they hold are released.
        auto held = std::make_shared<int>(0);
        int ran = 0;
        {
            QApplication app(argc, argv);
            // The posted call takes its own copy of held, while the worker's lambda only refers to
            // it. No events are served before the block ends, so the call is still queued when the
            // application object goes.
            std::thread worker([&] { PostToGuiThread([&ran, held] { ++ran; }); });
            worker.join();
        }
        // A count of 1 means that only the local pointer is left, so the dropped call was
        // destroyed with its captures and not leaked.
        std::printf("ran=%d released=%d\n", ran, held.use_count() == 1);
        return 0;
    }
    return 2;
}

} // namespace

class GuiThreadTest : public QObject {
    Q_OBJECT

    static test::ProcessResult Child(const char* mode) {
        // The offscreen platform lets the child create its QApplication without a display.
        return test::RunProcess({QCoreApplication::applicationFilePath().toStdString(), mode},
                                {{"QT_QPA_PLATFORM", "offscreen"}});
    }

private slots:
    void postsFromManyThreadsRunOnceEachOnTheGuiThreadAfterWhatTheyWrote() {
        constexpr int kWorkers = 8;
        constexpr int kCalls = 50;
        const std::thread::id gui = std::this_thread::get_id();
        // One list per worker, all created before the threads start, so the workers share no list
        // and need no lock.
        std::vector<std::vector<int>> written(kWorkers);
        int runs = 0; // GUI thread only
        bool allOnGui = true;
        bool sawWrites = true;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                for (int c = 0; c < kCalls; ++c) {
                    // Written before the post, read by the call: the hand-over orders them.
                    written[w].push_back(c);
                    PostToGuiThread([&, w, c] {
                        ++runs;
                        allOnGui = allOnGui && std::this_thread::get_id() == gui;
                        // The call for c = 4 needs at least five entries in its worker's list.
                        sawWrites = sawWrites && written[w].size() > static_cast<std::size_t>(c);
                    });
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        // The macro serves events while it waits; the calls, 8 * 50 = 400, can't run before this.
        QTRY_COMPARE_WITH_TIMEOUT(runs, kWorkers * kCalls, 20000);
        QVERIFY(allOnGui);
        QVERIFY(sawWrites);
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
                // The post stands before the && so that it is made even after an earlier one has
                // failed.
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
        // The context goes after its posts were accepted but before any ran. A true result
        // therefore promises a hand-over, not that the call will run.
        going.reset();
        QTRY_COMPARE(ran.size(), std::size_t{4});
        // One more round of events, so that a call wrongly kept for the gone context would show up
        // as -1.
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
        // No events are served between this call and the check. It has to run the three waiting
        // posts itself, then its own call, all before it returns; running its call directly would
        // put "here" first.
        RunOrPostToGuiThread([&] { ran.push_back("here"); }, &context);
        QCOMPARE(ran, (std::vector<std::string>{"first", "second", "third", "here"}));
    }

    void withoutAnApplicationObjectPostsAreDropped() {
        const test::ProcessResult result = Child("--before-and-after");
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, std::string("before=0 during=1 after=0 ran=1\n"));
    }

    void postsOnTheirWayWhenTheApplicationGoesAreDroppedUnrun() {
        const test::ProcessResult result = Child("--going-with-posts");
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, std::string("ran=0 released=1\n"));
    }
};

} // namespace bidmoor

// The child modes are picked out before any QApplication exists, because they test what happens
// without one.
int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string mode = argv[1];
        if (mode == "--before-and-after" || mode == "--going-with-posts") {
            // A count of 1 leaves just the program name, so the child's QApplication doesn't see
            // the mode argument.
            int childArgc = 1;
            return bidmoor::ChildMain(childArgc, argv, mode);
        }
    }
    QApplication app(argc, argv);
    bidmoor::GuiThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "gui_thread_test.moc"
