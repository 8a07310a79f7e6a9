// The item watch's reading of an item page: any page gives the three status columns, read the
// same whatever the case of the page's letters.

#include "pages/watch_page.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool holds, const char* what) {
    // The message goes out before abort(), whose signal makes the fuzzer report the input as a
    // crash.
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // Only the 26 ASCII letters change, whatever the locale; bytes from 0x80 up stay as they
        // are.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const bidmoor::WatchStatus status = bidmoor::ReadItemPage(page);

    // An invalid status is excused from the checks on its columns, which need not hold text of the
    // page then.
    const bool invalid = status == bidmoor::InvalidWatchStatus();
    Check(invalid || status.ended == "Yes" || status.ended == "No", "ended is Yes, No or Invalid");
    Check(invalid || (status.price.size() <= size && status.bids.size() <= size),
          "the columns are cut from the page");
    Check(status.price != bidmoor::kBuyItNowText || status.bids == "-", "Buy It Now has no bids");
    // The empty price is ruled out first, since front() and back() need a character.
    if (!invalid && status.price != bidmoor::kBuyItNowText && !status.price.empty()) {
        Check(status.price.front() != ' ' && status.price.back() != ' ',
              "the price is stripped of blanks");
    }
    // Holds one way only: a page without this text may be invalid as well.
    if (LowerAscii(page).find("pageviewitemerror") != std::string::npos) {
        Check(invalid, "the error page is invalid");
    }
    // Whole statuses are compared, so a price cut from "US $5.00" and one from "us $5.00" must
    // come out equal.
    Check(bidmoor::ReadItemPage(LowerAscii(page)) == status, "the page is read upper-cased");
    return 0;
}
