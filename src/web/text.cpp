/*
 * Text helpers that work on bytes: searching, replacing, cutting, grouping digits, upper-casing
 * and converting between Windows-1252, UTF-16 and UTF-8. Positions are signed and -1 stands for
 * not found, so a result can be tested before it goes into the next search or cut. Find scans for
 * one text directly, while FindFirstOfEach builds a throwaway automaton to look for many in one
 * pass. Upper-casing takes each byte as one Windows-1252 character, so it belongs before a
 * conversion to UTF-8, not after.
 */
#include "web/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace bidmoor {

// A failed search's -1 passed on as `from` gives -1 again, so chained searches stay failed. `from`
// equal to the size is allowed and finds only an empty text.
Pos Find(std::string_view text, std::string_view what, Pos from) {
    if (from < 0 || static_cast<std::size_t>(from) > text.size()) {
        return -1;
    }
    const auto at = text.find(what, static_cast<std::size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<Pos>(at);
}

namespace {

// The trie of the searched texts with failure links (Aho and Corasick). The root's edges are a
// table, every other node's first edge is kept in the node (a trie of addresses is mostly chains)
// and further edges in one hash table. While nothing matches, the scan jumps to the next byte
// that starts a searched text.
class SearchAutomaton {
public:
    // All texts go in before any failure link is set, because a link may lead into the branch of a
    // later text. One node per byte plus the root is the most the trie can need.
    explicit SearchAutomaton(const std::vector<std::string_view>& whats)
        : found_(whats.size(), -1) {
        root_.fill(kNone);
        std::size_t bytes = 0;
        for (const std::string_view what : whats) {
            bytes += what.size();
        }
        nodes_.reserve(bytes + 1);
        nodes_.push_back({});
        for (std::size_t i = 0; i < whats.size(); ++i) {
            Insert(whats[i], i);
        }
        LinkFailures();
    }

    // Reads the text once, moving through the trie and recording where each text first ends. With
    // "he" and "she" in "ushers", the scan skips "u", follows s, h, e and at index 3 reports "she"
    // at 1 and, through the output link, "he" at 2. The positions stay in found_, so one automaton
    // serves one scan.
    std::vector<Pos> FirstPositions(std::string_view text,
                                    const std::vector<std::string_view>& whats) {
        // Counts distinct non-empty texts, so the scan ends as soon as each has been seen once.
        std::size_t missing = unique_;
        Pos state = 0;
        for (std::size_t at = 0; at < text.size() && missing > 0; ++at) {
            if (state == 0) {
                at = NextStart(text, at);
                if (at == text.size()) {
                    break;
                }
            }
            const auto byte = static_cast<unsigned char>(text[at]);
            Pos next = Child(state, byte);
            // On a mismatch, falls back to ever shorter suffixes of what was matched until one can
            // take this byte; the read position never moves back.
            while (next == kNone && state != 0) {
                state = nodes_[static_cast<std::size_t>(state)].fail;
                next = Child(state, byte);
            }
            state = next == kNone ? 0 : next;
            // Every node on a reported node's output chain was reported with it.
            for (Pos node = Node(state).what >= 0 ? state : Node(state).output;
                 node > 0 && found_[static_cast<std::size_t>(Node(node).what)] < 0;
                 node = Node(node).output) {
                const auto what = static_cast<std::size_t>(Node(node).what);
                // `at` is the last matched byte, so a text of 3 bytes ending at index 3 starts at
                // 3 + 1 - 3 = 1.
                found_[what] = static_cast<Pos>(at + 1 - whats[what].size());
                --missing;
            }
        }
        std::vector<Pos> first(whats.size(), -1);
        for (std::size_t i = 0; i < whats.size(); ++i) {
            // An empty text never enters the scan and gets 0, as Find gives from position 0. Equal
            // texts share an end node and so one found position.
            if (whats[i].empty()) {
                first[i] = 0;
            } else {
                first[i] = found_[static_cast<std::size_t>(Node(end_[i]).what)];
            }
        }
        return first;
    }

private:
    static constexpr Pos kNone = -1;

    struct Vertex {
        Pos parent = 0;
        Pos fail = 0;
        Pos output = 0; // the nearest node on the failure chain that ends a text; 0: none
        Pos what = -1;  // the first text that ends here
        Pos firstChild = kNone;
        std::size_t depth = 0;
        unsigned char byte = 0;      // of the edge from the parent
        unsigned char firstByte = 0; // of the edge to the first child
        bool moreChildren = false;   // edges in the hash table
    };

    // The first position at or after `at` whose byte starts a searched text, or the end.
    std::size_t NextStart(std::string_view text, std::size_t at) const {
        if (onlyStart_ >= 0) {
            const void* found = std::memchr(text.data() + at, onlyStart_, text.size() - at);
            return found == nullptr
                       ? text.size()
                       : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        }
        while (at < text.size() && root_[static_cast<unsigned char>(text[at])] == kNone) {
            ++at;
        }
        return at;
    }

    const Vertex& Node(Pos node) const { return nodes_[static_cast<std::size_t>(node)]; }

    // The low 8 bits hold the byte and the node sits above them, so two different edges cannot
    // share a key.
    static std::uint64_t EdgeKey(Pos node, unsigned char byte) {
        return (static_cast<std::uint64_t>(node) << 8) | byte;
    }

    // Looks in the root table, then at the first child kept in the node, and touches the hash
    // table only if the node has further edges.
    Pos Child(Pos node, unsigned char byte) const {
        if (node == 0) {
            return root_[byte];
        }
        const Vertex& v = Node(node);
        if (v.firstChild != kNone && v.firstByte == byte) {
            return v.firstChild;
        }
        if (!v.moreChildren) {
            return kNone;
        }
        const auto edge = edges_.find(EdgeKey(node, byte));
        return edge == edges_.end() ? kNone : edge->second;
    }

    void Insert(std::string_view what, std::size_t index) {
        Pos node = 0;
        for (const char c : what) {
            const auto byte = static_cast<unsigned char>(c);
            Pos next = Child(node, byte);
            if (next == kNone) {
                next = static_cast<Pos>(nodes_.size());
                Vertex added;
                added.parent = node;
                added.depth = Node(node).depth + 1;
                added.byte = byte;
                nodes_.push_back(added);
                // Taken after push_back, which could move the nodes and leave an earlier reference
                // dangling.
                Vertex& parent = nodes_[static_cast<std::size_t>(node)];
                if (node == 0) {
                    root_[byte] = next;
                    // The first distinct start byte is remembered; a second one sets -1 for good,
                    // and NextStart then uses the table instead of memchr.
                    onlyStart_ = starts_++ == 0 ? byte : -1;
                } else if (parent.firstChild == kNone) {
                    parent.firstChild = next;
                    parent.firstByte = byte;
                } else {
                    edges_.emplace(EdgeKey(node, byte), next);
                    parent.moreChildren = true;
                }
            }
            node = next;
        }
        // Pushed for empty and repeated texts too, so that end_ keeps the same indexes as the
        // caller's list.
        end_.push_back(node);
        // Only the first of several equal texts claims the node; the root is never claimed.
        if (!what.empty() && Node(node).what < 0) {
            nodes_[static_cast<std::size_t>(node)].what = static_cast<Pos>(index);
            ++unique_;
        }
    }

    // Shallower nodes first, so that every failure link is known before it is followed.
    void LinkFailures() {
        std::size_t deepest = 0;
        for (const Vertex& v : nodes_) {
            deepest = std::max(deepest, v.depth);
        }
        // Counting sort by depth. For depths 0, 1, 1, 2 the sums become 0, 1, 3, 4: the root goes
        // to slot 0, depth 1 starts at slot 1 and depth 2 at slot 3.
        std::vector<std::size_t> start(deepest + 2, 0);
        for (const Vertex& v : nodes_) {
            ++start[v.depth + 1];
        }
        for (std::size_t d = 1; d < start.size(); ++d) {
            start[d] += start[d - 1];
        }
        std::vector<Pos> order(nodes_.size());
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            order[start[nodes_[i].depth]++] = static_cast<Pos>(i);
        }
        for (const Pos node : order) {
            Vertex& v = nodes_[static_cast<std::size_t>(node)];
            if (v.depth <= 1) {
                continue; // the root and its children fail to the root
            }
            // The link is the longest proper suffix that is also in the trie: the parent's suffix
            // is tried with this byte, then shorter ones. For "she" the parent "sh" fails to "h",
            // whose child by e gives "he".
            Pos fail = Node(v.parent).fail;
            Pos next = Child(fail, v.byte);
            while (next == kNone && fail != 0) {
                fail = Node(fail).fail;
                next = Child(fail, v.byte);
            }
            v.fail = next == kNone ? 0 : next;
            const Vertex& f = Node(v.fail);
            // Skips suffixes that end no text, so reporting visits only nodes with a result. The
            // target is shallower, so its own output is already final.
            v.output = f.what >= 0 ? v.fail : f.output;
        }
    }

    std::array<Pos, 256> root_{};
    std::vector<Vertex> nodes_;
    std::unordered_map<std::uint64_t, Pos> edges_;
    std::vector<Pos> end_;   // the node of each text
    std::vector<Pos> found_; // by the index of the first text of a node
    std::size_t unique_ = 0;
    int starts_ = 0;     // bytes that start a searched text
    int onlyStart_ = -1; // the one such byte, if there is only one
};

} // namespace

std::vector<Pos> FindFirstOfEach(std::string_view text,
                                 const std::vector<std::string_view>& whats) {
    return SearchAutomaton(whats).FirstPositions(text, whats);
}

// Replaces from left to right in one pass and does not search inserted text again: "aaa" with "aa"
// replaced by "b" becomes "ba". An empty `what` is refused because it would match at every
// position without advancing.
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
        // `to` never passes `from`, so the bytes still to be searched are intact. Replacing "--"
        // by "-" in "a--b--c" ends with `to` 4 and `from` 6; the one-byte tail moves down and the
        // size becomes 5.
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
    // A longer replacement would overwrite unread bytes in place, so the result is built
    // separately.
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
    // Applied in this order, each to the result of the one before. "&amp;quot;" first becomes
    // "&quot;" and then a double quote, because the ampersand step comes earlier; moving a step
    // can change the result.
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
    return std::string(SubstringView(text, start, end));
}

// Returns the last `end` - `start` bytes of the first `end` bytes. Within the text this is the
// usual range: "abcdef" with 2 and 4 gives "cd". If `end` passes the text, the count is still
// taken from its end: 3 and 8 give "bcdef". The view is valid only as long as the caller's text.
std::string_view SubstringView(std::string_view text, Pos start, Pos end) {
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
        return head;
    }
    return head.substr(static_cast<std::size_t>(headLength - count));
}

// Looks for the first byte of `probe` only, strictly before `position`: in "a<b<c", "<" before 3
// is found at 1. A position of -1 or past the end becomes the last index, so that byte is left
// out; 0 searches the whole text.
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
    // A length divisible by 3 takes a full first group, which avoids a leading comma: "123456"
    // gives "123,456" and "1234567" gives "1,234,567". The input must be digits only, as a sign
    // would be counted like a digit.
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
    // In this range the capital lies 0x20 lower, except that 0xF7 is the division sign and has no
    // capital.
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

// Compares without regard to case and does not wrap round to rows before `start`. An empty word
// matches the first row examined. Each row's view is used up before the next row is asked for.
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

// The result points into the caller's text, which must outlive it; text of white space alone gives
// an empty view.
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

// Reads an optional sign and the digits after it, stopping at the first other byte: "12abc" gives
// 12, while "abc" and " 5" give 0.
long long LeadingInteger(std::string_view text) {
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
        // next digit of 7 still fits, but 8 does not, and the result is held at the limit for its
        // sign.
        if (value > (LLONG_MAX - digit) / 10) {
            return negative ? LLONG_MIN : LLONG_MAX;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Bytes the table marks 0 keep their own value, which lets Utf16ToWindows1252 turn them back into
// the same byte.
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
        // The second test reverses that: 0x81 maps to 0x81, but 0x80 has a table entry, so the
        // unit 0x80 itself gives "?".
        if (kHigh1252[i] == unit || (kHigh1252[i] == 0 && unit == 0x80 + i)) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// Encodes each unit alone in one to three bytes, so surrogate pairs are not joined; the
// Windows-1252 mapping yields none. 0x20AC takes the last branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

std::string Utf8FromWindows1252(std::string_view bytes) {
    std::string out;
    // A lower bound only: ASCII stays one byte, but E9 grows to C3 A9.
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(out, Windows1252ToUtf16(static_cast<unsigned char>(byte)));
    }
    return out;
}

} // namespace bidmoor
