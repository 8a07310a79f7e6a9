/*
 * Compares list cells by what their text means: a time left, a price, a decimal, a bid count, or
 * general text that may be a number or a date. MakeSortKey cleans a text and reads from it the
 * values its column kind needs, and CompareSortKeys compares two such keys. SortedRowOrder builds
 * one key per row, picks the quickest sort that the keys allow and returns row numbers, leaving
 * the rows to its caller. The rule functions give the column kinds of a list by position, along
 * with phrases to take out of the texts first.
 */
#include "listings/row_compare.h"

#include "text/numbers.h"
#include "text/search.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <numeric>

namespace bidmoor {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
// The day a time without a date stands on.
const QDate kTimeOnlyDay(1899, 12, 30);

constexpr std::array<const char*, 7> kDateFormats = {
    "yyyy-MM-dd", "M/d/yyyy",    "MMM d, yyyy", "MMMM d, yyyy",
    "d MMM yyyy", "d MMMM yyyy", "d-MMM-yyyy",
};
constexpr std::array<const char*, 4> kTimeFormats = {"h:mm", "h:mm:ss", "h:mm AP", "h:mm:ss AP"};

constexpr std::array<std::string_view, 12> kMonths = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC",
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Expects upper case and looks at three letters, so "MARBLE" passes as well; the date formats
// settle it later.
bool StartsWithMonth(std::string_view word) {
    return std::any_of(kMonths.begin(), kMonths.end(),
                       [word](std::string_view month) { return word.substr(0, 3) == month; });
}

// Cheap shape test, so that titles are not handed to every date format in turn.
bool MayBeDate(std::string_view text) {
    if (text.empty() || text.size() > 40) {
        return false;
    }
    const std::string_view first = text.substr(0, text.find(' '));
    // A leading number needs a mark in its own word, as in "5-JAN-2024" or "10:30", or must be one
    // or two digits followed by a month: "5 JAN 2024" may be a date, "12 PLATES" is not.
    if (IsDigit(first.front())) {
        if (first.find_first_of("/-:") != std::string_view::npos) {
            return true;
        }
        const std::size_t blank = text.find(' ');
        return first.size() <= 2 && blank != std::string_view::npos &&
               StartsWithMonth(text.substr(blank + 1));
    }
    return StartsWithMonth(first);
}

std::int64_t Milliseconds(const QDate& date, const QTime& time) {
    return date.toJulianDay() * kMillisecondsPerDay + time.msecsSinceStartOfDay();
}

std::string Prepared(std::string_view text, const std::vector<std::string>& removed) {
    if (removed.empty()) {
        return UpperCased(TrimmedView(text));
    }
    std::string out(text);
    // Removal comes before trimming because it can leave a blank at the edge: "12.50 Buy It Now"
    // first becomes "12.50" with a blank behind it.
    for (const std::string& what : removed) {
        ReplaceAll(out, what, "");
    }
    return UpperCased(TrimmedView(out));
}

template <typename T> int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareBytes(std::string_view a, std::string_view b) {
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The number is read from plain text too, because CompareSortKeys uses both numbers when just its
// first key is numeric: "5" against "3 LEFT" compares 5 with 3.
void FillGeneral(SortKey& key) {
    key.number = LeadingDecimal(key.text);
    key.numeric = IsNumericText(key.text);
    if (!key.numeric) {
        key.isDate = ParseSortDate(key.text, key.date);
    }
}

} // namespace

// The kinds stand in the order of kHotItemsColumns, and their count is the range of columns that
// can be sorted, so a new column needs its kind here.
const ListSortRules& HotItemsSortRules() {
    static const ListSortRules rules{
        {ColumnKind::TimeLeft, ColumnKind::General, ColumnKind::Price, ColumnKind::Bids}, {}};
    return rules;
}

// The last column is Decimal because a text with a point, such as "1.50", is not numeric to
// IsNumericText and would be compared as bytes.
const ListSortRules& QueryReportSortRules() {
    static const ListSortRules rules{
        {ColumnKind::General, ColumnKind::General, ColumnKind::General, ColumnKind::Decimal}, {}};
    return rules;
}

const ListSortRules& SearchTermsSortRules() {
    static const ListSortRules rules{
        {ColumnKind::General, ColumnKind::General, ColumnKind::General}, {}};
    return rules;
}

const ListSortRules& WatchListSortRules() {
    static const ListSortRules rules{
        {ColumnKind::Decimal, ColumnKind::Price, ColumnKind::Bids, ColumnKind::General},
        {"Buy It Now", "Invalid"}};
    return rules;
}

// Whole numbers pass, with a plus sign anywhere and a minus only in front: "-5" and "3+" are
// numeric; "-", "1.5" and "1,000" are not.
bool IsNumericText(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c) || c == '+') {
            continue;
        }
        if (c == '-' && i == 0 && text.size() >= 2) {
            continue;
        }
        return false;
    }
    return true;
}

// Reads the number at the start and ignores what follows: "-12.5X" gives -12.5, and a text without
// leading digits gives 0. The sign is handled here because from_chars takes no plus.
double LeadingDecimal(std::string_view text) {
    std::size_t end = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        end = 1;
    }
    const std::size_t start = end;
    std::size_t digits = 0;
    while (end < text.size() && IsDigit(text[end])) {
        ++end;
        ++digits;
    }
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
            ++digits;
        }
    }
    if (digits == 0) {
        return 0;
    }
    double value = 0;
    // from_chars reads the same whatever the process locale is.
    std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::fixed);
    return negative ? -value : value;
}

// Needs upper-case units, with one character between a unit and the next number. "2D 5H" has D at
// 1, so the hours are read from 3: 172800 + 18000 = 190800. "20M" has no H, so its minutes are
// read from 0 and give 1200.
long long TimeLeftSeconds(std::string_view text) {
    const auto numberFrom = [text](std::size_t at) {
        return at < text.size() ? LeadingInteger(text.substr(at)) : 0;
    };
    const std::size_t d = text.find('D');
    const std::size_t h = text.find('H');
    long long seconds = 0;
    if (d != std::string_view::npos) {
        seconds += numberFrom(0) * 86400;
    }
    if (h != std::string_view::npos) {
        seconds += numberFrom(d == std::string_view::npos ? 0 : d + 2) * 3600;
    }
    if (text.find('M') != std::string_view::npos) {
        seconds += numberFrom(h == std::string_view::npos ? 0 : h + 2) * 60;
    }
    return seconds;
}

// A bare time is tried first and set on 30 December 1899, so it sorts before present dates. Then
// come the dates, alone and with a time, and last the form with a T. The result is not touched
// when nothing fits.
bool ParseSortDate(std::string_view text, std::int64_t& milliseconds) {
    if (!MayBeDate(text)) {
        return false;
    }
    const QString value = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    for (const char* timeFormat : kTimeFormats) {
        const QTime time = QTime::fromString(value, QLatin1String(timeFormat));
        if (time.isValid()) {
            milliseconds = Milliseconds(kTimeOnlyDay, time);
            return true;
        }
    }
    for (const char* dateFormat : kDateFormats) {
        const QDate date = QDate::fromString(value, QLatin1String(dateFormat));
        if (date.isValid()) {
            milliseconds = Milliseconds(date, QTime(0, 0));
            return true;
        }
        for (const char* timeFormat : kTimeFormats) {
            const QDateTime both = QDateTime::fromString(
                value, QLatin1String(dateFormat) + QLatin1Char(' ') + QLatin1String(timeFormat));
            if (both.isValid()) {
                milliseconds = Milliseconds(both.date(), both.time());
                return true;
            }
        }
    }
    const QDateTime iso = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (iso.isValid()) {
        milliseconds = Milliseconds(iso.date(), iso.time());
        return true;
    }
    return false;
}

SortKey MakeSortKey(ColumnKind kind, std::string_view text,
                    const std::vector<std::string>& removed) {
    SortKey key;
    key.text = Prepared(text, removed);
    switch (kind) {
    case ColumnKind::TimeLeft:
        key.number = static_cast<double>(TimeLeftSeconds(key.text));
        break;
    case ColumnKind::Price: {
        // "US $1,234.50" becomes " 1234.50" here and is trimmed again, because LeadingDecimal
        // gives 0 for a text that begins with a blank. With the comma left in, the number would
        // end at 1.
        for (std::string_view mark : {"$", "\xA3", "GBP", "EUR", "AU", "US", "C", ","}) {
            ReplaceAll(key.text, mark, "");
        }
        key.text = Trimmed(key.text);
        key.number = LeadingDecimal(key.text);
        break;
    }
    case ColumnKind::Decimal:
        key.number = LeadingDecimal(key.text);
        break;
    case ColumnKind::Bids:
        // A lone "-" becomes "0" and so a number; left as it was, it would be compared as text.
        std::replace(key.text.begin(), key.text.end(), '-', '0');
        FillGeneral(key);
        break;
    case ColumnKind::General:
        FillGeneral(key);
        break;
    }
    return key;
}

int CompareSortKeys(ColumnKind kind, const SortKey& a, const SortKey& b) {
    switch (kind) {
    case ColumnKind::TimeLeft:
    case ColumnKind::Price:
    case ColumnKind::Decimal:
        return Order(a.number, b.number);
    case ColumnKind::General:
    case ColumnKind::Bids:
        break;
    }
    // An empty text goes before any other in ascending order, whatever the other one holds.
    if (a.text.empty() || b.text.empty()) {
        return CompareBytes(a.text, b.text);
    }
    if (a.numeric) {
        return Order(a.number, b.number);
    }
    if (a.isDate && b.isDate) {
        return Order(a.date, b.date);
    }
    return CompareBytes(a.text, b.text);
}

int CompareColumnTexts(ColumnKind kind, std::string_view a, std::string_view b,
                       const std::vector<std::string>& removed) {
    return CompareSortKeys(kind, MakeSortKey(kind, a, removed), MakeSortKey(kind, b, removed));
}

namespace {

// Sorts the positions by a plain key of each row; equal keys keep their order.
template <typename Key>
void SortByKeys(std::vector<std::size_t>& order, std::vector<std::pair<Key, std::size_t>> keyed,
                bool ascending) {
    // Descending swaps the operands and does not reverse the result, so that equal rows keep their
    // order both ways.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        order[i] = keyed[i].second;
    }
}

} // namespace

// Element i of the result is the row that belongs at place i: the texts "3", "1", "2" ascending
// give 1, 2, 0. An invalid column gives the rows as they are.
std::vector<std::size_t> SortedRowOrder(std::size_t rowCount,
                                        const std::function<std::string_view(std::size_t)>& text,
                                        const ListSortRules& rules, int column, bool ascending) {
    std::vector<std::size_t> order(rowCount);
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (column < 0 || static_cast<std::size_t>(column) >= rules.columns.size()) {
        return order;
    }
    const ColumnKind kind = rules.columns[static_cast<std::size_t>(column)];
    std::vector<SortKey> keys;
    keys.reserve(rowCount);
    for (std::size_t row = 0; row < rowCount; ++row) {
        keys.push_back(MakeSortKey(kind, text(row), rules.removed));
    }
    // Where every pair of rows compares the same way, by number or by bytes, the rows are sorted
    // by that plain key, which is several times quicker at a hundred thousand rows.
    const bool byNumber =
        kind == ColumnKind::TimeLeft || kind == ColumnKind::Price || kind == ColumnKind::Decimal ||
        std::all_of(keys.begin(), keys.end(), [](const SortKey& key) { return key.numeric; });
    // One number or date among the keys rules this out, since pairs then compare differently; a
    // column of dates also goes to the last sort below.
    const bool byBytes =
        !byNumber && std::none_of(keys.begin(), keys.end(),
                                  [](const SortKey& key) { return key.numeric || key.isDate; });
    if (byNumber) {
        std::vector<std::pair<double, std::size_t>> keyed;
        keyed.reserve(rowCount);
        for (std::size_t row = 0; row < rowCount; ++row) {
            keyed.emplace_back(keys[row].number, row);
        }
        SortByKeys(order, std::move(keyed), ascending);
        return order;
    }
    if (byBytes) {
        // The views point into keys, which must not change until the sort is done.
        std::vector<std::pair<std::string_view, std::size_t>> keyed;
        keyed.reserve(rowCount);
        for (std::size_t row = 0; row < rowCount; ++row) {
            keyed.emplace_back(keys[row].text, row);
        }
        SortByKeys(order, std::move(keyed), ascending);
        return order;
    }
    // The rule is not a strict order across kinds of text (a number against a word), so the
    // sort must be one that stays within bounds whatever the comparison says: a merge sort.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ascending ? CompareSortKeys(kind, keys[a], keys[b]) < 0
                         : CompareSortKeys(kind, keys[b], keys[a]) < 0;
    });
    return order;
}

} // namespace bidmoor
