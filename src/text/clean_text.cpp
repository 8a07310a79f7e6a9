#include "text/clean_text.h"

#include "text/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bidmoor {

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

} // namespace bidmoor
