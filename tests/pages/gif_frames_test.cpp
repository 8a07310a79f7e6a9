/*
 * Checks how SplitGif walks the blocks of a GIF and cuts it into one complete GIF per frame. Input
 * comes from fixture files, from pictures put together by the small block builders below, and from
 * cut or randomly damaged copies of the fixtures. ExpectFrames compares position, size, delay and
 * disposal, and ExpectWellFormedFrames checks the bytes of the frames by splitting them again. The
 * last tests cover the bound on the total size of the frames and the conversion of a stored delay
 * to the one shown.
 */
#include "pages/gif_frames.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace bidmoor {
namespace {

// BIDMOOR_FIXTURES must be defined by the build as a string literal naming the fixture directory.
std::string Fixture(const std::string& name) {
    return test::ReadFile(std::string(BIDMOOR_FIXTURES) + "/gif/" + name);
}

// Hand-made blocks: the walk reads structure only, so the image data need not be real LZW.
std::string Word(int value) {
    // GIF stores numbers low byte first: 300 is 0x012C and becomes the bytes 2C 01.
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
// Builds the 13 bytes of header and logical screen, then the global colour table. A negative
// tableBits means no table; otherwise the table has 2 << tableBits entries, so 1 gives 4 entries
// or 12 bytes. Entry i is the colour (10i, 10i + 1, 10i + 2) modulo 256, which lets a test work
// out the expected background from its index.
std::string Screen(const std::string& version, int width, int height, int tableBits,
                   int backgroundIndex) {
    std::string s = "GIF" + version + Word(width) + Word(height);
    s.push_back(static_cast<char>(tableBits < 0 ? 0 : 0x80 | tableBits));
    s.push_back(static_cast<char>(backgroundIndex));
    s.push_back('\0');
    if (tableBits >= 0) {
        for (int i = 0; i < (2 << tableBits); ++i) {
            s += {static_cast<char>(i * 10), static_cast<char>(i * 10 + 1),
                  static_cast<char>(i * 10 + 2)};
        }
    }
    return s;
}
// Disposal sits in bits 2 to 4 of the packed byte, hence the shift. The literals with zero bytes
// carry explicit lengths, because a plain conversion would stop at the first zero.
std::string Control(int delay, int disposal) {
    return std::string("\x21\xF9\x04", 3) + static_cast<char>(disposal << 2) + Word(delay) +
           std::string("\0\0", 2);
}
// Without a local table an image takes 18 bytes: 10 of descriptor and 8 of data. The data is a
// code size, one sub-block of three bytes, one of a single byte, and the zero that ends the chain,
// so the walk has to step over more than one sub-block.
std::string Image(int left, int top, int width, int height, int localBits = -1) {
    std::string s = "\x2C" + Word(left) + Word(top) + Word(width) + Word(height);
    s.push_back(static_cast<char>(localBits < 0 ? 0 : 0x80 | localBits));
    if (localBits >= 0) {
        s += std::string(3u * (2u << localBits), '\x07');
    }
    return s + std::string("\x02\x03\x01\x02\x03\x01\x09\x00", 8);
}
// The text goes into a single sub-block whose length is one byte, so it must not be longer than
// 255 characters.
std::string Comment(const std::string& text) {
    return std::string("\x21\xFE", 2) + static_cast<char>(text.size()) + text + '\0';
}
// The block header is 12 bytes, four words of position and size and four single bytes, followed by
// the two-character text as a sub-block and the terminator.
std::string PlainText(int left, int top, int width, int height) {
    return std::string("\x21\x01\x0C", 3) + Word(left) + Word(top) + Word(width) + Word(height) +
           std::string("\x08\x08\x01\x00", 4) + std::string("\x02hi\x00", 4);
}
const std::string kTrailer = ";";

// The order of the members matters, since the tables below fill them by position. The delay is the
// number stored in the file, not milliseconds.
struct Expected {
    int left, top, width, height, delay, disposal;
};

void ExpectFrames(const GifFile& gif, const std::vector<Expected>& expected) {
    // A wrong count ends this helper before the loop could index past the frames. It ends only the
    // helper; the calling test goes on.
    ASSERT_EQ(gif.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const GifFrame& f = gif.frames[i];
        EXPECT_EQ(f.left, expected[i].left);
        EXPECT_EQ(f.top, expected[i].top);
        EXPECT_EQ(f.width, expected[i].width);
        EXPECT_EQ(f.height, expected[i].height);
        EXPECT_EQ(f.delay, expected[i].delay);
        EXPECT_EQ(f.disposal, expected[i].disposal);
    }
}

// Every frame GIF: the file's screen and table under an 89a header, one frame, the trailer.
void ExpectWellFormedFrames(const std::string& data, const GifFile& gif) {
    // Bytes 0 to 5 are the signature and version, which may differ from the source; the screen and
    // global table from byte 6 on must be copied unchanged.
    const std::size_t head = 13 + gif.globalTableSize;
    for (const GifFrame& f : gif.frames) {
        ASSERT_GE(f.gif.size(), head + 1);
        EXPECT_EQ(f.gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(f.gif.substr(6, head - 6), data.substr(6, head - 6));
        EXPECT_EQ(f.gif.back(), ';');
        // A frame GIF must be a fixed point: splitting it gives one frame with the very same
        // bytes, delay and disposal. This fails if a frame's control extension is lost or a block
        // is copied twice.
        const GifFile again = SplitGif(f.gif);
        ASSERT_EQ(again.frames.size(), 1u);
        EXPECT_EQ(again.frames[0].gif, f.gif);
        EXPECT_EQ(again.frames[0].delay, f.delay);
        EXPECT_EQ(again.frames[0].disposal, f.disposal);
    }
}

struct FixtureCase {
    const char* file;
    std::vector<Expected> frames;
};

// The fixtures share one screen of 8 by 8 and a table of 4 colours, so those checks stand in the
// loop and only the frames differ.
TEST(GifFrames, SplitsTheFixtures) {
    const std::vector<FixtureCase> cases = {
        {"one_frame.gif", {{0, 0, 8, 8, 0, 0}}},
        {"three_frames.gif", {{0, 0, 8, 8, 0, 1}, {0, 0, 8, 8, 5, 1}, {0, 0, 8, 8, 10, 1}}},
        {"disposal2.gif", {{0, 0, 8, 4, 1, 1}, {2, 2, 4, 4, 1, 2}, {0, 6, 2, 2, 1, 1}}},
        {"disposal3.gif", {{0, 0, 8, 8, 1, 1}, {2, 2, 4, 4, 1, 3}, {0, 0, 2, 2, 1, 1}}},
        // Cut inside the second frame's data: only the complete frame.
        {"truncated.gif", {{0, 0, 8, 8, 0, 1}}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string data = Fixture(c.file);
        ASSERT_FALSE(data.empty());
        const GifFile gif = SplitGif(data);
        EXPECT_TRUE(gif.valid);
        EXPECT_EQ(gif.width, 8);
        EXPECT_EQ(gif.height, 8);
        EXPECT_EQ(gif.globalTableSize, 12u);
        EXPECT_TRUE(gif.hasBackground);
        EXPECT_EQ(gif.background, (GifColour{255, 255, 255}));
        ExpectFrames(gif, c.frames);
        ExpectWellFormedFrames(data, gif);
    }
}

TEST(GifFrames, BrokenFixtureHasNoFrames) {
    // Unlike the truncated fixture, which stays valid with the frame it holds in full, this one is
    // rejected as a whole.
    const GifFile gif = SplitGif(Fixture("broken.gif"));
    EXPECT_FALSE(gif.valid);
    EXPECT_TRUE(gif.frames.empty());
}

TEST(GifFrames, FrameCarriesTheBlocksFromItsControlExtensionOnly) {
    const std::string data = Fixture("three_frames.gif");
    const GifFile gif = SplitGif(data);
    ASSERT_EQ(gif.frames.size(), 3u);
    // The loop extension and the comment before the first control extension are not a frame's.
    EXPECT_EQ(gif.frames[0].gif.find("NETSCAPE"), std::string::npos);
    EXPECT_EQ(gif.frames[0].gif.find("three frames"), std::string::npos);
    // The offset is 13 bytes of header and screen plus the 12 bytes of the table, so the frame's
    // own blocks begin directly with its control extension.
    EXPECT_EQ(gif.frames[0].gif.substr(25, 3), "\x21\xF9\x04");
    // A comment between a frame's control extension and its image belongs to that frame.
    EXPECT_NE(gif.frames[1].gif.find("second"), std::string::npos);
    EXPECT_EQ(gif.frames[2].gif.find("second"), std::string::npos);
}

// A picture built block by block and the frames the walk must find in it.
struct BuiltCase {
    const char* name;
    std::string data;
    std::vector<Expected> frames;
};

// A control extension applies to the next image or plain text block only, so in the mixed case the
// second image falls back to delay 0 and disposal 0. A trailer, an unknown extension label or an
// unknown block stops the walk, but the frames found before it stay and the file remains valid. In
// the short control extension the byte 0x0C would mean disposal 3; because the block has 2 bytes
// instead of 4, it is ignored.
TEST(GifFrames, BlockWalkOnBuiltPictures) {
    const std::string screen = Screen("89a", 20, 10, 1, 2);
    const std::vector<BuiltCase> cases = {
        {"image without control extension",
         screen + Image(1, 2, 3, 4) + kTrailer,
         {{1, 2, 3, 4, 0, 0}}},
        {"local colour table",
         screen + Control(7, 2) + Image(0, 0, 5, 5, 3) + kTrailer,
         {{0, 0, 5, 5, 7, 2}}},
        {"plain text block is a frame",
         screen + Control(3, 1) + PlainText(4, 5, 6, 7) + kTrailer,
         {{4, 5, 6, 7, 3, 1}}},
        {"comments and frames mixed",
         screen + Comment("a") + Control(1, 1) + Comment("b") + Image(0, 0, 2, 2) + Comment("c") +
             Image(2, 2, 2, 2) + kTrailer,
         {{0, 0, 2, 2, 1, 1}, {2, 2, 2, 2, 0, 0}}},
        {"the later of two control extensions counts",
         screen + Control(1, 1) + Control(9, 3) + Image(0, 0, 1, 1) + kTrailer,
         {{0, 0, 1, 1, 9, 3}}},
        {"control extension with no image after it", screen + Control(4, 2) + kTrailer, {}},
        {"trailer ends the walk",
         screen + Image(0, 0, 1, 1) + kTrailer + Image(0, 0, 2, 2),
         {{0, 0, 1, 1, 0, 0}}},
        {"unknown extension label ends the walk",
         screen + Image(0, 0, 1, 1) + std::string("\x21\x77\x01x\x00", 5) + Image(0, 0, 2, 2) +
             kTrailer,
         {{0, 0, 1, 1, 0, 0}}},
        {"unknown block ends the walk",
         screen + Image(0, 0, 1, 1) + "Z" + Image(0, 0, 2, 2),
         {{0, 0, 1, 1, 0, 0}}},
        {"missing trailer", screen + Image(0, 0, 1, 1), {{0, 0, 1, 1, 0, 0}}},
        {"short control extension keeps defaults",
         screen + std::string("\x21\xF9\x02\x0C\x05\x00", 6) + Image(0, 0, 1, 1) + kTrailer,
         {{0, 0, 1, 1, 0, 0}}},
    };
    for (const BuiltCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GifFile gif = SplitGif(c.data);
        EXPECT_TRUE(gif.valid);
        EXPECT_EQ(gif.width, 20);
        EXPECT_EQ(gif.height, 10);
        ExpectFrames(gif, c.frames);
        ExpectWellFormedFrames(c.data, gif);
    }
}

TEST(GifFrames, LogicalScreenAndColourTable) {
    struct Case {
        const char* name;
        std::string data;
        std::size_t tableSize;
        bool hasBackground;
        GifColour background;
    };
    // Background index 200 gives 200 * 10 = 2000, which is stored as 2000 % 256 = 208. Index 9
    // lies beyond a table of 4 entries, so that picture has no background although it has a table.
    const std::vector<Case> cases = {
        {"no global table", Screen("89a", 3, 4, -1, 0) + Image(0, 0, 1, 1), 0, false, {}},
        {"two entries", Screen("89a", 3, 4, 0, 1) + Image(0, 0, 1, 1), 6, true, {10, 11, 12}},
        {"256 entries",
         Screen("89a", 3, 4, 7, 200) + Image(0, 0, 1, 1),
         768,
         true,
         {static_cast<unsigned char>(2000 % 256), static_cast<unsigned char>(2001 % 256),
          static_cast<unsigned char>(2002 % 256)}},
        {"background index past the table",
         Screen("89a", 3, 4, 1, 9) + Image(0, 0, 1, 1),
         12,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GifFile gif = SplitGif(c.data);
        ASSERT_TRUE(gif.valid);
        EXPECT_EQ(gif.globalTableSize, c.tableSize);
        EXPECT_EQ(gif.hasBackground, c.hasBackground);
        if (c.hasBackground) {
            EXPECT_EQ(gif.background, c.background);
        }
        ASSERT_EQ(gif.frames.size(), 1u);
        // The global table starts right behind the 13 bytes of header and screen in both the
        // source and the frame; with no table, two empty strings are compared.
        EXPECT_EQ(gif.frames[0].gif.substr(13, c.tableSize), c.data.substr(13, c.tableSize));
    }
}

// Frames are labelled 89a whatever the source says, here even though neither image has a control
// extension.
TEST(GifFrames, OlderVersionBecomes89aInTheFrames) {
    const std::string data = Screen("87a", 2, 2, 1, 0) + Image(0, 0, 1, 1) + Image(1, 1, 1, 1);
    const GifFile gif = SplitGif(data);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[1].gif.substr(0, 6), "GIF89a");
}

// The signature is case-sensitive, and a file that ends inside the 13 bytes of header and screen
// is no GIF to SplitGif; the last sample has 11. IsGif asks for less: the three letters alone are
// enough.
TEST(GifFrames, NotAGif) {
    for (const std::string& data : {std::string(), std::string("GI"), std::string("\x89PNG\r\n"),
                                    std::string("gif89a") + std::string(20, '\0'),
                                    std::string("GIF89a\x01\x00\x01\x00\xF0", 11)}) {
        SCOPED_TRACE(data);
        const GifFile gif = SplitGif(data);
        EXPECT_FALSE(gif.valid);
        EXPECT_TRUE(gif.frames.empty());
    }
    EXPECT_TRUE(IsGif("GIF"));
    EXPECT_FALSE(IsGif("GI"));
    EXPECT_FALSE(IsGif("BM"));
}

TEST(GifFrames, EveryCutKeepsTheCompleteFramesOnly) {
    for (const char* file : {"three_frames.gif", "disposal2.gif", "disposal3.gif"}) {
        SCOPED_TRACE(file);
        const std::string data = Fixture(file);
        const GifFile whole = SplitGif(data);
        ASSERT_EQ(whole.frames.size(), 3u);
        std::size_t previous = 0;
        for (std::size_t length = 0; length <= data.size(); ++length) {
            // A copy of exactly `length` bytes, so that a read past it is caught by the sanitizer.
            const std::vector<char> cut(data.begin(),
                                        data.begin() + static_cast<std::ptrdiff_t>(length));
            const GifFile gif = SplitGif(std::string_view(cut.data(), cut.size()));
            // A longer cut may add a frame but never lose one, and the frames it has must equal
            // those of the whole file byte for byte. A half-read image that was let through would
            // differ here.
            ASSERT_GE(gif.frames.size(), previous) << length;
            previous = gif.frames.size();
            for (std::size_t i = 0; i < gif.frames.size(); ++i) {
                EXPECT_EQ(gif.frames[i].gif, whole.frames[i].gif) << length;
            }
        }
        // Without its trailer the picture still has all its frames.
        EXPECT_EQ(SplitGif(std::string_view(data).substr(0, data.size() - 1)).frames.size(), 3u);
    }
}

TEST(GifFrames, GarbageNeverReadsOutOfBounds) {
    // The fixed seed makes each run use the same sequence, so a failing round can be repeated.
    std::mt19937 random(20240611);
    std::vector<std::string> seeds = {Fixture("three_frames.gif"), Fixture("disposal2.gif"),
                                      Fixture("one_frame.gif")};
    auto check = [](const std::string& data) {
        // The copy has exactly the size of the data, with no terminating zero behind it as a
        // std::string has, so that a read one byte too far does not go unnoticed.
        const std::vector<char> copy(data.begin(), data.end());
        const GifFile gif = SplitGif(std::string_view(copy.data(), copy.size()));
        for (const GifFrame& f : gif.frames) {
            // The smallest frame GIF is 13 bytes of header and screen plus the trailer. The
            // largest is the whole input plus one byte, for the trailer that a cut input lacks.
            ASSERT_GE(f.gif.size(), 14u);
            ASSERT_LE(f.gif.size(), data.size() + 1);
            ASSERT_EQ(f.gif.back(), ';');
        }
    };
    for (int round = 0; round < 3000; ++round) {
        std::string data;
        const int kind = round % 3;
        if (kind == 0) { // pure noise, sometimes behind a GIF header
            // Only every third round comes here, and those rounds alternate between even and odd:
            // 0 gets the header, 3 does not, 6 does again.
            const std::size_t from = round % 2 == 0 ? 6 : 0;
            data = std::string("GIF89a").substr(0, from);
            data.resize(from + random() % 200);
            for (std::size_t i = from; i < data.size(); ++i) {
                data[i] = static_cast<char>(random());
            }
        } else { // a real picture with a few bytes changed and maybe cut short
            data = seeds[random() % seeds.size()];
            for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
                // Changes start behind the 6 bytes of signature and version, so the damage reaches
                // the block walk and is not turned away at the signature. The modulus needs a
                // fixture longer than 6 bytes.
                data[6 + random() % (data.size() - 6)] = static_cast<char>(random());
            }
            if (kind == 2) {
                // The + 1 allows the full length as well as zero.
                data.resize(random() % (data.size() + 1));
            }
        }
        check(data);
    }
}

// A 256-colour table (768 bytes) and images of 18 bytes: each frame GIF is the 13 bytes of
// header and screen, the table, the image and the trailer, 800 bytes from 18 bytes of the file.
constexpr std::size_t kTinyFrameGif = 13 + 768 + 18 + 1;

// The left position counts up and wraps at 100 to stay on the screen, so among the first 100
// frames it tells which one a frame is.
std::string ManyTinyFrames(int count) {
    std::string data = Screen("89a", 100, 100, 7, 0);
    for (int i = 0; i < count; ++i) {
        data += Image(i % 100, 0, 1, 1);
    }
    return data + kTrailer;
}

// The bound applies to the sum of the frame GIFs and may be reached exactly: 8000 bytes hold 10
// frames of 800, 7999 hold only 9. Even a bound too small for one frame leaves the file valid,
// just without frames.
TEST(GifFrames, FramesBeyondTheBoundAreLeftOut) {
    const std::string data = ManyTinyFrames(50);
    struct Case {
        std::size_t bound;
        std::size_t frames;
    };
    for (const Case& c : {Case{10 * kTinyFrameGif, 10}, Case{10 * kTinyFrameGif - 1, 9},
                          Case{kTinyFrameGif - 1, 0}, Case{100 * kTinyFrameGif, 50}}) {
        SCOPED_TRACE("bound " + std::to_string(c.bound));
        const GifFile gif = SplitGif(data, c.bound);
        EXPECT_TRUE(gif.valid);
        ASSERT_EQ(gif.frames.size(), c.frames);
        for (std::size_t i = 0; i < gif.frames.size(); ++i) {
            EXPECT_EQ(gif.frames[i].gif.size(), kTinyFrameGif);
            EXPECT_EQ(gif.frames[i].left, static_cast<int>(i)); // the first ones, in order
        }
    }
}

TEST(GifFrames, TwoMegabytesOfTinyFramesStayWithinSixtyFourMegabytes) {
    // 120,000 frames would take 96 MB; 64 MB hold 83,886 of them.
    const GifFile gif = SplitGif(ManyTinyFrames(120000));
    EXPECT_EQ(gif.frames.size(), kMaxGifFrameBytes / kTinyFrameGif);
    EXPECT_EQ(gif.frames.size(), 83886u);
}

// Delays are stored in hundredths of a second, so 25 becomes 250 ms. Values below 5 are shown as
// 100 ms, which makes 4 slower than 5 with its 50 ms. The last case is the largest value the
// 16-bit field can hold.
TEST(GifFrames, ShownDelay) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 100}, {1, 100}, {4, 100}, {5, 50}, {10, 100}, {25, 250}, {100, 1000}, {65535, 655350}};
    for (const auto& [delay, ms] : cases) {
        EXPECT_EQ(ShownDelayMs(delay), ms) << delay;
    }
}

} // namespace
} // namespace bidmoor
