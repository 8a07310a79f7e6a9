#include "text/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

namespace {

// The eleven replacements, each a pass over the result of the one before. Every replaced text
// holds one of "&", "<" and "%", and only as its first byte.
void CleanTextByPasses(std::string& text) {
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

bool IsCleanStart(char c) {
    return c == '&' || c == '<' || c == '%';
}

// The first position that holds "&", "<" or "%", else the length.
std::size_t FirstCleanStart(std::string_view text) {
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i pct = _mm_set1_epi8('%');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)), _mm_cmpeq_epi8(v, pct));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0) {
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    while (at < text.size() && !IsCleanStart(text[at])) {
        ++at;
    }
    return at;
}

// Whether `text` holds the literal at `at`.
template <std::size_t N>
bool HoldsAt(const char* text, std::size_t size, std::size_t at, const char (&literal)[N]) {
    return size - at >= N - 1 && std::memcmp(text + at, literal, N - 1) == 0;
}

// Whether `tail` (what follows the last "&", "<" or "%" written) could still grow into a text
// that a later step replaces, if a removed tag joined it to what comes after the tag.
bool CouldJoinIntoReplaced(std::string_view tail) {
    static constexpr std::array<std::string_view, 8> kJoinable{
        "<wbr>", "</wbr>", "<b>", "</b>", "&amp;", "&quot;", "%20", "%2E",
    };
    for (const std::string_view text : kJoinable) {
        if (tail.size() < text.size() && text.starts_with(tail)) {
            return true;
        }
    }
    return false;
}

// What the one pass does at an "&", "<" or "%": the text it stands at (the first `length` bytes
// of `word`, little-endian), what it writes there, whether that byte may start a later step's
// text, and what else must be looked at.
enum class CleanRule : std::uint8_t { Plain, Tag, Ampersand, Decoded38 };

// When a step needs a closer look: always, or when the last start byte written is near.
constexpr std::uint8_t kCheckAlways = 1;
constexpr std::uint8_t kCheckNear = 2;

struct CleanStep {
    std::uint64_t word;
    std::uint64_t mask;
    std::uint8_t length;
    char out;
    std::uint8_t writes;
    std::uint8_t opens;
    CleanRule rule;
    std::uint8_t checks;
};

constexpr CleanStep Step(std::string_view text, char out, std::uint8_t writes, CleanRule rule) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    const std::uint64_t mask = (std::uint64_t{1} << (8 * text.size())) - 1;
    // A tag is looked at closer only when it might join texts; the two ampersands always.
    const std::uint8_t checks = rule == CleanRule::Tag     ? kCheckNear
                                : rule == CleanRule::Plain ? 0
                                                           : kCheckAlways | kCheckNear;
    return {word, mask, static_cast<std::uint8_t>(text.size()), out, writes, 0, rule, checks};
}

// Entry 0: a byte that starts none of them, copied and remembered.
constexpr std::array<CleanStep, 12> kCleanSteps{{
    {0, 0, 1, 0, 1, 1, CleanRule::Plain, 0},
    Step("&#34;", '"', 1, CleanRule::Plain),
    Step("&#38;", '&', 1, CleanRule::Decoded38),
    Step("&#39;", '\'', 1, CleanRule::Plain),
    Step("<wbr>", 0, 0, CleanRule::Tag),
    Step("</wbr>", 0, 0, CleanRule::Tag),
    Step("<b>", 0, 0, CleanRule::Tag),
    Step("</b>", 0, 0, CleanRule::Tag),
    Step("&amp;", '&', 1, CleanRule::Ampersand),
    Step("&quot;", '"', 1, CleanRule::Plain),
    Step("%20", ' ', 1, CleanRule::Plain),
    Step("%2E", '.', 1, CleanRule::Plain),
}};

// A slot for each step from its second and third bytes (and the fourth after "&#"), so that one
// comparison tells whether a step's text stands at a position. The multiplier spreads the eleven
// texts over distinct slots.
constexpr std::uint32_t CleanSlotKey(std::uint64_t word) {
    const std::uint32_t key = static_cast<std::uint32_t>(word >> 8) & 0xFFFFu;
    const std::uint32_t afterHash = ((word >> 8) & 0xFFu) == '#' ? 0xFFu : 0u; // without a branch
    return key ^ ((static_cast<std::uint32_t>(word >> 24) & afterHash) << 16);
}

constexpr unsigned CleanSlot(std::uint64_t word) {
    return (CleanSlotKey(word) * 0x81af14c1u) >> 26;
}

constexpr std::array<std::uint8_t, 64> CleanSlots() {
    std::array<std::uint8_t, 64> slots{};
    for (unsigned i = 1; i < kCleanSteps.size(); ++i) {
        slots[CleanSlot(kCleanSteps[i].word)] = static_cast<std::uint8_t>(i);
    }
    return slots;
}

constexpr std::array<std::uint8_t, 64> kCleanSlots = CleanSlots();

static_assert([] {
    for (unsigned i = 1; i < kCleanSteps.size(); ++i) {
        if (kCleanSlots[CleanSlot(kCleanSteps[i].word)] != i) {
            return false;
        }
    }
    return true;
}());

// Which step's text `at` holds (0: none). The texts differ within their lengths, so at most one
// matches.
unsigned CleanStepAt(const char* text, std::size_t size, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        if (size - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text + at, sizeof word);
            const unsigned candidate = kCleanSlots[CleanSlot(word)];
            const CleanStep& step = kCleanSteps[candidate];
            return (word & step.mask) == step.word ? candidate : 0;
        }
    }
    for (unsigned i = 1; i < kCleanSteps.size(); ++i) {
        const CleanStep& step = kCleanSteps[i];
        if (size - at >= step.length) {
            std::uint64_t word = 0;
            for (std::size_t k = 0; k < step.length; ++k) {
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + k]))
                        << (8 * k);
            }
            if (word == step.word) {
                return i;
            }
        }
    }
    return 0;
}

// One bit for each "&", "<" and "%" of the 64 bytes from `at` (fewer at the end of the text).
std::uint64_t CleanStartBits(const char* text, std::size_t size, std::size_t at) {
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    if (size - at >= 64) {
        const __m128i amp = _mm_set1_epi8('&');
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i pct = _mm_set1_epi8('%');
        for (int part = 0; part < 4; ++part) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + 16 * part));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                             _mm_cmpeq_epi8(v, pct));
            bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
                    << (16 * part);
        }
        return bits;
    }
#endif
    const std::size_t end = std::min(size, at + 64);
    for (std::size_t i = at; i < end; ++i) {
        bits |= static_cast<std::uint64_t>(IsCleanStart(text[i])) << (i - at);
    }
    return bits;
}

// Copies `length` bytes forward (the target never lies after the source), in blocks of 16 while
// `readable` bytes from `from` allow it; the last block may write past `length`.
void CopySpan(const char* from, char* to, std::size_t length, std::size_t readable) {
#if defined(__SSE2__)
    if (length <= 16 && readable >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        return;
    }
#else
    (void)readable;
#endif
    std::memmove(to, from, length);
}

// The eleven passes in one, from `from` to `to` (which has room for `size` bytes); returns the
// length written, or npos where the passes interact in a way only they decide. They interact
// where a decoded "&#38;" or "&amp;" starts another entity, or where a removed tag joins the
// texts on either side of it: the "&amp;" of a "&quot;" is decided here, the other two (rare)
// are left to the passes.
std::size_t CleanInOnePass(const char* from, std::size_t size, char* to) {
    constexpr std::size_t kFailed = std::string::npos;
    std::size_t r = 0;
    std::size_t w = 0;
    // Where the last "&", "<" or "%" was written; far enough back not to count at the start.
    std::ptrdiff_t open = -16;
    // The "&", "<" and "%" of the 64 bytes from `block`, one bit each; those before r cleared.
    std::size_t block = 0;
    std::uint64_t starts = CleanStartBits(from, size, block);
    while (true) {
        while (starts == 0) {
            block += 64;
            if (block >= size) {
                std::memmove(to + w, from + r, size - r);
                return w + (size - r);
            }
            starts = CleanStartBits(from, size, block);
        }
        const std::size_t next = block + static_cast<std::size_t>(std::countr_zero(starts));
        // A step's text has its only start byte at its front: once this one is read, the next
        // start is the next bit.
        starts &= starts - 1;
        CopySpan(from + r, to + w, next - r, size - r);
        w += next - r;
        r = next;

        const unsigned index = CleanStepAt(from, size, r);
        const CleanStep& step = kCleanSteps[index];
        const auto before = static_cast<std::ptrdiff_t>(w);
        to[w] = index == 0 ? from[r] : step.out;
        w += step.writes;
        r += step.length;
        if ((step.checks & (before - open < 6 ? kCheckNear : kCheckAlways)) != 0) [[unlikely]] {
            if (step.rule == CleanRule::Decoded38) {
                return kFailed; // its "&" may start "&#39;", "&amp;" or "&quot;"
            }
            if (step.rule == CleanRule::Tag) {
                const auto tail = static_cast<std::size_t>(before - open);
                if (CouldJoinIntoReplaced(std::string_view(to + open, tail))) {
                    return kFailed;
                }
            } else if (HoldsAt(from, size, r, "quot;")) {
                to[before] = '"'; // the "&" that "&amp;" gives starts a "&quot;"
                r += 5;
            } else {
                open = before;
            }
        } else {
            open = step.opens != 0 ? before : open;
        }
    }
}

} // namespace

void AppendCleanedText(std::string& out, std::string_view text) {
    const std::size_t base = out.size();
    // Cleaning never lengthens, and the block copy writes no further than the text is long.
    out.resize(base + text.size());
    const std::size_t written = CleanInOnePass(text.data(), text.size(), out.data() + base);
    if (written != std::string::npos) {
        out.resize(base + written);
        return;
    }
    std::string cleaned(text);
    CleanTextByPasses(cleaned);
    out.resize(base);
    out.append(cleaned);
}

void CleanText(std::string& text) {
    // Nothing before the first "&", "<" or "%" changes; most titles hold none.
    const std::size_t first = FirstCleanStart(text);
    if (first == text.size()) {
        return;
    }
    const std::size_t rest = text.size() - first;
    const auto cleaned = std::make_unique_for_overwrite<char[]>(rest);
    const std::size_t written = CleanInOnePass(text.data() + first, rest, cleaned.get());
    if (written == std::string::npos) {
        CleanTextByPasses(text);
        return;
    }
    std::memcpy(text.data() + first, cleaned.get(), written);
    text.resize(first + written);
}

std::string CleanedText(std::string_view text) {
    // Nothing before the first "&", "<" or "%" changes, and no replaced text reaches back into
    // it; most names hold none.
    const std::size_t first = FirstCleanStart(text);
    std::string out(text.substr(0, first));
    if (first < text.size()) {
        AppendCleanedText(out, text.substr(first));
    }
    return out;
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

void GroupThousands(std::string& digits) {
    if (digits.size() > 3) {
        digits = GroupedThousands(std::string_view(digits));
    }
}

std::string GroupedThousands(std::string_view digits) {
    if (digits.size() <= 3) {
        return std::string(digits);
    }
    std::string out(digits.size() + (digits.size() - 1) / 3, ',');
    char* to = out.data();
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    std::memcpy(to, digits.data(), lead);
    to += lead;
    for (std::size_t at = lead; at < digits.size(); at += 3) {
        ++to; // the ","
        std::memcpy(to, digits.data() + at, 3);
        to += 3;
    }
    return out;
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
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        AppendUtf8(out, Windows1252ToUtf16(static_cast<unsigned char>(byte)));
    }
    return out;
}

} // namespace bidmoor
