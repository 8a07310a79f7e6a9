// The CSV form read back by Python's csv module, and the JSON form's keys and escapes.

#include "export/list_export.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

// Goes through unsigned char because plain char may be signed: byte A3 would otherwise be negative
// and the shift would give a negative index. The byte A3 becomes the two digits a3.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string AllHighBytes() {
    std::string bytes;
    // The counter is an int since an unsigned char would wrap from FF to 0 and the loop would not
    // end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes;
}

struct CsvCase {
    const char* name;
    std::vector<WordReportExportRow> rows;
    // What the reader must give back, as Windows-1252 bytes; empty: the rows themselves.
    std::vector<WordReportExportRow> expected;
};

// Texts that a spreadsheet could take for a formula come back with an apostrophe in front: those
// starting with =, @, +, -, tab or carriage return. Plain numbers such as -5 and +1,234.50 are
// exempt, as is a lone minus, but "+44 20" is no number and gets the mark. A leading line feed is
// left alone.
std::vector<CsvCase> CsvCases() {
    return {
        {"plain", {{"guitar", "40", "4", "10.00"}}, {}},
        {"empty_list", {}, {}},
        {"empty_fields", {{"", "", "", ""}, {"word", "", "", "x"}}, {}},
        {"commas", {{"a,b", "1,234", ",", "x,"}}, {}},
        {"quotes", {{"say \"hi\"", "\"", "\"\"", "a\"b"}}, {}},
        {"line_feeds", {{"one\ntwo", "\n", "end\n", "x"}}, {}},
        // A field that starts with CR is one a spreadsheet may strip into a formula.
        {"carriage_returns",
         {{"one\rtwo", "one\r\ntwo", "\r\n", "x"}},
         {{"one\rtwo", "one\r\ntwo", "'\r\n", "x"}}},
        {"everything_at_once",
         {{"\"a\",\r\nb, \"c\"", " spaced ", "\t", "x"}},
         {{"\"a\",\r\nb, \"c\"", " spaced ", "'\t", "x"}}},
        {"high_bytes",
         {{AllHighBytes(), "\x80",
           "\xa3"
           "5",
           "\x81\x8d\x8f\x90\x9d"}},
         {}},
        {"formulas",
         {{"=1+2", "@SUM(A1)", "+44 20", "-x"}, {"-5", "+1,234.50", "-", "=A1,\"b\""}},
         {{"'=1+2", "'@SUM(A1)", "'+44 20", "'-x"}, {"-5", "+1,234.50", "-", "'=A1,\"b\""}}},
    };
}

void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvRoundTrip : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvRoundTrip, PythonsCsvReaderGivesBackTheTexts) {
    const CsvCase& c = GetParam();
    test::TempDir dir;
    const std::string csv = dir.File(std::string(c.name) + ".csv");
    const ExportResult result = ExportWordReport(csv, c.rows);
    ASSERT_EQ(result.outcome, ExportOutcome::Written) << result.error;

    // Hex digits contain no commas or line breaks, so these can separate fields and records here
    // even when the texts themselves contain them.
    std::string expected = Hex("Word") + ',' + Hex("Bids Per Word") + ',' + Hex("Occurrences") +
                           ',' + Hex("Bids/Occurrences") + '\n';
    // For the empty list both vectors are empty, and the expected file holds the headings alone.
    for (const auto& row : c.expected.empty() ? c.rows : c.expected) {
        expected += Hex(row.word) + ',' + Hex(row.bids) + ',' + Hex(row.occurrences) + ',' +
                    Hex(row.bidsPerOccurrence) + '\n';
    }
    const std::string expectedFile = dir.File("expected.hex");
    test::WriteFile(expectedFile, expected);
    const auto check =
        test::RunProcess({BIDMOOR_PYTHON, BIDMOOR_TEST_SCRIPTS "/csv_check.py", csv, expectedFile});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(AwkwardTexts, CsvRoundTrip, ::testing::ValuesIn(CsvCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CsvForm, QuotesOnlyWhatNeedsItAndEndsEveryRecordWithCrLf) {
    const std::vector<WordReportExportRow> rows{{"a\"b", "1,2", "plain", "x\ny"}};
    // A quote inside a field is doubled and the field enclosed in quotes. The line feed within the
    // last field stays a single byte; CR LF appears only at the ends of records.
    EXPECT_EQ(RenderWordReport(ExportForm::Csv, rows),
              "Word,Bids Per Word,Occurrences,Bids/Occurrences\r\n"
              "\"a\"\"b\",\"1,2\",plain,\"x\ny\"\r\n");
}

TEST(CsvForm, AnAddressTheBrowserWouldNotOpenIsLeftEmpty) {
    // The row survives without its address: "a," still has both fields, so the columns stay
    // aligned.
    const std::vector<TopKeywordExportRow> rows{{"a", "javascript:alert(1)"},
                                                {"b", "https://search.usa.localhost/b"}};
    EXPECT_EQ(RenderTopKeywords(ExportForm::Csv, rows),
              "Keywords,Address\r\na,\r\nb,https://search.usa.localhost/b\r\n");
}

TEST(JsonForm, KeysAreTheHeadingsInSnakeCase) {
    // Letters become lower case, a run of other characters becomes one underscore, and none is
    // left at either end: "Item No." gives item_no. The percent sign is the exception and is
    // spelled out as a word.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"Time Left", "time_left"},
        {"% Of Total Items", "percent_of_total_items"},
        {"Bids/Occurrences", "bids_occurrences"},
        {"Item No.", "item_no"},
        {"Ended?", "ended"},
        {"Bids Per Word", "bids_per_word"},
        {"  Address  ", "address"},
    };
    for (const auto& [heading, key] : cases) {
        EXPECT_EQ(JsonKey(heading), key) << heading;
    }
}

TEST(JsonForm, ValuesAreUtf8WithEveryControlCharacterEscaped) {
    const std::vector<WordReportExportRow> rows{
        {"\"q\" \\ /", "\x01\t\n\x1f", "\x7f\x81\x9d", "\x80\xa3\xe9"},
        {"", "", "", ""},
    };
    EXPECT_EQ(
        JsonText(WordReportTable(rows)),
        "[\n"
        "  {\"word\": \"\\\"q\\\" \\\\ /\", \"bids_per_word\": \"\\u0001\\u0009\\u000a\\u001f\", "
        "\"occurrences\": \"\\u007f\\u0081\\u009d\", "
        "\"bids_occurrences\": \"\xe2\x82\xac\xc2\xa3\xc3\xa9\"},\n"
        "  {\"word\": \"\", \"bids_per_word\": \"\", \"occurrences\": \"\", "
        "\"bids_occurrences\": \"\"}\n"
        "]\n");
    // With no rows the brackets close on the same line, which is still a valid JSON array.
    EXPECT_EQ(JsonText(WordReportTable({})), "[]\n");
}

} // namespace
} // namespace bidmoor
