#include "pages/auctions_count.h"

#include "base/task.h"
#include "pages/listings_index.h"
#include "text/clean_text.h"
#include "text/numbers.h"
#include "text/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <utility>

namespace bidmoor {

namespace {

constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kTagClose = ">";
constexpr std::string_view kLinkEnd = "</a>";
constexpr std::string_view kCountOpen = "> (";
constexpr std::string_view kCountClose = ")";
constexpr std::string_view kListingPage = "ListingItemList";
constexpr Pos kLinkTagLength = 9; // `<a href="`

// What the sections of one count have read so far. Sections are scanned in page order, so every
// position below `reached` has been read, every link tag looked at lies at or before
// `lastLink`, and the link tags before the rows are found by one forward pass over the page.
class CountProgress {
public:
    explicit CountProgress(std::string_view page) : page_(page) {}

    // The last "<" before `position`, or -1. `position` never decreases from one call to the next.
    Pos TagOpenBefore(Pos position) {
        if (position > scanned_) {
            const std::string_view fresh = page_.substr(
                static_cast<std::size_t>(scanned_), static_cast<std::size_t>(position - scanned_));
            if (const void* at = memrchr(fresh.data(), kTagOpen.front(), fresh.size())) {
                lastTagOpen_ =
                    scanned_ + static_cast<Pos>(static_cast<const char*>(at) - fresh.data());
            }
            scanned_ = position;
        }
        return position >= scanned_ ? lastTagOpen_ : FindLastBefore(page_, kTagOpen, position);
    }

    Pos reached = 0;
    Pos lastLink = -1;

private:
    std::string_view page_;
    Pos scanned_ = 0;
    Pos lastTagOpen_ = -1;
};

// The forward searches of one section: inside [0, end) only, noting how far they have read.
class SectionSearch {
public:
    SectionSearch(std::string_view page, Pos end)
        : window_(page.substr(0, static_cast<std::size_t>(end))) {}

    Pos Find(std::string_view what, Pos from) {
        if (from < 0) {
            return -1;
        }
        const Pos at = bidmoor::Find(window_, what, from);
        const Pos read =
            at < 0 ? static_cast<Pos>(window_.size()) : at + static_cast<Pos>(what.size());
        reached_ = std::max(reached_, read);
        return at;
    }

    Pos reached() const { return reached_; }

private:
    std::string_view window_;
    Pos reached_ = 0;
};

// A row's count as the total adds it (the digits the page gives up to the first other byte) and
// as its column shows it (the same digits with "," removed), read once from the page.
struct RowCount {
    long long added;
    long long shown;
};

// A count has no sign: a text that starts with one counts 0.
bool StartsWithSign(std::string_view text) {
    return !text.empty() && (text.front() == '-' || text.front() == '+');
}

// The whole number at the start of `text` once every "," is removed, without removing them.
long long WholeNumberOfColumn(std::string_view text) {
    return StartsWithSign(text) ? 0 : ReadLeadingNumber(text, ',').value;
}

// Both numbers of a count text in one reading.
RowCount ReadCount(std::string_view text) {
    if (StartsWithSign(text)) {
        return {0, 0};
    }
    const LeadingNumber added = ReadLeadingNumber(text);
    if (added.length == text.size() || text[added.length] != ',') {
        return {added.value, added.value}; // no "," among the leading digits: both read the same
    }
    return {added.value, WholeNumberOfColumn(text)};
}

// Where a row's texts stand in the page; its strings are made once, in the row's final place.
struct RowCut {
    std::string_view name; // before cleaning
    std::string_view count;
    std::string_view address;
    RowCount numbers;
};

void ScanSection(std::string_view page, Pos begin, Pos end, std::string_view listingsHost,
                 std::string_view domainSuffix, CountProgress& progress,
                 std::vector<RowCut>& rows) {
    SectionSearch search(page, end);
    Pos q = search.Find(listingsHost, begin);
    while (q >= 0) {
        const Pos d = search.Find(domainSuffix, q);
        if (d < 0) {
            break;
        }
        const Pos s = progress.TagOpenBefore(d);
        // A link looked at before, or no "<" before the suffix, ends the section.
        if (s < 0 || s >= d || s <= progress.lastLink) {
            break;
        }
        progress.lastLink = s;
        const Pos e = search.Find(kTagClose, s);
        if (e < 0) {
            break;
        }
        const std::string_view address = SubstringView(page, s + kLinkTagLength, e - 1);
        if (Find(address, kListingPage) < 0) {
            break;
        }
        const Pos t = search.Find(kLinkEnd, e);
        const Pos u = search.Find(kCountOpen, t);
        const Pos v = search.Find(kCountClose, u);
        // An incomplete row, or one that would not move the scan forward, ends the section.
        if (t < 0 || u < 0 || v < 0 || v <= q) {
            break;
        }
        const std::string_view countText = SubstringView(page, u + 3, v);
        rows.push_back({SubstringView(page, e + 1, t), countText, address, ReadCount(countText)});
        q = v;
    }
    progress.reached = std::max(progress.reached, search.reached());
}

const std::string& ColumnText(const AuctionRow& row, int column) {
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.count;
    default:
        return row.percentage;
    }
}

} // namespace

long long LeadingWholeNumber(std::string_view text) {
    return StartsWithSign(text) ? 0 : LeadingInteger(text);
}

std::string PercentageText(long long count, double total) {
    const double share = total > 0 ? static_cast<double>(count) / total * 100.0 : 0.0;
    // What "%.2f%%" writes: the exact value of `share` times 100, rounded half to even, as
    // hundredths. With share = mantissa x 2^exponent that is exact in 64 bits while share is
    // below 2^52, far above any share of a total that holds the count.
    const auto bits = std::bit_cast<std::uint64_t>(share);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const bool negative = (bits >> 63) != 0; // a negative count: the table's rows have none
    const std::uint64_t low = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? low : low | (std::uint64_t{1} << 52);
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    char text[400];
    if (exponent >= 0 || negative) { // also infinities and NaN
        const auto end = std::to_chars(text, text + sizeof text - 1, share,
                                       std::chars_format::fixed, 2); // rounds as printf does
        *end.ptr = '%';
        return std::string(text, end.ptr + 1);
    }
    std::uint64_t hundredths = 0;
    if (exponent > -64) {
        const std::uint64_t scaled = mantissa * 100; // below 2^60
        const int shift = -exponent;
        hundredths = scaled >> shift;
        const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        if (rest > half || (rest == half && (hundredths & 1) != 0)) {
            ++hundredths;
        }
    }
    char* const end = text + sizeof text;
    char* at = end;
    *--at = '%';
    *--at = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
    *--at = static_cast<char>('0' + hundredths % 10);
    hundredths /= 10;
    *--at = '.';
    do {
        *--at = static_cast<char>('0' + hundredths % 10);
        hundredths /= 10;
    } while (hundredths != 0);
    return std::string(at, end);
}

namespace {

// Runs make(first, last) over [0, size) in parts when there is enough work to pay for them (each
// row is independent of the others): the calling thread makes parts itself while a few jobs on
// the pool help. Parts are claimed one at a time, so the caller only ever waits for parts that
// are being made, never for a job still queued behind others (it may be on the pool itself). What
// a part throws is thrown here once every claimed part has ended.
template <typename Make> void MakeInParts(std::size_t size, const Make& make) {
    constexpr std::size_t kRowsPerPart = 8192;
    constexpr std::size_t kMostHelpers = 3;
    const std::size_t parts = std::max<std::size_t>(size / kRowsPerPart, 1);
    if (parts == 1) {
        make(0, size);
        return;
    }
    struct Parts {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t next = 0;
        std::size_t count = 0;
        std::size_t step = 0;
        std::size_t size = 0;
        std::size_t making = 0;                             // claimed and not yet made
        std::function<void(std::size_t, std::size_t)> make; // dropped once all are claimed
        std::exception_ptr failure;
    };
    auto shared = std::make_shared<Parts>();
    shared->count = parts;
    shared->step = (size + parts - 1) / parts;
    shared->size = size;
    shared->make = make;
    const auto work = [](Parts& p) {
        std::unique_lock lock(p.mutex);
        while (p.next < p.count) {
            const std::size_t part = p.next++;
            ++p.making;
            const std::function<void(std::size_t, std::size_t)> make = p.make;
            if (p.next == p.count) {
                p.make = nullptr; // what it refers to may go once the caller returns
            }
            lock.unlock();
            std::exception_ptr failure;
            try {
                const std::size_t first = std::min(p.size, part * p.step);
                make(first, std::min(p.size, first + p.step));
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            if (failure && !p.failure) {
                p.failure = failure;
            }
            --p.making;
            p.ended.notify_all();
        }
    };
    const std::size_t helpers = std::min(
        {parts - 1, kMostHelpers, static_cast<std::size_t>(TaskPool::Shared().threadCount())});
    for (std::size_t i = 0; i < helpers; ++i) {
        TaskPool::Shared().Post([shared, work] { work(*shared); });
    }
    work(*shared);
    std::unique_lock lock(shared->mutex);
    shared->ended.wait(lock, [&] { return shared->making == 0; });
    if (shared->failure) {
        std::rethrow_exception(shared->failure);
    }
}

// Moves the rows into the order of `order` (indexes into `rows`).
void Reorder(std::vector<AuctionRow>& rows, const std::vector<std::size_t>& order) {
    std::vector<AuctionRow> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(rows[i]));
    }
    rows = std::move(sorted);
}

// Row indexes ordered by `numbers`, largest first for direction 0; equal numbers keep their order.
std::vector<std::size_t> NumberOrder(const std::vector<long long>& numbers, int direction) {
    // A byte at a time from the lowest (a stable radix sort), as many bytes as the largest key
    // has: no comparison whose outcome the processor must guess.
    long long most = 0;
    for (const long long n : numbers) {
        most = std::max(most, n);
    }
    const auto keyOf = [&numbers, direction, most](std::size_t i) {
        const long long n = std::max(numbers[i], 0LL);
        return static_cast<std::uint64_t>(direction == 0 ? most - n : n);
    };
    std::vector<std::size_t> order(numbers.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::vector<std::size_t> next(order.size());
    for (int shift = 0; shift < 64 && (static_cast<std::uint64_t>(most) >> shift) != 0;
         shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (const std::size_t i : order) {
            ++starts[((keyOf(i) >> shift) & 0xFF) + 1];
        }
        for (std::size_t b = 1; b < starts.size(); ++b) {
            starts[b] += starts[b - 1];
        }
        for (const std::size_t i : order) {
            next[starts[(keyOf(i) >> shift) & 0xFF]++] = i;
        }
        order.swap(next);
    }
    return order;
}

} // namespace

AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           std::string_view listingsHost, std::string_view domainSuffix) {
    return CountAuctions(page, keys, CategoryLinkStarts(page), listingsHost, domainSuffix,
                         AuctionOrder::Key);
}

AuctionCount CountAuctions(std::string_view page, const std::vector<std::string>& keys,
                           const std::vector<Pos>& linkStarts, std::string_view listingsHost,
                           std::string_view domainSuffix, AuctionOrder order) {
    // The first of equal keys stands for them all; an empty key would "occur" at the top of
    // every page.
    std::vector<std::size_t> counted;
    std::vector<std::string_view> texts;
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].empty() && seen.insert(keys[i]).second) {
            counted.push_back(i);
            texts.push_back(keys[i]);
        }
    }
    const std::vector<Pos> begins = FindFirstOfEach(page, texts);
    struct Section {
        std::size_t key;
        Pos begin;
        std::size_t firstRow = 0; // of the rows in page order
        std::size_t rows = 0;
    };
    std::vector<Section> sections;
    for (std::size_t i = 0; i < counted.size(); ++i) {
        if (begins[i] >= 0) {
            sections.push_back({counted[i], begins[i]});
        }
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.begin < b.begin; });

    // Rows in page order; handed out in key order below.
    std::vector<RowCut> found;
    CountProgress progress(page);
    for (Section& section : sections) {
        if (section.begin < progress.reached) {
            continue; // inside what an earlier section has read
        }
        const Pos end = CategorySectionEnd(linkStarts, section.begin, page.size());
        section.firstRow = found.size();
        ScanSection(page, section.begin, end, listingsHost, domainSuffix, progress, found);
        section.rows = found.size() - section.firstRow;
    }
    std::stable_sort(sections.begin(), sections.end(),
                     [](const Section& a, const Section& b) { return a.key < b.key; });

    // The rows in key order, each numbered by its place there; then, if asked, by count.
    AuctionCount count;
    std::vector<std::size_t> keyOrder; // into `found`
    keyOrder.reserve(found.size());
    std::vector<std::shared_ptr<const std::string>> keyOf; // by place in key order
    keyOf.reserve(found.size());
    std::vector<long long> shown;
    shown.reserve(found.size());
    for (const Section& section : sections) {
        if (section.rows == 0) {
            continue;
        }
        const auto key = std::make_shared<const std::string>(keys[section.key]);
        for (std::size_t i = section.firstRow; i < section.firstRow + section.rows; ++i) {
            count.total += static_cast<double>(found[i].numbers.added);
            keyOrder.push_back(i);
            keyOf.push_back(key);
            shown.push_back(found[i].numbers.shown);
        }
    }
    std::vector<std::size_t> places(keyOrder.size()); // places in key order, as listed
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i] = i;
    }
    if (order == AuctionOrder::LargestCountFirst) {
        places = NumberOrder(shown, 0);
    }
    count.rows.resize(places.size());
    count.counts.resize(places.size());
    // Rows [first, last) in their final places. In count order the rows' texts lie all over the
    // page: ask for those of a few rows ahead while this one is made.
    const auto makeRows = [&](std::size_t first, std::size_t last) {
        constexpr std::size_t kAhead = 8;
        for (std::size_t i = first; i < last; ++i) {
            if (i + kAhead < last) {
                const RowCut& ahead = found[keyOrder[places[i + kAhead]]];
                __builtin_prefetch(ahead.name.data());
                __builtin_prefetch(ahead.address.data());
                __builtin_prefetch(ahead.address.data() + 64);
            }
            if (i + 2 * kAhead < last) {
                __builtin_prefetch(&found[keyOrder[places[i + 2 * kAhead]]]);
            }
            const std::size_t place = places[i];
            const RowCut& cut = found[keyOrder[place]];
            AuctionRow& row = count.rows[i];
            row.name = CleanedText(cut.name);
            row.count = GroupedThousands(cut.count);
            row.percentage = PercentageText(shown[place], count.total);
            row.record.categoryKey = std::move(keyOf[place]);
            row.record.rowIndex = static_cast<long>(place);
            row.record.address = cut.address;
            count.counts[i] = shown[place];
        }
    };
    MakeInParts(places.size(), makeRows);
    return count;
}

void SortAuctionCount(AuctionCount& count, int direction) {
    const std::vector<std::size_t> order = NumberOrder(count.counts, direction);
    Reorder(count.rows, order);
    std::vector<long long> sorted;
    sorted.reserve(order.size());
    for (const std::size_t i : order) {
        sorted.push_back(count.counts[i]);
    }
    count.counts = std::move(sorted);
}

void SortAuctionRows(std::vector<AuctionRow>& rows, int column, int direction) {
    if (column == 1) {
        std::vector<long long> numbers;
        numbers.reserve(rows.size());
        for (const AuctionRow& row : rows) {
            numbers.push_back(WholeNumberOfColumn(row.count));
        }
        Reorder(rows, NumberOrder(numbers, direction));
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), [column, direction](const auto& a, const auto& b) {
        std::string left = ColumnText(a, column);
        std::string right = ColumnText(b, column);
        ReplaceAll(left, ",", "");
        ReplaceAll(right, ",", "");
        return direction == 0 ? left < right : right < left;
    });
}

} // namespace bidmoor
