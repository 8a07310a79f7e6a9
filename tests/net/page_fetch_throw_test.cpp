// A line handler that throws (a reader out of memory) ends the fetch; the exception reaches the
// caller once libcurl has returned, never through it, and the connection stays usable.

#include "net/page_fetch.h"

#include "support/raw_http_server.h"

#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

struct ThrowAt {
    const char* name;
    FailurePolicy policy;
    std::string line; // the line whose handling throws
};

void PrintTo(const ThrowAt& c, std::ostream* os) {
    *os << c.name;
}

class LineHandlerThatThrows : public testing::TestWithParam<ThrowAt> {};

TEST_P(LineHandlerThatThrows, ThrowsToTheCallerAndLeavesTheConnectionUsable) {
    test::RawHttpServer server(
        [](const std::string&) { return test::RawReply{test::HttpResponse("one\ntwo\nthree")}; });
    Connection connection;
    std::vector<std::string> lines;
    FetchOptions options;
    options.failurePolicy = GetParam().policy;
    options.onLine = [&](std::string_view line) {
        if (line == GetParam().line) {
            throw std::bad_alloc();
        }
        lines.emplace_back(line);
    };
    EXPECT_THROW(PageFetch(connection, server.Url("/"), options), std::bad_alloc);
    EXPECT_EQ(lines.size(), GetParam().line == "two" ? 1u : 2u);

    FetchOptions plain;
    const FetchResult again = PageFetch(connection, server.Url("/"), plain);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.text, "onetwothree");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineHandlerThatThrows,
    testing::Values(ThrowAt{"InsideTheTransfer", FailurePolicy::ReturnPartial, "two"},
                    ThrowAt{"OnTheLastUnendedLine", FailurePolicy::ReturnPartial, "three"},
                    ThrowAt{"WhenHeldLinesAreHandedOver", FailurePolicy::DiscardAll, "two"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bidmoor
