#include "web/text.h"

#include <array>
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

} // namespace bidmoor
