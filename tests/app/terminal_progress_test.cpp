#include "app/terminal_progress.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor {
namespace {

TEST(TerminalProgress, RewritesOneLineInPlaceAndBlanksItAtTheEnd) {
    std::ostringstream err;
    TerminalProgress progress(err, true);
    progress.Show("Searched 9 pages");
    progress.Show("Searched 9 pages"); // the same again writes nothing
    progress.Show("Searched 10 pages");
    progress.Print("a message");
    progress.Show("Done");
    progress.Finish();
    progress.Show("after the end");
    progress.Finish();
    EXPECT_EQ(err.str(), "\rSearched 9 pages"
                         "\rSearched 10 pages"
                         // The message on a clean line, the progress again below it.
                         "\r                 \ra message\nSearched 10 pages"
                         // A shorter line blanks the rest of the longer one.
                         "\rDone             \b\b\b\b\b\b\b\b\b\b\b\b\b"
                         "\r    \r");
}

TEST(TerminalProgress, WritesNothingButMessagesWhereThereIsNoTerminal) {
    std::ostringstream err;
    {
        TerminalProgress progress(err, false);
        progress.Show("Searched 1 pages");
        progress.Print("a message");
    }
    EXPECT_EQ(err.str(), "a message\n");
    // Only the process's standard error can be a terminal.
    EXPECT_FALSE(IsTerminalStandardError(err));
}

TEST(TerminalProgress, ShowsFromManyThreadsWithoutMixingLines) {
    std::ostringstream err;
    TerminalProgress progress(err, true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&progress, t] {
            for (int i = 0; i < 200; ++i) {
                progress.Show("thread " + std::to_string(t) + " step " + std::to_string(i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    progress.Finish();
    // Every write starts with its CR: no line is cut into by another.
    const std::string text = err.str();
    std::size_t at = 0;
    while ((at = text.find("thread ", at)) != std::string::npos) {
        ASSERT_GT(at, 0U);
        EXPECT_EQ(text[at - 1], '\r');
        ++at;
    }
}

} // namespace
} // namespace bidmoor
