#include "watch/watch_list.h"

#include "base/messages.h"
#include "web/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace bidmoor {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

std::string SortText(std::string_view text, std::initializer_list<std::string_view> removed) {
    std::string out(text);
    for (const std::string_view what : removed) {
        ReplaceAll(out, what, "");
    }
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    constexpr std::string_view kBlanks = " \t\r\n\f\v";
    const auto first = out.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return {};
    }
    return out.substr(first, out.find_last_not_of(kBlanks) - first + 1);
}

// A decimal read from the start as the C library reads one; 0 when the text starts otherwise.
double LeadingNumber(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

int CompareNumbers(const std::string& a, const std::string& b) {
    const double x = LeadingNumber(a);
    const double y = LeadingNumber(b);
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Digits and "+" signs, and a "-" only at the start of a text of at least two characters.
bool IsNumber(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ok =
            (c >= '0' && c <= '9') || c == '+' || (c == '-' && i == 0 && text.size() > 1);
        if (!ok) {
            return false;
        }
    }
    return true;
}

int CompareBytes(const std::string& a, const std::string& b) {
    const int order = std::strcmp(a.c_str(), b.c_str());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int CompareGeneral(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) {
        return CompareBytes(a, b);
    }
    if (IsNumber(a)) {
        return CompareNumbers(a, b);
    }
    return CompareBytes(a, b);
}

} // namespace

const std::string& WatchRow::Text(WatchColumn column) const {
    switch (column) {
    case WatchColumn::ItemNumber:
        return itemNumber;
    case WatchColumn::Price:
        return status.price;
    case WatchColumn::Bids:
        return status.bids;
    case WatchColumn::Ended:
        break;
    }
    return status.ended;
}

int CompareWatchTexts(WatchColumn column, std::string_view a, std::string_view b) {
    std::string x = SortText(a, {kBuyItNowText, kInvalidText});
    std::string y = SortText(b, {kBuyItNowText, kInvalidText});
    switch (column) {
    case WatchColumn::ItemNumber:
        return CompareNumbers(x, y);
    case WatchColumn::Price: {
        const std::initializer_list<std::string_view> marks{"$",  "\xA3", "GBP", "EUR",
                                                            "AU", "US",   "C",   ","};
        return CompareNumbers(SortText(x, marks), SortText(y, marks));
    }
    case WatchColumn::Bids:
        ReplaceAll(x, "-", "0");
        ReplaceAll(y, "-", "0");
        return CompareGeneral(x, y);
    case WatchColumn::Ended:
        break;
    }
    return CompareGeneral(x, y);
}

WatchList::AddResult WatchList::Add(std::string_view itemNumber) {
    const std::lock_guard lock(mutex_);
    if (updating_) {
        return AddResult::Updating;
    }
    if (itemNumber.empty()) {
        return AddResult::Empty;
    }
    for (const WatchRow& row : rows_) {
        if (SameIgnoringCase(row.itemNumber, itemNumber)) {
            return AddResult::AlreadyWatched;
        }
    }
    rows_.insert(rows_.begin(), WatchRow{std::string(itemNumber), {}});
    return AddResult::Added;
}

WatchList::DeleteResult WatchList::Delete(long row) {
    const std::lock_guard lock(mutex_);
    if (updating_) {
        return DeleteResult::Updating;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return DeleteResult::NoRow;
    }
    rows_.erase(rows_.begin() + row);
    return DeleteResult::Deleted;
}

void WatchList::Sort(WatchColumn column, bool ascending) {
    const std::lock_guard lock(mutex_);
    std::stable_sort(
        rows_.begin(), rows_.end(), [column, ascending](const WatchRow& a, const WatchRow& b) {
            const int order = CompareWatchTexts(column, a.Text(column), b.Text(column));
            return ascending ? order < 0 : order > 0;
        });
}

std::size_t WatchList::RowCount() const {
    const std::lock_guard lock(mutex_);
    return rows_.size();
}

std::vector<WatchRow> WatchList::Rows() const {
    const std::lock_guard lock(mutex_);
    return rows_;
}

std::optional<WatchRow> WatchList::RowAt(long row) const {
    const std::lock_guard lock(mutex_);
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return std::nullopt;
    }
    return rows_[static_cast<std::size_t>(row)];
}

std::optional<WatchRow> WatchList::RowOf(std::string_view itemNumber) const {
    const std::lock_guard lock(mutex_);
    for (const WatchRow& row : rows_) {
        if (row.itemNumber == itemNumber) {
            return row;
        }
    }
    return std::nullopt;
}

bool WatchList::Updating() const {
    const std::lock_guard lock(mutex_);
    return updating_;
}

std::optional<std::vector<std::string>> WatchList::BeginUpdate() {
    const std::lock_guard lock(mutex_);
    if (updating_) {
        return std::nullopt;
    }
    updating_ = true;
    std::vector<std::string> numbers;
    numbers.reserve(rows_.size());
    std::transform(rows_.begin(), rows_.end(), std::back_inserter(numbers),
                   [](const WatchRow& row) { return row.itemNumber; });
    return numbers;
}

bool WatchList::Write(std::string_view itemNumber, const WatchStatus& status) {
    const std::lock_guard lock(mutex_);
    for (WatchRow& row : rows_) {
        if (row.itemNumber == itemNumber) {
            row.status = status;
            return true;
        }
    }
    return false;
}

void WatchList::EndUpdate() {
    const std::lock_guard lock(mutex_);
    updating_ = false;
}

namespace {

void ShowWatchError(Messages& messages, const char* text) {
    Message message;
    message.text = text;
    message.title = kWatchErrorTitle;
    messages.Show(message);
}

} // namespace

WatchList::AddResult AddWatchItem(WatchList& list, std::string_view itemNumber,
                                  Messages& messages) {
    const WatchList::AddResult result = list.Add(itemNumber);
    if (result == WatchList::AddResult::Updating) {
        ShowWatchError(messages, kCannotAddWhileUpdatingText);
    } else if (result == WatchList::AddResult::AlreadyWatched) {
        ShowWatchError(messages, kAlreadyWatchedText);
    }
    return result;
}

WatchList::DeleteResult DeleteWatchItem(WatchList& list, long row, Messages& messages) {
    const WatchList::DeleteResult result = list.Delete(row);
    if (result == WatchList::DeleteResult::Updating) {
        ShowWatchError(messages, kCannotDeleteWhileUpdatingText);
    }
    return result;
}

} // namespace bidmoor
