/*
 * Drives PageFetch and ProbeUrl against scripted servers on the loopback address and checks what
 * the caller gets back. A test gives a RawHttpServer a handler that turns the raw request into a
 * RawReply, points a Connection at it, and compares the FetchResult, the lines handed to onLine or
 * the requests the server recorded. Replies that reset, stall, drip or flood play the part of a
 * broken network. Several tests fetch again through the same Connection after a failure, since a
 * failed transfer must not spoil the next one. The lambdas in FetchOptions capture locals by
 * reference, so those locals have to outlive the fetch.
 */
#include "net/page_fetch.h"
#include "net/probe.h"

#include "support/raw_http_server.h"
#include "support/test_support.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

namespace bidmoor {
namespace {

using test::HttpResponse;
using test::HttpResponseHead;
using test::HttpResponseHeadUntilClose;
using test::RawHttpServer;
using test::RawReply;
using After = RawReply::After;

// The handler keeps its own copy of the reply, so it gives the same bytes for every request a test
// sends, on whichever connection.
RawHttpServer::Handler Always(RawReply reply) {
    return [reply](const std::string&) { return reply; };
}

// Without a CRLF, find gives npos and substr returns the whole request.
std::string RequestLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

// Takes a port that test::ClosedPort names, so a fetch fails at the connect and never gets an
// answer.
std::string DeadUrl(std::string_view path = "/") {
    return "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + std::string(path);
}

// The stall message expected further down quotes this 1 s, so the two have to change together.
// Limits not named here keep their defaults.
NetworkSettings ShortTimeouts() {
    return {.connectTimeoutSeconds = 2, .stallTimeoutSeconds = 1};
}

// The text form is the page without its CRs and LFs; the line form is the same page cut at LF
// only. Joining the lines therefore gives the text again.
struct LineCase {
    const char* name;
    std::string body;
    std::string text;
    std::vector<std::string> lines;
};

TEST(PageFetch, LineRulesInTextAndLineForm) {
    // In "ab\rcd\nef\r" the CR neither ends a line nor stays in it: the LF cuts after "abcd", and
    // the unended rest "ef" still counts as a line. An empty body gives no line at all, not one
    // empty line.
    const std::vector<LineCase> cases = {
        {"crlf lines joined", "<a>\r\n<b>\r\n", "<a><b>", {"<a>", "<b>"}},
        {"lone cr removed", "ab\rcd\nef\r", "abcdef", {"abcd", "ef"}},
        {"last line without lf", "one\ntwo", "onetwo", {"one", "two"}},
        {"empty lines", "a\n\nb\r\n\r\nc\n", "abc", {"a", "", "b", "", "c"}},
        {"bytes unchanged", "\xA3 5\tx\x01\n", "\xA3 5\tx\x01", {"\xA3 5\tx\x01"}},
        {"empty body", "", "", {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server(Always({HttpResponse(c.body)}));
        Connection connection;
        const FetchResult page = PageFetch(connection, server.Url("/page"));
        EXPECT_FALSE(page.failed) << page.error;
        EXPECT_EQ(page.text, c.text);

        // ReturnPartial hands lines over during the transfer and DiscardAll only after it has
        // ended well, so the cutting has to agree on both paths.
        for (const FailurePolicy policy :
             {FailurePolicy::ReturnPartial, FailurePolicy::DiscardAll}) {
            std::vector<std::string> lines;
            FetchOptions options;
            options.failurePolicy = policy;
            options.onLine = [&](std::string_view line) { lines.emplace_back(line); };
            const FetchResult result = PageFetch(connection, server.Url("/lines"), options);
            EXPECT_FALSE(result.failed);
            // With a line handler set, the page goes to the handler and the text stays empty.
            EXPECT_EQ(result.text, "");
            EXPECT_EQ(lines, c.lines);
        }
    }
}

struct BlockCase {
    const char* name;
    std::vector<std::string> blocks; // of the body, each received on its own
    std::string text;
    std::vector<std::string> lines;
};

class LinesAcrossBlocks : public testing::TestWithParam<BlockCase> {};

// Every form of the fetch cuts the same lines, wherever the blocks of the body end.
TEST_P(LinesAcrossBlocks, AreCutAsInOneBlock) {
    const BlockCase& c = GetParam();
    // The announced length has to be the sum of the blocks; with a larger one the client would
    // wait for bytes that never come, with a smaller one it would stop short.
    std::size_t length = 0;
    for (const auto& block : c.blocks) {
        length += block.size();
    }
    // The head is built with an empty body so that all bytes of the body travel as separate
    // pieces.
    RawReply reply{HttpResponseHead(length, "")};
    reply.pieces = c.blocks;
    RawHttpServer server(Always(reply));
    Connection connection;
    EXPECT_EQ(PageFetch(connection, server.Url("/page")).text, c.text);

    struct Form {
        const char* name;
        FailurePolicy policy;
        bool stopTest; // held lines that are stepped through one by one on the way in
    };
    for (const Form form : {Form{"as they come", FailurePolicy::ReturnPartial, false},
                            Form{"held", FailurePolicy::DiscardAll, false},
                            Form{"held, stop test", FailurePolicy::DiscardAll, true}}) {
        SCOPED_TRACE(form.name);
        std::vector<std::string> lines;
        FetchOptions options;
        options.failurePolicy = form.policy;
        options.onLine = [&](std::string_view line) { lines.emplace_back(line); };
        if (form.stopTest) {
            // Answers false each time, so the fetch runs to its end and its lines can be compared
            // with those of the other two forms.
            options.stop = [] { return false; };
        }
        const FetchResult result = PageFetch(connection, server.Url("/lines"), options);
        EXPECT_FALSE(result.failed) << result.error;
        EXPECT_EQ(lines, c.lines);
    }
}

// Two cases need state kept from one block to the next. In CrAndLfInTwoBlocks the CR ends one
// block and its LF starts the next, which must still give "a" and no stray empty line. In
// LoneCrAfterTheLastLf the CR is dropped, but as a byte after the last LF it has begun a line, so
// an empty one is handed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinesAcrossBlocks,
    testing::Values(
        BlockCase{"LineSplitInsideIt", {"ab", "c\nde", "f\n"}, "abcdef", {"abc", "def"}},
        BlockCase{"CrAndLfInTwoBlocks", {"a\r", "\nb\r\n"}, "ab", {"a", "b"}},
        BlockCase{"LastLineWithoutLfAcrossBlocks", {"x\ny", "z"}, "xyz", {"x", "yz"}},
        BlockCase{"LoneCrAfterTheLastLf", {"a\n", "\r"}, "a", {"a", ""}},
        BlockCase{"EmptyLineBetweenBlocks", {"a\n", "\nb\n"}, "ab", {"a", "", "b"}},
        BlockCase{"BlockOfOnlyALineFeed", {"a", "\n", "b"}, "ab", {"a", "b"}}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// Held lines are views of the whole body, which is handed over first and may be kept; a failed
// transfer hands over neither.
TEST(PageFetch, HeldBodyComesBeforeItsLinesWhichAreViewsOfIt) {
    RawHttpServer server(Always({HttpResponse("one\r\ntwo\n\nlast")}));
    Connection connection;
    std::shared_ptr<const std::string> body;
    bool viewsOfTheBody = true;
    std::vector<std::string> lines;
    FetchOptions options;
    options.failurePolicy = FailurePolicy::DiscardAll;
    // Keeping the shared pointer is what lets the body be read after the fetch has returned. The
    // empty check proves the order: no line may come before the body.
    options.onBody = [&](std::shared_ptr<const std::string> whole) {
        EXPECT_TRUE(lines.empty());
        body = std::move(whole);
    };
    options.onLine = [&](std::string_view line) {
        // Compares addresses, not contents: a line copied elsewhere would have equal text but lie
        // outside the body. One bad line turns the flag false for good.
        viewsOfTheBody = viewsOfTheBody && body != nullptr && line.data() >= body->data() &&
                         line.data() + line.size() <= body->data() + body->size();
        lines.emplace_back(line);
    };
    EXPECT_FALSE(PageFetch(connection, server.Url("/"), options).failed);
    ASSERT_NE(body, nullptr);
    // The held body is not the raw one: the CR is gone, and the last line, sent without an LF, has
    // been given one.
    EXPECT_EQ(*body, "one\ntwo\n\nlast\n");
    EXPECT_TRUE(viewsOfTheBody);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));

    // The same options serve for the broken transfer, so what the first fetch left in body and
    // lines is cleared first. Of the 1000 bytes announced only 15 are sent, both lines complete,
    // and still neither may be handed over.
    RawHttpServer broken(Always({HttpResponseHead(1000, "first\r\nsecond\r\n"), After::Reset}));
    body.reset();
    lines.clear();
    EXPECT_TRUE(PageFetch(connection, broken.Url("/"), options).failed);
    EXPECT_EQ(body, nullptr);
    EXPECT_TRUE(lines.empty());
}

TEST(PageFetch, ErrorStatusReturnsItsBodyAndRedirectsAreFollowed) {
    // The space that ends each prefix makes the whole path match, so "/moved" does not also catch
    // a longer path. Whatever matches no prefix gets the 404.
    RawHttpServer server([](const std::string& request) -> RawReply {
        const std::string line = RequestLine(request);
        if (line.starts_with("GET /moved ")) {
            return {"HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 0\r\n\r\n"};
        }
        if (line.starts_with("GET /target ")) {
            return {HttpResponse("arrived\n")};
        }
        if (line.starts_with("GET /elsewhere ")) {
            return {
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"};
        }
        return {HttpResponse("<html>\r\nNot here\r\n</html>", "404 Not Found")};
    });
    Connection connection;
    const FetchResult missing = PageFetch(connection, server.Url("/missing"));
    // An error status is still an answer: the transfer has not failed, and the error page comes
    // back with its line breaks removed like any other.
    EXPECT_FALSE(missing.failed);
    EXPECT_EQ(missing.text, "<html>Not here</html>");

    const FetchResult moved = PageFetch(connection, server.Url("/moved"));
    EXPECT_FALSE(moved.failed);
    EXPECT_EQ(moved.text, "arrived");

    // Only http and https, also after a redirect.
    const FetchResult elsewhere = PageFetch(connection, server.Url("/elsewhere"));
    EXPECT_TRUE(elsewhere.failed);
    EXPECT_EQ(elsewhere.text, "");
}

TEST(PageFetch, ExactRequestOnTheWire) {
    RawHttpServer server(Always({HttpResponse("ok")}));
    Connection connection;
    // The space, 0xA3 and 0x7F have to be encoded, while %41 stays as it is and is not encoded a
    // second time. By default libcurl collapses "/x/../y" to "/y", so this also fails if the
    // fetcher leaves that default on.
    ASSERT_FALSE(PageFetch(connection, server.Url("/a b&c=%41/x/../y?q=\xA3 1\x7F")).failed);
    const std::vector<std::string> requests = server.Requests();
    // An ASSERT, because the next check indexes the vector.
    ASSERT_EQ(requests.size(), 1u);
    // The whole request is compared, so an added header, another order or a changed value fails
    // here. Only the port varies between runs.
    EXPECT_EQ(requests[0], "GET /a%20b&c=%41/x/../y?q=%A3%201%7F HTTP/1.1\r\n"
                           "Host: 127.0.0.1:" +
                               std::to_string(server.Port()) +
                               "\r\n"
                               "Accept: text/plain, text/html, text/htm\r\n"
                               "User-Agent: HTML Get Sample\r\n"
                               "\r\n");
}

TEST(PageFetch, EncodeUnsafeUrlBytes) {
    // Control bytes, the space, 0x7F and bytes from 0x80 up become % and two upper-case hex
    // digits; printable ASCII passes, the % included. The string with the NUL is built with its
    // length of 3, since it would otherwise end after "x".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/?a=1&b=%41", "http://h/?a=1&b=%41"},
        {std::string("x\x00y", 3), "x%00y"},
        {"\t\r\n\x1F\x7F", "%09%0D%0A%1F%7F"},
        {"\x80\xA3\xFF", "%80%A3%FF"},
        {"~!\"#$'()*+,-./:;<=>?@[\\]^_`{|}", "~!\"#$'()*+,-./:;<=>?@[\\]^_`{|}"},
    };
    for (const auto& [url, encoded] : cases) {
        EXPECT_EQ(EncodeUnsafeUrlBytes(url), encoded);
    }
}

TEST(PageFetch, KeepAliveReusesTheConnection) {
    RawHttpServer server(Always({HttpResponse("page\n")}));
    Connection connection;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PageFetch(connection, server.Url("/k")).text, "page");
    }
    EXPECT_EQ(server.Requests().size(), 3u);
    // Three requests over one accepted connection: the second and third fetch went out on the
    // connection the first one left open.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(PageFetch, UnreachableHostThenAWorkingFetchOnTheSameConnection) {
    RawHttpServer server(Always({HttpResponse("alive\r\n")}));
    Connection connection;
    // Leaves a live connection behind, so the failed fetch that follows runs on a Connection
    // already in use, not a fresh one.
    ASSERT_EQ(PageFetch(connection, server.Url("/")).text, "alive");

    const FetchResult dead = PageFetch(connection, DeadUrl());
    EXPECT_TRUE(dead.failed);
    EXPECT_EQ(dead.text, "");
    EXPECT_FALSE(dead.error.empty());
    EXPECT_LE(dead.error.size(), 260u);

    const FetchResult again = PageFetch(connection, server.Url("/"));
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.text, "alive");
}

TEST(PageFetch, BrokenBodyByFailurePolicy) {
    // The head announces more than is sent, then the connection is reset.
    RawHttpServer server(Always({HttpResponseHead(1000, "first\r\nsecond\r\nthi"), After::Reset}));
    Connection connection;

    // Under the default policy the text form keeps all that arrived, the unfinished "thi"
    // included, and failed is the only sign that the page is not whole.
    const FetchResult partial = PageFetch(connection, server.Url("/"));
    EXPECT_TRUE(partial.failed);
    EXPECT_EQ(partial.text, "firstsecondthi");

    FetchOptions discard;
    discard.failurePolicy = FailurePolicy::DiscardAll;
    EXPECT_EQ(PageFetch(connection, server.Url("/"), discard).text, "");

    // The same policy with a line handler: two lines arrived complete, but they are held until the
    // transfer has ended well, so the reset leaves the count at 0.
    int handed = 0;
    discard.onLine = [&](std::string_view) { ++handed; };
    const FetchResult lines = PageFetch(connection, server.Url("/"), discard);
    EXPECT_TRUE(lines.failed);
    EXPECT_EQ(handed, 0);

    std::vector<std::string> asTheyCame;
    FetchOptions partialLines;
    partialLines.onLine = [&](std::string_view line) { asTheyCame.emplace_back(line); };
    EXPECT_TRUE(PageFetch(connection, server.Url("/"), partialLines).failed);
    // Lines handed over as they come stop at the last LF received. The "thi" that the text form
    // keeps is withheld here, since a handler could not tell it from a whole line.
    EXPECT_EQ(asTheyCame, (std::vector<std::string>{"first", "second"}));
}

// Runs the fetch on a thread of its own. A fetch still running after `bound` (generous: it only
// keeps a broken fetcher from hanging the suite) is a failure; the server is then stopped, which
// ends the fetch.
FetchResult FetchWithin(std::chrono::seconds bound, std::unique_ptr<RawHttpServer>& server,
                        const NetworkSettings& network, const std::string& url,
                        const FetchOptions& options = {}) {
    // Without std::launch::async the task could be deferred; wait_for would then never report it
    // ready, and get would run it on this thread with no bound.
    auto fetch = std::async(std::launch::async, [&] {
        Connection connection(network);
        return PageFetch(connection, url, options);
    });
    if (fetch.wait_for(bound) != std::future_status::ready) {
        ADD_FAILURE() << "the fetch still ran after " << bound.count() << " s";
        server.reset();
    }
    // Waits for the thread to end and rethrows what the fetch threw. The task refers to this
    // function's parameters, so returning earlier would leave it with dangling references.
    return fetch.get();
}

TEST(PageFetch, StallAfterPartOfTheBodyIsAFailureOfTheStallRule) {
    auto server = std::make_unique<RawHttpServer>(
        Always({HttpResponseHead(1000, "begun\nmid"), After::Stall}));
    // Taken before the call, because FetchWithin may destroy the server.
    const std::string url = server->Url("/");
    const FetchResult result = FetchWithin(std::chrono::seconds(10), server, ShortTimeouts(), url);
    EXPECT_TRUE(result.failed);
    // Nine of the 1000 announced bytes arrive; without its LF that is the eight letters expected
    // here.
    EXPECT_EQ(result.text, "begunmid");
    // Seen by the last byte's time, not by an average speed over several seconds.
    EXPECT_EQ(result.error, "No data received for 1 s ([network] stall_timeout)");
}

TEST(PageFetch, DripOfOneByteASecondEndsAtTheTotalTimeOut) {
    // This head announces no length and the server keeps sending, so neither a full body nor a
    // closed connection ends the fetch, only a time limit.
    auto server = std::make_unique<RawHttpServer>(
        Always({HttpResponseHeadUntilClose() + "drip:", After::Drip}));
    const std::string url = server->Url("/");
    // The order of the limits matters: the stall limit of 3 s has to be longer than the gap
    // between two drips, and the total of 5 s long enough for at least two of them to arrive.
    const NetworkSettings network{
        .connectTimeoutSeconds = 2, .stallTimeoutSeconds = 3, .totalTimeoutSeconds = 5};
    const FetchResult result = FetchWithin(std::chrono::seconds(60), server, network, url);
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
    // Bytes kept coming, so the stall rule never fired: the page so far is returned.
    EXPECT_TRUE(result.text.starts_with("drip:xx")) << result.text;
}

struct HugePageCase {
    const char* name;
    RawReply reply;
    // Counted in units of 2^20 bytes, as the size check in the test shows.
    long maxPageMb;
    bool lineForm;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of the struct's bytes.
void PrintTo(const HugePageCase& c, std::ostream* os) {
    *os << c.name;
}

class HugePage : public ::testing::TestWithParam<HugePageCase> {};

TEST_P(HugePage, FailsAsABrokenConnectionDoes) {
    const HugePageCase& c = GetParam();
    RawHttpServer server(Always(c.reply));
    NetworkSettings network = ShortTimeouts();
    network.maxPageMb = c.maxPageMb;
    Connection connection(network);
    FetchOptions options;
    std::size_t handed = 0;
    // The line form is tested with held lines, because only then must the count be 0; lines handed
    // over as they come could reach the handler before the limit is passed.
    if (c.lineForm) {
        options.failurePolicy = FailurePolicy::DiscardAll;
        options.onLine = [&](std::string_view) { ++handed; };
    }
    const FetchResult result = PageFetch(connection, server.Url("/huge"), options);
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.error,
              "Larger than " + std::to_string(c.maxPageMb) + " MB ([network] max_page_mb)");
    // The text form may return what came before the limit but no more than that: for 1 MB at most
    // 1,048,576 bytes.
    EXPECT_LE(result.text.size(), static_cast<std::size_t>(c.maxPageMb) << 20);
    EXPECT_EQ(handed, 0u);

    // The connection that failed is dropped; the next fetch works.
    RawHttpServer small(Always({HttpResponse("small\n")}));
    // A second server with a small page shows that the failure belonged to that one transfer and
    // not to the Connection.
    EXPECT_EQ(PageFetch(connection, small.Url("/")).text, "small");
}

// 104,857,600 bytes, above both limits used below, 1 MB and 64 MB.
constexpr std::size_t k100Mb = std::size_t{100} << 20;

// Each case sets its limit itself, 64 included, because the expected message quotes the number.
INSTANTIATE_TEST_SUITE_P(
    PageFetch, HugePage,
    ::testing::Values(
        HugePageCase{
            "UnannouncedTextForm", {HttpResponseHeadUntilClose(), After::Flood, k100Mb}, 1, false},
        HugePageCase{"UnannouncedHeldLinesAtTheDefaultLimit",
                     {HttpResponseHeadUntilClose(), After::Flood, k100Mb},
                     64,
                     true},
        // Refused on its announced length, before the body (which never comes) is read.
        HugePageCase{
            "AnnouncedLength", {HttpResponseHead(k100Mb, "start"), After::Stall}, 64, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageFetch, PageOfExactlyTheLimitIsWhole) {
    // With its LF a line is 1024 bytes, so 1024 lines make exactly 1,048,576 and the loop ends on
    // the limit without overshooting. The ASSERT guards this, since one byte more would test the
    // opposite case.
    const std::string line(1023, 'a');
    std::string body;
    while (body.size() < (std::size_t{1} << 20)) {
        body += line + "\n";
    }
    ASSERT_EQ(body.size(), std::size_t{1} << 20);
    RawHttpServer server(Always({HttpResponseHeadUntilClose() + body, After::Close}));
    NetworkSettings network = ShortTimeouts();
    network.maxPageMb = 1;
    Connection connection(network);
    const FetchResult result = PageFetch(connection, server.Url("/"));
    EXPECT_FALSE(result.failed) << result.error;
    // The text is shorter than the body by its 1024 LFs: 1,047,552 bytes.
    EXPECT_EQ(result.text.size(), 1024u * 1023u);
}

TEST(PageFetch, StopTestOnTheFirstLineAborts) {
    RawHttpServer server(Always({HttpResponse("first\nsecond\nthird\n")}));
    Connection connection;
    int tests = 0;
    FetchOptions options;
    options.stop = [&] {
        ++tests;
        return true;
    };
    const FetchResult result = PageFetch(connection, server.Url("/"), options);
    // A stopped fetch is aborted but not failed, and its text is a fixed word, not the lines
    // received so far. The count of 1 shows that the test is not asked again once it has said
    // stop.
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(result.text, "ABORTED");
    EXPECT_EQ(tests, 1);

    // A stop test that never fires is run once per line and changes nothing.
    tests = 0;
    options.stop = [&] {
        ++tests;
        return false;
    };
    EXPECT_EQ(PageFetch(connection, server.Url("/"), options).text, "firstsecondthird");
    EXPECT_EQ(tests, 3);
}

TEST(PageFetch, CopyToFileHoldsTheLinesWithoutBreaks) {
    const test::TempDir dir;
    const std::string path = dir.File("table.txt");
    // Longer than the new copy, 29 characters against 11, so writing over it without dropping the
    // rest would leave a visible tail.
    test::WriteFile(path, "old content that must go away");
    RawHttpServer server(Always({HttpResponse("one\r\n\r\ntwo\nthree")}));
    Connection connection;
    FetchOptions options;
    options.copyToFile = path;
    EXPECT_EQ(PageFetch(connection, server.Url("/"), options).text, "onetwothree");
    EXPECT_EQ(test::ReadFile(path), "onetwothree");

    // A page broken off or answered with an error status leaves the last copy whole.
    RawHttpServer broken(Always({HttpResponseHead(1000, "four\nfive\nsi"), After::Reset}));
    // The fetch itself would return the partial text under this policy; the copy must not take it
    // over.
    EXPECT_TRUE(PageFetch(connection, broken.Url("/"), options).failed);
    EXPECT_EQ(test::ReadFile(path), "onetwothree");
    RawHttpServer error(Always({HttpResponse("<html>gone</html>", "500 Internal Server Error")}));
    // A 500 does not set failed, so the copy has to depend on the status as well.
    EXPECT_EQ(PageFetch(connection, error.Url("/"), options).status, 500);
    EXPECT_EQ(test::ReadFile(path), "onetwothree");

    // A symlink of that name is replaced; the file it pointed at stays as it was.
    const std::string other = dir.File("other.txt");
    test::WriteFile(other, "not the copy's");
    // The name has to be free first, since create_symlink fails on an existing one.
    std::filesystem::remove(path);
    std::filesystem::create_symlink(other, path);
    EXPECT_EQ(PageFetch(connection, server.Url("/"), options).text, "onetwothree");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(test::ReadFile(path), "onetwothree");
    EXPECT_EQ(test::ReadFile(other), "not the copy's");
    // Nothing but the two files is left in the folder.
    std::size_t entries = 0;
    // Counts the entries to catch a temporary file left beside the copy; table.txt and other.txt
    // make two.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2u);
}

// Puts one proxy in force for the life of the object. The environment belongs to the whole
// process, so the destructor takes the variables out again before later tests run.
class ProxyVariables {
public:
    explicit ProxyVariables(const std::string& proxy) {
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY"}) {
            ::setenv(name, proxy.c_str(), 1);
        }
    }
    ~ProxyVariables() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY"}) {
            ::unsetenv(name);
        }
    }
};

TEST(PageFetch, ProxyVariablesAreIgnored) {
    RawHttpServer server(Always({HttpResponse("direct")}));
    const ProxyVariables bogus("http://127.0.0.1:" + std::to_string(test::ClosedPort()));

    // A plain libcurl handle does go to the bogus proxy, so the variables are in force.
    CURL* plain = curl_easy_init();
    // libcurl copies the string, so the temporary URL may go at the end of the statement.
    curl_easy_setopt(plain, CURLOPT_URL, server.Url("/").c_str());
    // The plus sign turns the lambda into a plain function pointer, which a variadic call needs.
    // Returning s * n tells libcurl that all bytes were taken; a smaller number would end the
    // transfer with a write error.
    curl_easy_setopt(
        plain, CURLOPT_WRITEFUNCTION,
        +[](char*, std::size_t s, std::size_t n, void*) { return s * n; });
    EXPECT_EQ(curl_easy_perform(plain), CURLE_COULDNT_CONNECT);
    curl_easy_cleanup(plain);

    Connection connection;
    const FetchResult result = PageFetch(connection, server.Url("/"));
    EXPECT_FALSE(result.failed) << result.error;
    EXPECT_EQ(result.text, "direct");
    // The variables are still set here, as bogus lives to the end of the test, so the probe is
    // held to the same rule.
    EXPECT_TRUE(ProbeUrl(server.Url("/")));
}

TEST(PageFetch, ConcurrentFetchesThroughOneConnectionWhileSomeFail) {
    RawHttpServer server([](const std::string& request) -> RawReply {
        const std::string line = RequestLine(request);
        // Skips the four characters of "GET " and stops at the next space. For "GET /t3-7
        // HTTP/1.1" the space is at 9, so 9 - 4 = 5 characters are taken: "/t3-7".
        const std::string path = line.substr(4, line.find(' ', 4) - 4);
        return {HttpResponse("page " + path + "\r\nend\r\n")};
    });
    const std::string dead = DeadUrl();
    Connection connection;
    // Eight threads add to this count, so it is atomic; it is judged once, after they have all
    // been joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop goes on changing it; the rest may be captured by reference
        // since the threads are joined before those locals go.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                // Spreads the failures: thread 0 uses the dead address at i = 0, 3, ... 18, seven
                // times in 20, and its neighbours at other steps, so failing and working fetches
                // overlap.
                if ((t + i) % 3 == 0) {
                    const FetchResult r = PageFetch(connection, dead);
                    wrong += r.failed && r.text.empty() ? 0 : 1;
                } else {
                    const std::string path = "/t" + std::to_string(t) + "-" + std::to_string(i);
                    const FetchResult r = PageFetch(connection, server.Url(path));
                    // The path in the page shows whose answer it is: a mix-up between threads
                    // would bring another thread's path.
                    wrong += !r.failed && r.text == "page " + path + "end" ? 0 : 1;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(PageFetch(connection, server.Url("/after")).text, "page /afterend");
}

TEST(ProbeUrl, AnyAnswerCountsAndNoAnswerDoesNot) {
    RawHttpServer notFound(Always({HttpResponse("gone", "404 Not Found")}));
    RawHttpServer garbage(
        Always({"HTTP/1.1 200 OK\r\n\x01\x02 not a header at all\r\n\r\n", After::Close}));
    // The body is announced as 2^30 bytes and stalls after a few, so the probe has to settle for
    // the answer having begun and not wait for its end.
    RawHttpServer endless(Always({HttpResponseHead(1 << 30, "never ends "), After::Stall}));
    // This server and the next accept the connection but send no byte, which shows that an open
    // port alone does not count as an answer.
    RawHttpServer silent(Always({"", After::Stall}));
    RawHttpServer hangUp(Always({"", After::Close}));

    EXPECT_TRUE(ProbeUrl(notFound.Url("/")));
    EXPECT_TRUE(ProbeUrl(garbage.Url("/")));
    EXPECT_TRUE(ProbeUrl(endless.Url("/"), ShortTimeouts()));
    EXPECT_FALSE(ProbeUrl(DeadUrl(), ShortTimeouts()));
    EXPECT_FALSE(ProbeUrl(silent.Url("/"), ShortTimeouts()));
    EXPECT_FALSE(ProbeUrl(hangUp.Url("/"), ShortTimeouts()));

    const std::vector<std::string> requests = notFound.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The probe sends the same headers as a fetch, and the blank line in the pattern makes them
    // the last ones.
    EXPECT_NE(requests[0].find("\r\nAccept: text/plain, text/html, text/htm\r\n"
                               "User-Agent: HTML Get Sample\r\n\r\n"),
              std::string::npos);
}

} // namespace
} // namespace bidmoor
