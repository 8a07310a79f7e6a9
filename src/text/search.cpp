#include "text/search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bidmoor {

Pos Find(std::string_view text, std::string_view what, Pos from) {
    if (from < 0 || static_cast<std::size_t>(from) > text.size()) {
        return -1;
    }
    const auto start = static_cast<std::size_t>(from);
    if (what.empty()) {
        return from;
    }
    if (what.size() > text.size() - start) {
        return -1;
    }
    const char* const base = text.data() + start;
    const std::size_t size = text.size() - start;
    const std::size_t m = what.size();
    if (m == 1) {
        const void* at = std::memchr(base, what.front(), size);
        return at == nullptr ? -1 : static_cast<Pos>(static_cast<const char*>(at) - text.data());
    }
    // What is left to glibc's memmem, which stays linear whatever the probe and the text.
    const auto rest = [&](std::size_t at) -> Pos {
        const void* found = memmem(base + at, size - at, what.data(), m);
        return found == nullptr ? -1
                                : static_cast<Pos>(static_cast<const char*>(found) - text.data());
    };
    std::size_t i = 0;
    // Bytes compared at places that were no match: past a few per byte read, the text is one
    // that defeats the first-and-last test (long runs of the probe's own bytes).
    std::size_t wasted = 0;
#if defined(__SSE2__)
    // Sixteen places at a time whose first and last bytes both match the probe's: a probe that
    // starts with a byte as common as "." or "<" does not stop at every occurrence of that byte,
    // and nothing is set up per call, as memmem does, for the many short searches of a page cut.
    const __m128i first = _mm_set1_epi8(what.front());
    const __m128i last = _mm_set1_epi8(what.back());
    const auto candidates = [&](std::size_t at) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + m - 1));
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
    };
    for (; i + m - 1 + 16 <= size; i += 16) {
        // Two blocks a step while neither has a candidate.
        while (i + m - 1 + 48 <= size && (candidates(i) | candidates(i + 16)) == 0) {
            i += 32;
        }
        auto mask = candidates(i);
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(base + i + bit + 1, what.data() + 1, m - 2) == 0) {
                return static_cast<Pos>(start + i + bit);
            }
            wasted += m;
            if (wasted > 4 * i + 4096) {
                return rest(i);
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; i + m <= size; ++i) {
        const void* at = std::memchr(base + i, what.front(), size - m + 1 - i);
        if (at == nullptr) {
            break;
        }
        i = static_cast<std::size_t>(static_cast<const char*>(at) - base);
        if (std::memcmp(base + i + 1, what.data() + 1, m - 1) == 0) {
            return static_cast<Pos>(start + i);
        }
        wasted += m;
        if (wasted > 4 * i + 4096) {
            return rest(i);
        }
    }
    return -1;
}

namespace {

// The trie of the searched texts with failure links (Aho and Corasick). The root's edges are a
// table, every other node's first edge is kept in the node (a trie of addresses is mostly chains)
// and further edges in one hash table. While nothing matches, the scan jumps to the next byte
// that starts a searched text.
class SearchAutomaton {
public:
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
        FindSharedPrefix(whats);
    }

    std::vector<Pos> FirstPositions(std::string_view text,
                                    const std::vector<std::string_view>& whats) {
        std::size_t missing = unique_;
        Pos state = 0;
        const std::string_view shared =
            shared_ > 0 ? whats[sharedText_].substr(0, shared_) : std::string_view();
        for (std::size_t at = 0; at < text.size() && missing > 0; ++at) {
            if (state == 0 && shared.size() >= 2) {
                // Every text starts with `shared`: jump to its next occurrence and to its node.
                const Pos found = Find(text, shared, static_cast<Pos>(at));
                if (found < 0) {
                    break;
                }
                at = static_cast<std::size_t>(found) + shared.size() - 1;
                state = sharedNode_;
            } else {
                if (state == 0) {
                    at = NextStart(text, at);
                    if (at == text.size()) {
                        break;
                    }
                }
                const auto byte = static_cast<unsigned char>(text[at]);
                Pos next = Child(state, byte);
                while (next == kNone && state != 0) {
                    state = nodes_[static_cast<std::size_t>(state)].fail;
                    next = Child(state, byte);
                }
                state = next == kNone ? 0 : next;
            }
            // Every node on a reported node's output chain was reported with it.
            for (Pos node = Node(state).what >= 0 ? state : Node(state).output;
                 node > 0 && found_[static_cast<std::size_t>(Node(node).what)] < 0;
                 node = Node(node).output) {
                const auto what = static_cast<std::size_t>(Node(node).what);
                found_[what] = static_cast<Pos>(at + 1 - whats[what].size());
                --missing;
            }
        }
        std::vector<Pos> first(whats.size(), -1);
        for (std::size_t i = 0; i < whats.size(); ++i) {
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

    static std::uint64_t EdgeKey(Pos node, unsigned char byte) {
        return (static_cast<std::uint64_t>(node) << 8) | byte;
    }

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
                Vertex& parent = nodes_[static_cast<std::size_t>(node)];
                if (node == 0) {
                    root_[byte] = next;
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
        end_.push_back(node);
        if (!what.empty() && Node(node).what < 0) {
            nodes_[static_cast<std::size_t>(node)].what = static_cast<Pos>(index);
            ++unique_;
        }
    }

    // The longest start that every text shares, and its node.
    void FindSharedPrefix(const std::vector<std::string_view>& whats) {
        bool first = true;
        for (std::size_t i = 0; i < whats.size(); ++i) {
            if (whats[i].empty()) {
                continue;
            }
            if (first) {
                sharedText_ = i;
                shared_ = whats[i].size();
                first = false;
            }
            const std::string_view start = whats[sharedText_];
            std::size_t same = 0;
            while (same < shared_ && same < whats[i].size() && whats[i][same] == start[same]) {
                ++same;
            }
            shared_ = same;
        }
        Pos node = 0;
        for (std::size_t k = 0; k < shared_; ++k) {
            node = Child(node, static_cast<unsigned char>(whats[sharedText_][k]));
        }
        sharedNode_ = node;
    }

    // Shallower nodes first, so that every failure link is known before it is followed.
    void LinkFailures() {
        std::size_t deepest = 0;
        for (const Vertex& v : nodes_) {
            deepest = std::max(deepest, v.depth);
        }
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
            Pos fail = Node(v.parent).fail;
            Pos next = Child(fail, v.byte);
            while (next == kNone && fail != 0) {
                fail = Node(fail).fail;
                next = Child(fail, v.byte);
            }
            v.fail = next == kNone ? 0 : next;
            const Vertex& f = Node(v.fail);
            v.output = f.what >= 0 ? v.fail : f.output;
        }
    }

    std::array<Pos, 256> root_{};
    std::vector<Vertex> nodes_;
    std::unordered_map<std::uint64_t, Pos> edges_;
    std::vector<Pos> end_;   // the node of each text
    std::vector<Pos> found_; // by the index of the first text of a node
    std::size_t unique_ = 0;
    std::size_t shared_ = 0;     // bytes at the start of every text
    std::size_t sharedText_ = 0; // a text that starts with them
    Pos sharedNode_ = 0;         // the node they lead to
    int starts_ = 0;             // bytes that start a searched text
    int onlyStart_ = -1;         // the one such byte, if there is only one
};

} // namespace

namespace {

// The bytes at the start of every non-empty text.
std::string_view SharedStart(const std::vector<std::string_view>& whats) {
    std::string_view shared;
    bool first = true;
    for (const std::string_view what : whats) {
        if (what.empty()) {
            continue;
        }
        if (first) {
            shared = what;
            first = false;
        }
        std::size_t same = 0;
        while (same < shared.size() && same < what.size() && what[same] == shared[same]) {
            ++same;
        }
        shared = shared.substr(0, same);
    }
    return shared;
}

// FindFirstOfEach where every text starts with `shared` and few texts share the byte after it:
// each occurrence of `shared` is a place where texts may start, and the byte after it names the
// few to compare there. Empty when the texts do not suit.
std::vector<Pos> FirstAfterSharedStart(std::string_view text,
                                       const std::vector<std::string_view>& whats,
                                       std::string_view shared) {
    constexpr std::size_t kFewTexts = 8;
    std::array<std::vector<std::size_t>, 257> byNext; // 256: the texts that are `shared` alone
    std::vector<Pos> first(whats.size(), -1);
    std::size_t missing = 0;
    for (std::size_t i = 0; i < whats.size(); ++i) {
        if (whats[i].empty()) {
            first[i] = 0;
            continue;
        }
        auto& group = byNext[whats[i].size() == shared.size()
                                 ? 256
                                 : static_cast<unsigned char>(whats[i][shared.size()])];
        if (group.size() == kFewTexts) {
            return {};
        }
        group.push_back(i);
        ++missing;
    }
    // The shared start is searched for a bounded length; the bytes compared after it are
    // counted, and a text that makes them many (a page of the texts' own bytes over and over)
    // goes to the search automaton instead, which reads each byte once.
    const std::string_view probe = shared.substr(0, 64);
    std::size_t compared = 0;
    for (Pos at = Find(text, probe); at >= 0 && missing > 0; at = Find(text, probe, at + 1)) {
        const std::string_view rest = text.substr(static_cast<std::size_t>(at) + probe.size());
        const auto check = [&](const std::vector<std::size_t>& group) {
            for (const std::size_t i : group) {
                if (first[i] >= 0) {
                    continue;
                }
                const std::string_view tail = whats[i].substr(probe.size());
                compared += tail.size() + 1;
                if (rest.starts_with(tail)) {
                    first[i] = at;
                    --missing;
                }
            }
        };
        check(byNext[256]);
        if (rest.size() > shared.size() - probe.size()) {
            check(byNext[static_cast<unsigned char>(rest[shared.size() - probe.size()])]);
        }
        if (compared > 8 * static_cast<std::size_t>(at) + 65536) {
            return {};
        }
    }
    return first;
}

} // namespace

std::vector<Pos> FindFirstOfEach(std::string_view text,
                                 const std::vector<std::string_view>& whats) {
    if (const std::string_view shared = SharedStart(whats); shared.size() >= 4) {
        if (std::vector<Pos> first = FirstAfterSharedStart(text, whats, shared); !first.empty()) {
            return first;
        }
    }
    return SearchAutomaton(whats).FirstPositions(text, whats);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) {
        return;
    }
    Pos at = Find(text, what);
    if (at < 0) {
        return;
    }
    const auto step = static_cast<Pos>(what.size());
    if (with.size() <= what.size()) {
        // Never longer than before: rewrite in place, behind the read position.
        char* data = text.data();
        std::size_t to = static_cast<std::size_t>(at);
        Pos from = at;
        while (at >= 0) {
            std::memmove(data + to, data + from, static_cast<std::size_t>(at - from));
            to += static_cast<std::size_t>(at - from);
            std::memcpy(data + to, with.data(), with.size());
            to += with.size();
            from = at + step;
            at = Find(text, what, from);
        }
        const std::size_t rest = text.size() - static_cast<std::size_t>(from);
        std::memmove(data + to, data + from, rest);
        text.resize(to + rest);
        return;
    }
    std::string out;
    out.reserve(text.size());
    Pos from = 0;
    while (at >= 0) {
        out.append(text, static_cast<std::size_t>(from), static_cast<std::size_t>(at - from));
        out.append(with);
        from = at + step;
        at = Find(text, what, from);
    }
    out.append(text, static_cast<std::size_t>(from), std::string::npos);
    text = std::move(out);
}

std::string Substring(std::string_view text, Pos start, Pos end) {
    return std::string(SubstringView(text, start, end));
}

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
        if (Find(UpperCased(rowText(row)), upperWord) >= 0) {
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

} // namespace bidmoor
