/*
 * Tests the list exports at two levels: the Render functions, which return the page as a string,
 * and the Export functions, which choose the form from the file name's extension and write it.
 * Fixed rows are compared with golden files in the text, HTML and CSV forms. Other tests provoke
 * real file system failures in a temporary directory and check the outcome, the reason and what
 * remains of an older file. The final ones cover HTML escaping and which addresses may become
 * links.
 */
#include "export/list_export.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

const std::string kFixtures = std::string(BIDMOOR_FIXTURES) + "/export/";

// The second row contains an ampersand, angle brackets and quotes in its texts, so the HTML golden
// file depends on escaping and the CSV one on quoting.
const std::vector<TopKeywordExportRow> kTopRows{
    {"ipod nano", "http://search.usa.localhost/ipod-nano_W0QQ"},
    {"fish & chips <b>", "http://search.usa.localhost/fish?a=1&b=\"2\""},
};

// The comma in "1,234" forces quotes in the CSV form, and the byte A3 must pass through as it
// stands.
const std::vector<AuctionExportRow> kAuctionRows{
    {"1,234", "Antiques & Art", "http://listings.uk.localhost/antiques/list/", "12.34%"},
    {"5", "Books <New> \xa3", "http://listings.uk.localhost/books/list/", "0.04%"},
};

const std::vector<HotItemExportRow> kHotRows{
    {"Mar-05 14:02", "12", "$1,050.00", "Gibson Les Paul \"Custom\" & case",
     "http://cgi.usa.localhost/ws/ViewItem&item=1001"},
    {"Mar-06 09:15", "3",
     "\xa3"
     "4.99",
     "<NEW> tin toy", "http://cgi.uk.localhost/ws/ViewItem&item=2002"},
};

const std::vector<WordReportExportRow> kWordRows{
    {"guitar", "40", "4", "10.00"},
    {"R&B", "7", "2", "3.50"},
};

// Both callables use the same rows, so a single golden file can check the rendered string and the
// written file.
struct GoldenCase {
    const char* fixture;
    std::function<std::string(ExportForm)> render;
    std::function<ExportResult(const std::string&)> write;
};

std::vector<GoldenCase> GoldenCases() {
    return {
        {"top200", [](ExportForm f) { return RenderTopKeywords(f, kTopRows); },
         [](const std::string& p) { return ExportTopKeywords(p, kTopRows); }},
        {"top200_empty", [](ExportForm f) { return RenderTopKeywords(f, {}); },
         [](const std::string& p) { return ExportTopKeywords(p, {}); }},
        {"auctions_uk", [](ExportForm f) { return RenderAuctions(f, SiteId::UK, kAuctionRows); },
         [](const std::string& p) { return ExportAuctions(p, SiteId::UK, kAuctionRows); }},
        {"auctions_usa_empty", [](ExportForm f) { return RenderAuctions(f, SiteId::USA, {}); },
         [](const std::string& p) { return ExportAuctions(p, SiteId::USA, {}); }},
        {"hot_items", [](ExportForm f) { return RenderHotItems(f, kHotRows); },
         [](const std::string& p) { return ExportHotItems(p, kHotRows); }},
        {"word_report", [](ExportForm f) { return RenderWordReport(f, kWordRows); },
         [](const std::string& p) { return ExportWordReport(p, kWordRows); }},
    };
}

TEST(ListExport, EveryLayoutMatchesItsGoldenFileInEachForm) {
    test::TempDir dir;
    for (const auto& c : GoldenCases()) {
        for (const auto& [form, extension] :
             {std::pair{ExportForm::Text, "txt"}, std::pair{ExportForm::Html, "html"},
              std::pair{ExportForm::Csv, "csv"}}) {
            // This one name, such as top200.txt, selects the golden file and also names the
            // output, whose extension makes the writer choose the same form as the renderer.
            const std::string name = std::string(c.fixture) + "." + extension;
            SCOPED_TRACE(name);
            const std::string golden = test::ReadFile(kFixtures + name);
            // Stops the whole test, since a comparison with an empty golden file would prove
            // nothing.
            ASSERT_FALSE(golden.empty());
            EXPECT_EQ(c.render(form), golden);

            const ExportResult result = c.write(dir.File(name));
            EXPECT_EQ(result.outcome, ExportOutcome::Written) << result.error;
            EXPECT_EQ(result.fileName, dir.File(name));
            EXPECT_EQ(test::ReadFile(dir.File(name)), golden);
        }
        // Without a form there is nothing to render, and the result is an empty string even when
        // rows are present.
        EXPECT_EQ(c.render(ExportForm::None), "");
    }
}

TEST(ListExport, ExtensionRule) {
    struct Case {
        const char* fileName;
        const char* extension;
        ExportForm form;
    };
    // The extension is what follows the last dot of the last path component, so the dot in
    // my.lists does not count for "top". The form does not need an exact match: "htmltxt" and
    // "csvtxt" give text and "htmcsv" gives HTML, so txt takes precedence over the other two and
    // htm over csv.
    const std::vector<Case> cases{
        {"list.txt", "txt", ExportForm::Text},
        {"list.html", "html", ExportForm::Html},
        {"list.htm", "htm", ExportForm::Html},
        {"list.htmltxt", "htmltxt", ExportForm::Text},
        {"list.old.txt", "txt", ExportForm::Text},
        {"list.xyz", "xyz", ExportForm::None},
        {"list", "", ExportForm::None},
        {"list.", "", ExportForm::None},
        {"/home/me/my.lists/top", "", ExportForm::None},
        {"/home/me/my.lists/top.html", "html", ExportForm::Html},
        {"list.csv", "csv", ExportForm::Csv},
        {"list.csvtxt", "csvtxt", ExportForm::Text},
        {"list.htmcsv", "htmcsv", ExportForm::Html},
        {"/home/me/lists.csv/top", "", ExportForm::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionOf(c.fileName), c.extension) << c.fileName;
        EXPECT_EQ(ExportFormFor(ExtensionOf(c.fileName)), c.form) << c.fileName;
    }
}

TEST(ListExport, HtmExtensionWritesTheHtmlForm) {
    test::TempDir dir;
    const ExportResult result = ExportWordReport(dir.File("report.htm"), kWordRows);
    EXPECT_EQ(result.outcome, ExportOutcome::Written);
    EXPECT_EQ(test::ReadFile(dir.File("report.htm")),
              test::ReadFile(kFixtures + "word_report.html"));
}

TEST(ListExport, UnknownExtensionWritesNothingAndTouchesNoFile) {
    test::TempDir dir;
    test::WriteFile(dir.File("keep.xyz"), "previous contents");
    // Covers a file that exists, one that does not, and a name with no extension at all; the first
    // must keep its contents and the others must not appear.
    for (const char* name : {"keep.xyz", "absent.xyz", "absent"}) {
        const ExportResult result = ExportTopKeywords(dir.File(name), kTopRows);
        EXPECT_EQ(result.outcome, ExportOutcome::UnknownExtension) << name;
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.fileName, dir.File(name));
    }
    EXPECT_EQ(test::ReadFile(dir.File("keep.xyz")), "previous contents");
    EXPECT_FALSE(test::FileExists(dir.File("absent.xyz")));
    EXPECT_FALSE(test::FileExists(dir.File("absent")));
}

TEST(ListExport, ExistingFileIsReplacedWhole) {
    test::TempDir dir;
    // Old contents that survived the export, for instance beyond the end of the new text, would
    // break the comparison with the golden file.
    test::WriteFile(dir.File("top.txt"), std::string(5000, 'x'));
    EXPECT_TRUE(ExportTopKeywords(dir.File("top.txt"), {}).ok());
    EXPECT_EQ(test::ReadFile(dir.File("top.txt")), test::ReadFile(kFixtures + "top200_empty.txt"));
}

TEST(ListExport, FileThatCannotBeCreated) {
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("folder.txt").c_str(), 0755), 0);
    // Two different obstacles give the same outcome: a parent directory that is missing, and a
    // directory that already occupies the name.
    for (const std::string& path : {dir.File("missing/dir/top.txt"), dir.File("folder.txt")}) {
        const ExportResult result = ExportTopKeywords(path, kTopRows);
        EXPECT_EQ(result.outcome, ExportOutcome::CannotCreate) << path;
        EXPECT_EQ(result.fileName, path);
        // The two paths fail for different reasons, so the check asks just for some text here.
        EXPECT_FALSE(result.error.empty());
    }
}

TEST(ListExport, ReadOnlyPlacesCannotBeWritten) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    test::TempDir dir;
    // Mode 0555 lets the directory be entered but not changed, so no new file can be made in it.
    ASSERT_EQ(::mkdir(dir.File("locked").c_str(), 0555), 0);
    test::WriteFile(dir.File("readonly.html"), "old");
    // The directory around this file is writable, so replacing the file by a rename would succeed.
    // The export must respect the file's own mode all the same.
    ASSERT_EQ(::chmod(dir.File("readonly.html").c_str(), 0444), 0);
    EXPECT_EQ(ExportTopKeywords(dir.File("locked/top.txt"), kTopRows).outcome,
              ExportOutcome::CannotCreate);
    EXPECT_EQ(ExportTopKeywords(dir.File("readonly.html"), kTopRows).outcome,
              ExportOutcome::CannotCreate);
    EXPECT_EQ(test::ReadFile(dir.File("readonly.html")), "old");
    ::chmod(dir.File("locked").c_str(), 0755);
}

TEST(ListExport, FullDeviceIsAWriteFailure) {
    test::TempDir dir;
    // /dev/full can be opened, but writes to it fail for lack of space, which separates a write
    // failure from a failure to create. The link supplies the .txt extension that selects a form,
    // and the export has to write through it: replacing the link with a new file would succeed.
    ASSERT_EQ(::symlink("/dev/full", dir.File("full.txt").c_str()), 0);
    const ExportResult result = ExportHotItems(dir.File("full.txt"), kHotRows);
    EXPECT_EQ(result.outcome, ExportOutcome::WriteFailed);
    EXPECT_EQ(result.fileName, dir.File("full.txt"));
    EXPECT_EQ(result.error, "No space left on device");
}

TEST(ListExport, WriteFailureKeepsTheOldFile) {
    test::TempDir dir;
    test::WriteFile(dir.File("top.html"), "old");
    // Files may grow to 16 bytes only; the write beyond fails instead of raising SIGXFSZ.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process, so it must be ignored before the limit is
    // lowered.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Just the soft limit is lowered. The hard one stays, so the process can raise the soft limit
    // again without privileges.
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ExportResult result = ExportTopKeywords(dir.File("top.html"), kTopRows);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal are restored before any check on the result, because both apply to
    // the whole process, including whatever the test framework writes.
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result.outcome, ExportOutcome::WriteFailed);
    EXPECT_EQ(result.fileName, dir.File("top.html"));
    // The system's reason, though the first write went through in part.
    EXPECT_EQ(result.error, "File too large");
    // The partly written text must not have reached the old file, so a failed export costs the
    // user nothing.
    EXPECT_EQ(test::ReadFile(dir.File("top.html")), "old");
}

TEST(ListExport, HtmlEscaping) {
    // The single quote is left as it is, so escaped text belongs in attributes delimited by double
    // quotes, as the links here are.
    EXPECT_EQ(HtmlEscaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    // Text that is already escaped gets escaped again, so the function must be applied exactly
    // once to a value.
    EXPECT_EQ(HtmlEscaped("&amp;"), "&amp;amp;");
    EXPECT_EQ(HtmlEscaped("\xa3 5"), "\xa3 5");
    // A remote name cannot close the link or open a script.
    const std::vector<TopKeywordExportRow> rows{
        {"<script>alert(1)</script>", "http://x/\" onclick=\"evil()"}};
    const std::string html = RenderTopKeywords(ExportForm::Html, rows);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"http://x/&quot; onclick=&quot;evil()\" target=\"_new\">"),
              std::string::npos);
    // The text form keeps the bytes as the list shows them.
    EXPECT_NE(RenderTopKeywords(ExportForm::Text, rows).find("<script>alert(1)</script>"),
              std::string::npos);
}

TEST(ListExport, OnlyHttpAndHttpsAddressesBecomeLinks) {
    struct Case {
        const char* address;
        bool linked;
    };
    // The scheme is compared without regard to case, so HTTPS in capitals is linked. It must stand
    // at the very start: a leading space is enough to lose the link.
    const Case cases[] = {
        {"http://search.usa.localhost/red", true},
        {"HTTPS://search.usa.localhost/red", true},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(document.cookie)", false},
        {"data:text/html,<script>x()</script>", false},
        {"file:///etc/passwd", false},
        {" http://search.usa.localhost/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The three layouts share the same cell markup for a linked name, so one expected string
        // serves them all. A refused address leaves the name in place as plain bold text.
        const std::string link = "<td><b><a href=\"" + HtmlEscaped(c.address) +
                                 "\" target=\"_new\">red &amp; blue</a></b></td>";
        const std::string plain = "<td><b>red &amp; blue</b></td>";
        const std::string expected = c.linked ? link : plain;

        const std::vector<TopKeywordExportRow> top{{"red & blue", c.address}};
        const std::vector<AuctionExportRow> auctions{{"1", "red & blue", c.address, "100%"}};
        const std::vector<HotItemExportRow> items{{"1 Jan", "3", "$1", "red & blue", c.address}};
        for (const std::string& html : {RenderTopKeywords(ExportForm::Html, top),
                                        RenderAuctions(ExportForm::Html, SiteId::USA, auctions),
                                        RenderHotItems(ExportForm::Html, items)}) {
            // The position check that follows looks for the first anchor in the page. The expected
            // link begins with the seven characters of the cell and bold tags, so its anchor must
            // stand seven past the place where the link was found.
            EXPECT_NE(html.find(expected), std::string::npos) << html;
            // No other link anywhere in the page.
            EXPECT_EQ(html.find("<a "),
                      c.linked ? html.find(link) + std::strlen("<td><b>") : std::string::npos);
        }
    }
}

} // namespace
} // namespace bidmoor
