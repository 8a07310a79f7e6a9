// What tasks hand to the GUI thread without waiting for it: frame batches flush many requests
// once a frame at the latest value, and never once gone; message boxes asked for by a task are
// posted and answered OK at once.

#include "base/gui/frame_batch.h"
#include "base/gui/gui_thread.h"
#include "base/gui/qt_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace bidmoor {

class FrameBatchTest : public QObject {
    Q_OBJECT

private slots:
    void manyRequestsFromWorkersFlushOnceAFrameWithTheLatestValue() {
        using Clock = std::chrono::steady_clock;
        QObject context;
        LatestValue<int> value;
        std::vector<int> shown;
        std::vector<Clock::time_point> flushes;
        FrameBatch batch(&context, [&] {
            flushes.push_back(Clock::now());
            if (const std::optional<int> latest = value.Take()) {
                shown.push_back(*latest);
            }
        });
        constexpr int kWorkers = 4;
        constexpr int kEach = 2500;
        std::vector<std::thread> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.emplace_back([&, w] {
                for (int i = 1; i <= kEach; ++i) {
                    if (w == 0) {
                        value.Set(i);
                    }
                    batch.Request();
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        // The workers have returned without this thread serving an event.
        QVERIFY(flushes.empty());
        QTRY_VERIFY(!shown.empty() && shown.back() == kEach);
        QTest::qWait(3 * static_cast<int>(FrameBatch::kFrame.count()));
        // Ten thousand requests made before any flush: one flush.
        QCOMPARE(flushes.size(), std::size_t{1});

        // Requests after a flush wait for the frame to end.
        for (int round = 0; round < 3; ++round) {
            value.Set(-round);
            batch.Request();
            const std::size_t before = flushes.size();
            QTRY_COMPARE(flushes.size(), before + 1);
        }
        // (Less the moment between a flush's start and its first line.)
        for (std::size_t i = 1; i < flushes.size(); ++i) {
            QVERIFY(flushes[i] - flushes[i - 1] >=
                    FrameBatch::kFrame - std::chrono::milliseconds(1));
        }
        QCOMPARE(shown.back(), -2);
    }

    void aBatchOrContextThatHasGoneFlushesNothing() {
        int flushed = 0;
        {
            QObject context;
            FrameBatch batch(&context, [&] { ++flushed; });
            std::thread([&] { batch.Request(); }).join();
        }
        auto context = std::make_unique<QObject>();
        FrameBatch batch(context.get(), [&] { ++flushed; });
        std::thread([&] { batch.Request(); }).join();
        context.reset();
        QTest::qWait(3 * static_cast<int>(FrameBatch::kFrame.count()));
        QCOMPARE(flushed, 0);
    }

    void aTasksMessageIsPostedAndAnsweredOkAtOnce() {
        QtMessages messages;
        Message message;
        message.text = "From a task";
        message.buttons = MessageButtons::OkCancel;
        std::optional<MessageAnswer> answer;
        std::thread task([&] { answer = messages.Show(message); });
        task.join();
        QCOMPARE(answer, std::optional<MessageAnswer>(MessageAnswer::Ok));
        // The box comes up once this thread serves its events; the user's click goes nowhere.
        QString text;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            text = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QTRY_COMPARE(text, QStringLiteral("From a task"));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        // On the GUI thread the box is modal and gives the user's answer.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            qobject_cast<QMessageBox*>(QApplication::activeModalWidget())
                ->button(QMessageBox::Cancel)
                ->click();
        });
        QCOMPARE(messages.Show(message), MessageAnswer::Cancel);
    }
};

} // namespace bidmoor

QTEST_MAIN(bidmoor::FrameBatchTest)
#include "frame_batch_test.moc"
