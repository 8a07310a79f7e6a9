#pragma once
// What the fuzz targets share: the input as bytes, cut into lines the way the line form of the
// page fetch delivers them, and a check that stops the run when a property does not hold.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bidmoor::fuzz {

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Each line without its line feed and with every carriage return removed; a last line without a
// line feed is a line when it is not empty.
template <typename Line> void ForEachLine(std::string_view text, Line line) {
    std::string current;
    for (const char c : text) {
        if (c == '\n') {
            line(std::string_view(current));
            current.clear();
        } else if (c != '\r') {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        line(std::string_view(current));
    }
}

// The text up to the first line feed (all of it when there is none); `text` keeps the rest.
inline std::string_view TakeLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// A property of the parsed input that must hold: abort, so that the fuzzer keeps the input.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "property does not hold: %s\n", what);
        std::abort();
    }
}

} // namespace bidmoor::fuzz
