#include "web/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace bidmoor {

Pos Find(std::string_view text, std::string_view what, Pos from) {
    if (from < 0 || static_cast<std::size_t>(from) > text.size()) {
        return -1;
    }
    const auto at = text.find(what, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<Pos>(at);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) {
        return;
    }
    std::size_t at = text.find(what);
    if (at == std::string::npos) {
        return;
    }
    if (with.size() <= what.size()) {
        // Never longer than before: rewrite in place, behind the read position.
        std::size_t to = at;
        std::size_t from = at;
        while (at != std::string::npos) {
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(from),
                      text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(to));
            to += at - from;
            std::copy(with.begin(), with.end(), text.begin() + static_cast<std::ptrdiff_t>(to));
            to += with.size();
            from = at + what.size();
            at = text.find(what, from);
        }
        std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                  text.begin() + static_cast<std::ptrdiff_t>(to));
        text.resize(to + (text.size() - from));
        return;
    }
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out.append(with);
        from = at + what.size();
        at = text.find(what, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

void CleanText(std::string& text) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kSteps{{
        {"&#34;", "\""},
        {"&#38;", "&"},
        {"&#39;", "'"},
        {"<wbr>", ""},
        {"</wbr>", ""},
        {"<b>", ""},
        {"</b>", ""},
        {"&amp;", "&"},
        {"&quot;", "\""},
        {"%20", " "},
        {"%2E", "."},
    }};
    // Every step's text starts with one of these; most titles hold none of them.
    if (text.find_first_of("&<%") == std::string::npos) {
        return;
    }
    for (const auto& [what, with] : kSteps) {
        ReplaceAll(text, what, with);
    }
}

std::string CleanedText(std::string text) {
    CleanText(text);
    return text;
}

std::string Substring(std::string_view text, Pos start, Pos end) {
    const auto length = static_cast<Pos>(text.size());
    if (end <= 0) {
        return {};
    }
    const std::string_view head =
        text.substr(0, static_cast<std::size_t>(end < length ? end : length));
    const Pos count = end - start;
    if (count <= 0) {
        return {};
    }
    const auto headLength = static_cast<Pos>(head.size());
    if (count >= headLength) {
        return std::string(head);
    }
    return std::string(head.substr(static_cast<std::size_t>(headLength - count)));
}

Pos FindLastBefore(std::string_view text, std::string_view probe, Pos position) {
    if (probe.empty() || text.empty()) {
        return -1;
    }
    const auto length = static_cast<Pos>(text.size());
    if (position == -1 || position >= length) {
        position = length - 1;
    }
    const std::string_view searched =
        position > 0 ? text.substr(0, static_cast<std::size_t>(position)) : text;
    const auto at = searched.rfind(probe.front());
    return at == std::string_view::npos ? -1 : static_cast<Pos>(at);
}

void GroupThousands(std::string& digits) {
    if (digits.size() <= 3) {
        return;
    }
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out.append(digits, 0, lead);
    for (std::size_t at = lead; at < digits.size(); at += 3) {
        out.push_back(',');
        out.append(digits, at, 3);
    }
    digits = std::move(out);
}

std::string GroupedThousands(std::string digits) {
    GroupThousands(digits);
    return digits;
}

namespace {

unsigned char UpperByte(unsigned char b) {
    if (b >= 'a' && b <= 'z') {
        return static_cast<unsigned char>(b - 0x20);
    }
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
        return static_cast<unsigned char>(b - 0x20);
    }
    switch (b) {
    case 0x9A: // s caron
    case 0x9C: // oe
    case 0x9E: // z caron
        return static_cast<unsigned char>(b - 0x10);
    case 0xFF: // y diaeresis
        return 0x9F;
    default:
        return b;
    }
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
    }
    return upper;
}

long FindRowContaining(long rowCount, long start, std::string_view word,
                       const std::function<std::string_view(long row)>& rowText) {
    const std::string upperWord = UpperCased(word);
    for (long row = start < 0 ? 0 : start; row < rowCount; ++row) {
        if (UpperCased(rowText(row)).find(upperWord) != std::string::npos) {
            return row;
        }
    }
    return -1;
}

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Trimmed(std::string_view text) {
    return std::string(TrimmedView(text));
}

long long LeadingInteger(std::string_view text) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (value > (LLONG_MAX - digit) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

char16_t Windows1252ToUtf16(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kHigh1252[byte - 0x80] != 0) {
        return kHigh1252[byte - 0x80];
    }
    return byte;
}

char Utf16ToWindows1252(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < kHigh1252.size(); ++i) {
        if (kHigh1252[i] == unit || (kHigh1252[i] == 0 && unit == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace bidmoor
