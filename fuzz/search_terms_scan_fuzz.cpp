// The scan of the suggestion service's page: any page gives rows ranked 1, 2, 3 ... whose texts
// come from the page, and (on pages small enough for a plain search from every term) the same
// rows as the cut written with the plain primitives, each backward search from the top.

#include "pages/search_terms_scan.h"
#include "text/clean_text.h"
#include "text/search.h"

#include "fuzz_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

std::vector<bidmoor::SearchTermRow> PlainScan(std::string_view page) {
    using bidmoor::Pos;
    std::vector<bidmoor::SearchTermRow> rows;
    long rank = 1;
    for (Pos p = bidmoor::Find(page, bidmoor::kSearchTermMarker); p >= 0;) {
        const Pos a = bidmoor::Find(page, bidmoor::kSearchTermEnd, p);
        if (a < 0) {
            break;
        }
        bidmoor::SearchTermRow row;
        row.rank = std::to_string(rank++);
        row.term = bidmoor::CleanedText(bidmoor::Substring(page, p + 17, a));
        const Pos l = bidmoor::FindLastBefore(page, "<", a);
        const Pos e = l - 15;
        if (l >= 0 && e > 0) {
            const Pos s = bidmoor::FindLastBefore(page, "&", e);
            if (s >= 0) {
                row.occurrences = bidmoor::Substring(page, s + 6, e);
            }
        }
        rows.push_back(std::move(row));
        p = bidmoor::Find(page, bidmoor::kSearchTermMarker, a);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page = bidmoor::fuzz::Bytes(data, size);
    const std::vector<bidmoor::SearchTermRow> rows = bidmoor::ScanSearchTerms(page);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Check(rows[i].rank == std::to_string(i + 1), "ranks count from 1 in page order");
        Check(rows[i].term.size() <= size && rows[i].occurrences.size() <= size,
              "texts are cut from the page");
        Check(page.find(rows[i].occurrences) != std::string_view::npos,
              "the count stands on the page");
    }
    if (size <= 16 * 1024) {
        Check(rows == PlainScan(page), "the one-pass scan cuts as the plain primitives do");
    }
    return 0;
}
