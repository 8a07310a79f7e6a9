/*
 * Checks the path from listing rows to the word report. ComputeWordStatistics collects the title
 * words with their bids, and QueryReportRows turns the entries into rows of four texts: the word
 * as first written, its bids, its occurrences and the bids per occurrence. The table compares
 * whole reports, so the order of the rows counts too. The last test passes a report on to
 * SortedRowOrder.
 */
#include "listings/word_report.h"

#include "listings/row_compare.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace bidmoor {
namespace {

// Fills just the two fields these tests depend on. Bids are given as text because a cell such as
// "-" has to count as 0.
ListingRow Titled(std::string title, std::string bids) {
    ListingRow row;
    row.title = std::move(title);
    row.bids = std::move(bids);
    return row;
}

struct ReportCase {
    const char* name;
    std::vector<ListingRow> rows;
    // The report list's rows, top to bottom.
    std::vector<QueryReportRow> report;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class QueryReport : public ::testing::TestWithParam<ReportCase> {};

// A row's bids are added once per occurrence: "lamp lamp" with 4 bids gives 4 + 4 = 8 over 2, so
// 4.00. Three-letter words such as "red" are dropped, while "Lamp" with four stays.
TEST_P(QueryReport, CountsEveryLongWordWithItsBids) {
    const WordStatistics statistics = ComputeWordStatistics(GetParam().rows);
    EXPECT_EQ(QueryReportRows(statistics.entries()), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryReport,
    ::testing::Values(
        // First met: Vintage, Lamp, Shade; each goes to the top, so the list shows them reversed.
        ReportCase{"FormOfFirstOccurrence",
                   {Titled("Vintage Lamp Shade", "3"), Titled("vintage lamp", "0")},
                   {{"Shade", "3", "1", "3.00"},
                    {"Lamp", "3", "2", "1.50"},
                    {"Vintage", "3", "2", "1.50"}}},
        ReportCase{"TwiceInOneTitle", {Titled("lamp lamp", "4")}, {{"lamp", "8", "2", "4.00"}}},
        ReportCase{"ShortWordsNeverAppear", {Titled("red a NEW", "9")}, {}},
        ReportCase{"PunctuationIsPartOfTheWord",
                   {Titled("Lamp, Lamp", "1")},
                   {{"Lamp", "1", "1", "1.00"}, {"Lamp,", "1", "1", "1.00"}}},
        ReportCase{"BlanksInARowGiveEmptyWords",
                   {Titled("  Clock   Radio ", "2")},
                   {{"Radio", "2", "1", "2.00"}, {"Clock", "2", "1", "2.00"}}},
        ReportCase{"BidsThatAreNoNumberCountZero",
                   {Titled("Teapot", "-"), Titled("TEAPOT", "5")},
                   {{"Teapot", "5", "2", "2.50"}}},
        ReportCase{"RatioRounded",
                   {Titled("Mirror", "1"), Titled("Mirror", "0"), Titled("Mirror", "1")},
                   {{"Mirror", "2", "3", "0.67"}}},
        ReportCase{"AccentedWordsFoldTogether",
                   {Titled("Caf\xE9s", "1"), Titled("CAF\xC9S", "1")},
                   {{"Caf\xE9s", "2", "2", "1.00"}}},
        ReportCase{"NoRows", {}, {}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(QueryReport, SortsByBidsPerOccurrenceDescending) {
    // The temporary statistics live until the end of this statement, so entries() is still valid
    // while QueryReportRows reads it.
    const std::vector<QueryReportRow> rows = QueryReportRows(
        ComputeWordStatistics({Titled("Vintage Lamp Shade", "3"), Titled("vintage lamp", "0")})
            .entries());
    const auto order = SortedRowOrder(
        rows.size(), [&](std::size_t row) { return std::string_view(rows[row][3]); },
        QueryReportSortRules(), 3, false);
    EXPECT_EQ(rows[order.front()][0], "Shade"); // 3.00 before 1.50
}

} // namespace
} // namespace bidmoor
