/*
 * Runs the sample marketplace server over real connections and checks its answers both with plain
 * curl requests and with the program's loaders and parsers, so that what is served and what reads
 * it are held to the same formats. Plain requests go through Get, which turns one curl transfer
 * into an Answer; keyword files go through PageFetch and are gathered by ReadKeywordFile. The
 * SampleServerTest cases share one running server and add no faults to it, while the cases that
 * inject faults or count requests in flight start a server of their own. The remaining cases need
 * no server in this process: they parse fault texts, build SampleContent directly, or run the
 * server program as a child.
 */
#include "sample_content.h"
#include "sample_server.h"
#include "sample_suggestions.h"

#include "marketplace/marketplace_site.h"
#include "marketplace/settings.h"
#include "net/ftp_download.h"
#include "net/page_fetch.h"
#include "pages/auctions_count.h"
#include "pages/gif_frames.h"
#include "pages/listings_index.h"
#include "support/test_support.h"
#include "text/search.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bidmoor::sample {
namespace {

// What one transfer left behind. After a failed transfer `body` still holds the bytes that arrived
// before the failure, which the fault tests rely on; `status` stays 0 when no response line came.
struct Answer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    // Connections curl had to open for this transfer: 0 means that it reused one kept alive from
    // an earlier transfer on the same handle.
    long newConnections = 0;
};

// Zero, the default, switches the limit off in both fields, so a plain Get waits as long as the
// server keeps the connection open.
struct CurlLimits {
    long lowSpeedSeconds = 0;
    long timeoutMs = 0;
};

// Curl may call it many times for one body, so it appends. It must return the full byte count it
// was given: with any other number curl ends the transfer with a write error.
size_t Collect(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// Sets each option on each call, because a curl handle keeps its options from one transfer to the
// next and a limit left from an earlier call would otherwise still apply. The handle is left
// pointing at this call's local `answer`, so its next transfer must go through Get again, which
// sets a new target.
Answer Get(CURL* curl, const std::string& url, CurlLimits limits = {}) {
    Answer answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // "*" turns proxies off for all hosts, so a proxy named in the environment cannot come between
    // the test and the local server.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // Keeps curl from using signals for its timeouts, which matters because Get also runs on
    // several threads at once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    // The limit is one byte per second, averaged by curl; a transfer slower than that for
    // `lowSpeedSeconds` is given up with a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedSeconds > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    // An HTTP error such as 404 still gives CURLE_OK here, since curl is not asked to fail on
    // error statuses; callers check `code` and `status` separately.
    answer.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &answer.newConnections);
    return answer;
}

// Uses a handle for this one request, so no connection is carried over from an earlier call. Tests
// of connection reuse have to pass a handle of their own to the other overload.
Answer Get(const std::string& url, CurlLimits limits = {}) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    return Get(curl.get(), url, limits);
}

std::string UrlOf(const SampleServer& server, std::string_view host, std::string_view path) {
    return "http://" + std::string(host) + ":" + std::to_string(server.Port()) + std::string(path);
}

// One category at any of the three levels; `marker` keeps the tag it was found under, which is how
// the tests tell the levels apart.
struct CategoryLine {
    std::string marker;
    std::string name;
    std::string address;
};

// The category lines of a keyword file as the loader reads them, and every keyword seen.
struct KeywordFile {
    std::vector<CategoryLine> categories;
    std::vector<std::string> keywords;
};

// Collects the file line by line through the fetch's line callback, which writes into the local
// `file`; the fetch has to be finished before the function returns. A failed fetch is reported
// with EXPECT, since ASSERT cannot be used in a function that returns a value, and the caller then
// goes on with whatever was collected.
KeywordFile ReadKeywordFile(const std::string& url) {
    KeywordFile file;
    Connection connection;
    FetchOptions options;
    options.onLine = [&file](std::string_view line) {
        // The order of the markers does not matter, because none is contained in another: each
        // begins with its own "~", so "~CAT~" is not found inside "~SUBCAT~", nor "~SUBCAT~"
        // inside "~SUBOFSUBCAT~".
        for (std::string_view marker : {"~CAT~", "~SUBCAT~", "~SUBOFSUBCAT~"}) {
            const Pos p = Find(line, marker);
            if (p < 0) {
                continue;
            }
            const Pos start = p + static_cast<Pos>(marker.size());
            // With "~CAT~Antiques~|~ADDR~|~" the marker is at 0, the name starts at 5 and the
            // first separator is at 13, giving "Antiques"; the address starts 3 further on, at 16,
            // and runs up to the next separator.
            const Pos sep = Find(line, "~|~", p);
            const Pos end = Find(line, "~|~", sep + 3);
            file.categories.push_back(
                {std::string(marker), Substring(line, start, sep), Substring(line, sep + 3, end)});
        }
        if (const Pos p = Find(line, "~KEYWORD~"); p >= 0) {
            // 9 is the length of "~KEYWORD~", so `at` starts on the first keyword.
            Pos at = p + 9;
            // Fields come in pairs, a keyword and then a field that is skipped. In
            // "~KEYWORD~lamp~|~X~|~desk~|~Y" the first pass takes 9 to 13, "lamp", finds the end
            // of "X" at 17 and moves to 20; the second takes "desk".
            for (Pos sep = Find(line, "~|~", at); sep >= 0; sep = Find(line, "~|~", at)) {
                file.keywords.push_back(Substring(line, at, sep));
                const Pos end = Find(line, "~|~", sep + 3);
                // The last pair may lack a closing separator. Its keyword is already stored by
                // then, so leaving the loop loses nothing.
                if (end < 0) {
                    break;
                }
                at = end + 3;
            }
        }
    };
    options.failurePolicy = FailurePolicy::DiscardAll;
    EXPECT_FALSE(PageFetch(connection, url, options).failed) << url;
    return file;
}

// One server for the whole suite, started before its first test and deleted after its last. Its
// request log therefore grows from test to test, so a test may look for its own entry but not
// expect an exact log.
class SampleServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Stored before Start is checked, so that the teardown deletes the server even when it did
        // not start.
        server_ = new SampleServer(SampleOptions{});
        ASSERT_TRUE(server_->Start());
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static SampleServer* server_;
};

SampleServer* SampleServerTest::server_ = nullptr;

TEST_F(SampleServerTest, RoutesByHostAndAnswersUnknownOnesWith404AndABody) {
    struct Case {
        std::string_view host;
        std::string_view path;
        long status;
        std::string_view inBody;
    };
    // The 404 rows are near misses: a file name without its "2", a file that exists on another
    // host, and a host that is not known at all.
    const Case cases[] = {
        {hosts::kVendor, "/CategoryListUSA2.txt", 200, "~CAT~Antiques~|~"},
        {hosts::kVendorBackup, "/CategoryListUSA2.txt", 200, "~CAT~Antiques~|~"},
        {hosts::kVendor, "/CategoryListUK2.txt", 200, "~CAT~Antiques~|~"},
        {hosts::kVendorBackup, "/WholesaleItems.txt", 200, "~CAT~"},
        {hosts::kVendor, "/BidmoorBanners.txt", 200, "|banner1.gif|"},
        {hosts::kVendor, "/", 200, "<html>"},
        {hosts::kListingsUSA, "/", 200, "</b></a> ("},
        {hosts::kListingsUK, "/", 200, "</b></a> ("},
        {hosts::kSuggest, "/", 200, "<html>"},
        {hosts::kVendor, "/CategoryListUSA.txt", 404, "404 Not Found"},
        {hosts::kListingsUSA, "/CategoryListUSA2.txt", 404, "404 Not Found"},
        {"unknown.localhost", "/", 404, "404 Not Found"},
    };
    for (const Case& c : cases) {
        const Answer answer = Get(UrlOf(*server_, c.host, c.path));
        EXPECT_EQ(answer.code, CURLE_OK) << c.host << c.path;
        EXPECT_EQ(answer.status, c.status) << c.host << c.path;
        EXPECT_NE(answer.body.find(c.inBody), std::string::npos) << c.host << c.path;
    }
    // Copied once, so that begin() and end() below belong to the same list. An entry is the host
    // without its port, a blank and the path.
    const auto log = server_->RequestLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "backup.vendor.localhost /WholesaleItems.txt"),
              log.end());
}

TEST_F(SampleServerTest, KeepsConnectionsAliveAndServesManyAtOnce) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    // Both requests use the same handle: the first has to open a connection, and the second
    // reports 0 only if the server kept that one open.
    EXPECT_EQ(Get(curl.get(), UrlOf(*server_, hosts::kVendor, "/")).newConnections, 1);
    EXPECT_EQ(
        Get(curl.get(), UrlOf(*server_, hosts::kVendor, "/BidmoorBanners.txt")).newConnections, 0);

    std::vector<std::thread> clients;
    // Sized before the threads start and not resized after, so each thread writes its own element
    // without a lock. A request that fails leaves a status other than 200, which the comparison
    // after the joins shows.
    std::vector<long> statuses(8, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        clients.emplace_back(
            [&, i] { statuses[i] = Get(UrlOf(*server_, hosts::kListingsUK, "/")).status; });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(statuses, std::vector<long>(statuses.size(), 200));
}

TEST_F(SampleServerTest, SettingsPointTheProgramAtTheServer) {
    test::TempDir dir;
    // The password holds a semicolon and a comma to check that such characters come back unchanged
    // from the settings file.
    const FtpInfo ftp{"127.0.0.1:2121", "banners", "pa;ss,word"};
    ASSERT_TRUE(server_->WriteSettings(dir.File("bidmoor.ini"), &ftp));
    const Settings settings = Settings::Load(dir.File("bidmoor.ini"));
    const std::string port = std::to_string(server_->Port());

    EXPECT_EQ(settings.vendor.webSite, "http://www.vendor.localhost:" + port);
    EXPECT_EQ(settings.vendor.fallback, "http://backup.vendor.localhost:" + port);
    EXPECT_EQ(settings.vendor.ftpHost, "127.0.0.1:2121");
    EXPECT_EQ(settings.vendor.ftpUser, "banners");
    EXPECT_EQ(settings.vendor.ftpPassword, "pa;ss,word");
    EXPECT_EQ(settings.vendor.supportEmail, "support@vendor.localhost");
    EXPECT_EQ(settings.usa.listingsUrl, "http://listings.usa.localhost:" + port);
    EXPECT_EQ(settings.usa.domain, "usa.localhost");
    EXPECT_EQ(settings.usa.searchUrl, "http://search.usa.localhost:" + port + "/");
    EXPECT_EQ(settings.usa.itemHost, "http://cgi.usa.localhost:" + port);
    EXPECT_EQ(settings.usa.loginHost, "http://cgi.usa.localhost:" + port);
    EXPECT_EQ(settings.uk.listingsUrl, "http://listings.uk.localhost:" + port);
    EXPECT_EQ(settings.uk.domain, "uk.localhost");
    EXPECT_EQ(settings.uk.searchUrl, "http://search.uk.localhost:" + port + "/");
    EXPECT_EQ(settings.suggestionUrl, "http://suggest.localhost:" + port);
    EXPECT_EQ(settings.network.connectTimeoutSeconds, 10);
    EXPECT_EQ(settings.network.stallTimeoutSeconds, 20);
    EXPECT_EQ(settings.browserCommand, "xdg-open");

    // It holds a password: readable by its owner alone, also when it replaces a readable file.
    const auto mode = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        // Drops the file type bits that stat returns along with the permissions: 0100600 becomes
        // 0600.
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir.File("bidmoor.ini")), 0600u);
    ::chmod(dir.File("bidmoor.ini").c_str(), 0644);
    ASSERT_TRUE(server_->WriteSettings(dir.File("bidmoor.ini"), &ftp));
    EXPECT_EQ(mode(dir.File("bidmoor.ini")), 0600u);

    // Without an FtpInfo the FTP host must still be filled in, and the web addresses must be the
    // same as before, since they come from the same server.
    ASSERT_TRUE(server_->WriteSettings(dir.File("placeholders.ini")));
    const Settings placeholders = Settings::Load(dir.File("placeholders.ini"));
    EXPECT_FALSE(placeholders.vendor.ftpHost.empty());
    EXPECT_EQ(placeholders.vendor.webSite, settings.vendor.webSite);
}

// The overview page parses into the keyword file's top-level categories, each key finds its own
// section, and every counted row is a category of the file.
TEST_F(SampleServerTest, OverviewPageAgreesWithTheKeywordFile) {
    test::TempDir dir;
    ASSERT_TRUE(server_->WriteSettings(dir.File("bidmoor.ini")));
    const Settings settings = Settings::Load(dir.File("bidmoor.ini"));
    struct SiteCase {
        MarketplaceSite site;
        std::string_view file;
    };
    const SiteCase sites[] = {{MarketplaceSite(SiteId::USA, settings.usa), kCategoryListUSA},
                              {MarketplaceSite(SiteId::UK, settings.uk), kCategoryListUK}};
    for (const SiteCase& s : sites) {
        SCOPED_TRACE(std::string(s.file));
        const KeywordFile file = ReadKeywordFile(VendorFile(settings.vendor.webSite, s.file));
        std::vector<std::string> topNames;
        std::vector<std::string> topAddresses;
        std::set<std::string> addresses;
        std::size_t shown = 0; // categories and subcategories: the overview's rows
        for (const CategoryLine& line : file.categories) {
            addresses.insert(line.address);
            // Together the two checks say that "list/" occurs exactly once in an address: the
            // second search starts one character after the first hit and must find nothing.
            EXPECT_GE(Find(line.address, "list/"), 0) << line.address;
            EXPECT_LT(Find(line.address, "list/", Find(line.address, "list/") + 1), 0);
            if (line.marker == "~CAT~") {
                topNames.push_back(line.name);
                topAddresses.push_back(line.address);
            }
            shown += line.marker != "~SUBOFSUBCAT~" ? 1 : 0;
        }
        // Lower bounds, so that the comparisons below cannot pass on an almost empty file.
        EXPECT_GE(topNames.size(), 30U);
        EXPECT_GT(file.categories.size(), 150U);
        const std::set<std::string> keywords(file.keywords.begin(), file.keywords.end());
        // Counted in the set, where repeats fall together, so 1 means that the text occurs at
        // least once in the file.
        EXPECT_EQ(keywords.count("*** No Known Keywords ***"), 1U);
        // Generic because it is used on both a set and a vector of strings.
        const auto has = [](const auto& texts, char c) {
            return std::any_of(texts.begin(), texts.end(), [c](const std::string& t) {
                return t.find(c) != std::string::npos;
            });
        };
        EXPECT_TRUE(has(keywords, '&'));
        EXPECT_TRUE(has(keywords, ' '));
        EXPECT_TRUE(has(topNames, '&'));

        Connection connection;
        const FetchResult page = PageFetch(connection, s.site.listingsUrl());
        ASSERT_FALSE(page.failed);
        const ListingsOverview overview = BuildListingsOverview(page.text);
        EXPECT_EQ(overview.names, topNames);
        // Fatal on a mismatch, because the loop below indexes both lists with the same `i`.
        ASSERT_EQ(overview.keys.size(), topAddresses.size());
        for (std::size_t i = 0; i < topAddresses.size(); ++i) {
            // A key is the category's address without its last character.
            EXPECT_EQ(overview.keys[i], topAddresses[i].substr(0, topAddresses[i].size() - 1));
        }

        const AuctionCount count =
            CountAuctions(page.text, overview.keys, s.site.listingsHost(), s.site.domainSuffix());
        ASSERT_EQ(count.rows.size(), shown);
        // Index of the next top-level category still to be met. Rows of subcategories have other
        // addresses and are passed over, so `top` reaches the end only if all top-level categories
        // appear among the rows in the order of the keyword file.
        std::size_t top = 0;
        bool large = false;
        for (const AuctionRow& row : count.rows) {
            EXPECT_EQ(addresses.count(row.record.address), 1U) << row.record.address;
            std::string digits = row.count;
            // Counts are shown with thousands separators: "1,234" has to become "1234" before it
            // is read as a number.
            ReplaceAll(digits, ",", "");
            large = large || LeadingWholeNumber(digits) > 1000;
            if (top < topAddresses.size() && row.record.address == topAddresses[top]) {
                EXPECT_EQ(row.name, topNames[top]);
                EXPECT_EQ(*row.record.categoryKey, overview.keys[top]);
                ++top;
            }
        }
        EXPECT_EQ(top, topAddresses.size());
        EXPECT_TRUE(large);
        // 0xA3 is the pound sign in Latin-1. Comparing two truth values checks both directions:
        // the UK page must contain it and the USA page must not.
        EXPECT_EQ(page.text.find('\xA3') != std::string::npos, s.site.id() == SiteId::UK);
    }
}

TEST_F(SampleServerTest, ServesCategoryPagesInTheirFourViews) {
    // Taken from the served file, so it is a complete address with the running server's port. at()
    // throws if the file could not be read, which ends the test there instead of reading past the
    // list.
    const std::string address =
        ReadKeywordFile(UrlOf(*server_, hosts::kVendor, "/CategoryListUSA2.txt"))
            .categories.at(1)
            .address;
    for (CategoryView view : {CategoryView::Current, CategoryView::NewToday,
                              CategoryView::EndingToday, CategoryView::GoingGoingGone}) {
        const Answer answer = Get(CategoryViewAddress(address, view));
        EXPECT_EQ(answer.status, 200) << CategoryViewAddress(address, view);
    }
    EXPECT_EQ(Get(HotItemListingPage(address)).status, 200);
    std::string unknown = address;
    // Puts 9999 in front of the category's number, so "sacatZ12" would become "sacatZ999912": an
    // address of the right shape for a category that does not exist.
    ReplaceAll(unknown, "sacatZ", "sacatZ9999");
    EXPECT_EQ(Get(unknown).status, 404);
}

TEST_F(SampleServerTest, WholesaleAndBannerFilesHaveTheirFormats) {
    const std::string wholesale = Get(UrlOf(*server_, hosts::kVendor, "/WholesaleItems.txt")).body;
    long categories = 0;
    for (Pos p = Find(wholesale, "~CAT~"); p >= 0; p = Find(wholesale, "~CAT~", p + 1)) {
        ++categories;
    }
    EXPECT_GE(categories, 10);
    EXPECT_GE(Find(wholesale, "~SUBCAT~"), 0);
    EXPECT_GE(Find(wholesale, "~|~http://www."), 0);

    const std::string banners = Get(UrlOf(*server_, hosts::kVendor, "/BidmoorBanners.txt")).body;
    test::TempDir dir;
    // The pictures are written to a directory of their own, so each file name in the served list
    // can be looked up there and opened.
    ASSERT_TRUE(WriteBannerPictures(dir.path()));
    std::size_t lines = 0;
    std::size_t animated = 0;
    for (std::string_view rest = banners; !rest.empty(); ++lines) {
        const std::string_view line = rest.substr(0, rest.find("\r\n"));
        // The last line may have no line break after it; then `line.size() + 2` would go past the
        // end, which remove_prefix does not allow, so the step is capped at what is left. `line`
        // stays valid because it views `banners`, not `rest`.
        rest.remove_prefix(std::min(rest.size(), line.size() + 2));
        const auto bar1 = line.find('|');
        const auto bar2 = line.find('|', bar1 + 1);
        const auto bar3 = line.find('|', bar2 + 1);
        ASSERT_NE(bar3, std::string_view::npos) << line;
        // atoi gives 0 for text that is not a number, so this also rejects a line that does not
        // start with one.
        EXPECT_GT(std::atoi(std::string(line.substr(0, bar1)).c_str()), 0);
        EXPECT_EQ(line.substr(bar1 + 1, 7), "http://");
        const GifFile gif =
            SplitGif(test::ReadFile(dir.File(std::string(line.substr(bar2 + 1, bar3 - bar2 - 1)))));
        EXPECT_TRUE(gif.valid);
        EXPECT_EQ(gif.width, 234);
        EXPECT_EQ(gif.height, 60);
        ASSERT_FALSE(gif.frames.empty());
        animated += gif.frames.size() > 1 ? 1 : 0;
    }
    EXPECT_EQ(lines, std::size(kBannerFiles));
    EXPECT_EQ(animated, 1U);
}

TEST_F(SampleServerTest, SuggestionPagesListTermsInTheLayoutTheScanReads) {
    Connection connection;
    const std::string service = "http://suggest.localhost:" + std::to_string(server_->Port());
    const FetchResult page =
        PageFetch(connection, service + "/d/searchinventory/suggestion/?term=ipod%20nano");
    ASSERT_FALSE(page.failed) << page.error;
    // The expected terms are computed instead of written out, and each of them must then be found
    // in the page with its count and link.
    const auto terms = Suggestions("ipod nano", 1);
    ASSERT_GE(terms.size(), 6u);
    ASSERT_LE(terms.size(), 15u);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        EXPECT_NE(terms[i].term.find("ipod nano"), std::string::npos);
        if (i > 0) {
            // Strictly falling, so no two terms may share a count.
            EXPECT_LT(terms[i].count, terms[i - 1].count);
        }
        // The count, then exactly "</td><td>&nbsp;" before the link's "<".
        const std::string row =
            "&nbsp;" + std::to_string(terms[i].count) + "</td><td>&nbsp;<a href=\"" + service +
            "/d/searchinventory/suggestion/?term=" + EncodedTerm(terms[i].term) + "&mkt=";
        EXPECT_NE(page.text.find(row), std::string::npos) << row;
    }
    // A dot is encoded too, as "%2E". In the other direction a "%2" cut off at the end is no
    // complete code and stays as it is.
    EXPECT_EQ(EncodedTerm("ipod nano 2.0"), "ipod%20nano%202%2E0");
    EXPECT_EQ(SuggestedWord("/d/searchinventory/suggestion/?term=a%20b%2"), "a b%2");
    const FetchResult none =
        PageFetch(connection, service + "/d/searchinventory/suggestion/?term=");
    EXPECT_EQ(Find(none.text, "suggestion/?term="), -1);
}

TEST(SampleServerFaults, EachFaultKindBreaksItsAnswerAsAsked) {
    // A server of its own, because faults stay in force until they are cleared and would disturb
    // the tests that share one.
    SampleServer server(SampleOptions{});
    ASSERT_TRUE(server.Start());
    const std::string url = UrlOf(server, hosts::kVendor, "/CategoryListUSA2.txt");
    // Length of the undisturbed answer, taken before any fault is added; the broken answers below
    // are measured against it.
    const std::size_t whole = Get(url).body.size();

    server.AddFault(
        {"www.vendor.localhost", "/CategoryListUSA2.txt", Fault::Kind::ErrorStatus, 503});
    Answer answer = Get(url);
    EXPECT_EQ(answer.status, 503);
    EXPECT_NE(answer.body.find("503"), std::string::npos);
    // Another host or path is not touched.
    EXPECT_EQ(Get(UrlOf(server, hosts::kVendorBackup, "/CategoryListUSA2.txt")).status, 200);

    server.ClearFaults();
    // An empty host matches every host, just as an empty path in the faults below matches every
    // path.
    server.AddFault({"", "/CategoryListUSA2.txt", Fault::Kind::ResetMidBody, 0});
    answer = Get(url);
    // Curl reports the same break in one of two ways, depending on how it notices it: as a failed
    // read, or as a body that ended before its announced length.
    EXPECT_TRUE(answer.code == CURLE_RECV_ERROR || answer.code == CURLE_PARTIAL_FILE)
        << curl_easy_strerror(answer.code);
    EXPECT_GT(answer.body.size(), 0U);
    EXPECT_LT(answer.body.size(), whole);

    server.ClearFaults();
    server.AddFault({"www.vendor.localhost", "", Fault::Kind::StallBody, 0});
    // The low-speed check averages over several seconds; an overall limit ends the wait sooner.
    answer = Get(url, {.lowSpeedSeconds = 1, .timeoutMs = 1000});
    EXPECT_EQ(answer.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_GT(answer.body.size(), 0U);
    EXPECT_LT(answer.body.size(), whole);

    server.ClearFaults();
    server.AddFault({"www.vendor.localhost", "", Fault::Kind::NoAnswer, 0});
    answer = Get(url, {.timeoutMs = 500});
    EXPECT_EQ(answer.code, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(answer.body.empty());

    server.ClearFaults();
    server.AddFault({"www.vendor.localhost", "", Fault::Kind::CutShort, 0});
    answer = Get(url);
    // To the client a cut answer looks complete: no curl error and status 200. Only the content
    // shows it, which is the first half of the file, rounded down; the backup host has no fault
    // and supplies the whole text to compare with.
    EXPECT_EQ(answer.code, CURLE_OK);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, Get(UrlOf(server, hosts::kVendorBackup, "/CategoryListUSA2.txt"))
                               .body.substr(0, whole / 2));

    server.ClearFaults();
    answer = Get(url);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.size(), whole);

    // A connection left stalled does not keep Stop from returning.
    server.AddFault({"", "", Fault::Kind::NoAnswer, 0});
    // Read before the thread starts, so the loop below ends only when the new request has reached
    // the server. Stopping earlier might just refuse the connection, and nothing would be held
    // open.
    const std::size_t before = server.RequestLog().size();
    // Has no time limit, so the join after Stop returns only if Stop really ends the held
    // connection.
    std::thread waiting([&] { Get(url); });
    while (server.RequestLog().size() == before) {
        std::this_thread::yield();
    }
    server.Stop();
    waiting.join();
}

TEST(SampleServerSearch, ServesResultPagesAndCountsRequestsInFlight) {
    SampleOptions options;
    options.latencyMs = 1;
    SampleServer server(options);
    ASSERT_TRUE(server.Start());
    for (const auto host : {hosts::kSearchUSA, hosts::kSearchUK}) {
        const Answer probe = Get(UrlOf(server, host, "/lamp1000"));
        EXPECT_EQ(probe.status, 200);
        // The "<" after the number makes sure that it ends there, so a longer one such as
        // "1,000,000" does not match.
        EXPECT_NE(probe.body.find("<b>Page 1</b> of 1,000<"), std::string::npos);
        const Answer third = Get(UrlOf(server, host, "/lamp1000_W0QQfrtsZ100QQfsooZ1QQfsopZ1"));
        EXPECT_NE(third.body.find("<b>Page 3</b> of 1,000<"), std::string::npos);
        EXPECT_NE(third.body, probe.body);
        // A search without results is still answered, but its page has no page counter.
        const Answer none = Get(UrlOf(server, host, "/lamp0"));
        EXPECT_EQ(none.body.find("<b>Page 1</b>"), std::string::npos);
    }
    // One request after the other: never two at once.
    EXPECT_EQ(server.MaxInFlight(), 1);
}

TEST(SampleServerFaults, ParsesTheCommandLineForm) {
    struct Case {
        std::string_view text;
        bool ok;
        Fault expected;
    };
    // The form is host/path=kind, with ":number" allowed after "status" only. A "*" for the host
    // or the path gives an empty field, and the status is 500 unless one is given. The last "="
    // divides the text, so "/d/?term=a=status" keeps "/d/?term=a" as its path.
    const Case cases[] = {
        {"www.vendor.localhost/CategoryListUSA2.txt=status:503",
         true,
         {"www.vendor.localhost", "/CategoryListUSA2.txt", Fault::Kind::ErrorStatus, 503}},
        {"listings.uk.localhost/=reset",
         true,
         {"listings.uk.localhost", "/", Fault::Kind::ResetMidBody, 500}},
        {"*/WholesaleItems.txt=stall",
         true,
         {"", "/WholesaleItems.txt", Fault::Kind::StallBody, 500}},
        {"suggest.localhost/*=noanswer",
         true,
         {"suggest.localhost", "", Fault::Kind::NoAnswer, 500}},
        {"listings.usa.localhost/*=cut",
         true,
         {"listings.usa.localhost", "", Fault::Kind::CutShort, 500}},
        {"suggest.localhost/d/?term=a=status",
         true,
         {"suggest.localhost", "/d/?term=a", Fault::Kind::ErrorStatus, 500}},
        {"www.vendor.localhost=status", false, {}},
        {"www.vendor.localhost/x=explode", false, {}},
        {"www.vendor.localhost/x=status:99", false, {}},
        {"www.vendor.localhost/x=reset:500", false, {}},
    };
    for (const Case& c : cases) {
        Fault fault;
        EXPECT_EQ(ParseFault(c.text, fault), c.ok) << c.text;
        // For a rejected text only the return value counts; what is in `fault` then is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(fault.host, c.expected.host) << c.text;
            EXPECT_EQ(fault.path, c.expected.path) << c.text;
            EXPECT_EQ(fault.kind, c.expected.kind) << c.text;
            EXPECT_EQ(fault.status, c.expected.status) << c.text;
        }
    }
}

TEST(SampleContentTest, IsMadeFromTheSeedAndScalesWithTheSize) {
    // Seed, size and port, in that order. No server runs here, but the port becomes part of the
    // addresses in the pages, which is why the host names passed to CountAuctions below end in
    // ":8080".
    const SampleContent one(1, 1, 8080);
    const SampleContent again(1, 1, 8080);
    const SampleContent other(2, 1, 8080);
    for (Site site : {Site::USA, Site::UK}) {
        EXPECT_EQ(one.KeywordFile(site), again.KeywordFile(site));
        EXPECT_EQ(one.OverviewPage(site), again.OverviewPage(site));
        // Another seed must change the content, and the same seed must give it again byte for
        // byte.
        EXPECT_NE(one.OverviewPage(site), other.OverviewPage(site));
    }
    EXPECT_EQ(one.WholesaleFile(), again.WholesaleFile());
    EXPECT_NE(one.WholesaleFile(), other.WholesaleFile());

    const SampleContent large(1, 40, 8080);
    for (Site site : {Site::USA, Site::UK}) {
        EXPECT_GE(large.Catalog(site).CategoryCount(), 2000);
        const std::string& page = large.OverviewPage(site);
        const ListingsOverview overview = BuildListingsOverview(page);
        const AuctionCount count = CountAuctions(
            page, overview.keys,
            site == Site::USA ? "listings.usa.localhost:8080" : "listings.uk.localhost:8080",
            site == Site::USA ? ".usa.localhost" : ".uk.localhost");
        EXPECT_GE(count.rows.size(), 5000U);
    }
}

TEST(SampleServerProgram, HelpIsNoUsageError) {
    // Asking for help succeeds and prints the usage on stdout, also after other flags; a wrong
    // flag or value ends with 2 and prints it on stderr.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool usageOnStdout;
    } cases[] = {
        {{"--help"}, 0, true},
        {{"--port", "0", "-h"}, 0, true},
        {{"--no-such-flag"}, 2, false},
        {{"--size", "0"}, 2, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{BIDMOOR_SAMPLE_SERVER};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const test::ProcessResult result = test::RunProcess(argv);
        const std::string& usage = c.usageOnStdout ? result.out : result.err;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.args.front();
        // With 0 as its second argument rfind tries only the start of the text, so this is a test
        // for a prefix.
        EXPECT_EQ(usage.rfind("usage: bidmoor-sample-server", 0), 0u) << c.args.front();
        EXPECT_EQ((c.usageOnStdout ? result.err : result.out), "") << c.args.front();
    }
}

// The program itself: its one line on stdout, its settings file, its FTP account, and a clean
// end on SIGTERM.
TEST(SampleServerProgram, ServesUntilTerminatedWithItsFtpAccount) {
    test::TempDir dir;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the write end of the pipe, and the child closes the read end,
    // which it does not need.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {
        BIDMOOR_SAMPLE_SERVER,  "--seed",     "3",         "--settings-out",
        dir.File("sample.ini"), "--ftp",      "--ftp-dir", dir.path(),
        "--ftp-password",       "secret-word"};
    // posix_spawn wants an array of char pointers that ends with a null. The pointers lead into
    // the strings of `args`, which must therefore stay unchanged until the child is started.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end, or the read loop at the end would never
    // see the end of the stream, even after the child is gone.
    close(out[1]);

    std::string printed;
    char c = 0;
    // Blocks until the program has printed its line, which also tells that it is ready and that
    // its settings file can be read. Reading byte by byte leaves the output after the line in the
    // pipe for the later check.
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        printed += c;
    }
    const Settings settings = Settings::Load(dir.File("sample.ini"));
    // The last colon is the one before the port; the first belongs to "http:".
    const std::string port = settings.vendor.webSite.substr(settings.vendor.webSite.rfind(':') + 1);
    EXPECT_EQ(printed, "Sample marketplace on http://127.0.0.1:" + port);
    EXPECT_EQ(Get(VendorFile(settings.vendor.webSite, kBannerList)).status, 200);

    // Logs in with what the settings file says, so a wrong host, user or password in it would make
    // the download fail. Index 2 stands for the same picture in the file list and in
    // BannerPicture.
    const FtpResult banner =
        FtpDownload({settings.vendor.ftpHost, settings.vendor.ftpUser, settings.vendor.ftpPassword},
                    kBannerFiles[2], dir.File("downloaded.gif"));
    EXPECT_TRUE(banner.ok) << banner.error;
    EXPECT_EQ(test::ReadFile(dir.File("downloaded.gif")), BannerPicture(2));
    EXPECT_EQ(settings.vendor.ftpUser, "banners");

    kill(pid, SIGTERM);
    std::string rest;
    // Reads until the child has closed its stdout, before waiting for it, so the child cannot hang
    // on a full pipe while the parent waits for it to end.
    while (read(out[0], &c, 1) == 1) {
        rest += c;
    }
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code has a meaning only after a normal exit, so that is tested first; a child
    // killed by the signal itself fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The FTP password must not show up in what is printed after the first line, and that line was
    // compared in full above.
    EXPECT_EQ(rest.find("secret-word"), std::string::npos);
}

} // namespace
} // namespace bidmoor::sample
