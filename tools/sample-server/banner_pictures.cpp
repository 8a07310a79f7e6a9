/*
 * Builds banner pictures as GIF bytes in memory and writes them to disk, with no image library.
 * Draw paints a canvas of palette indices, one byte per pixel, using DrawText for the lettering.
 * Gif then writes the header, the palette and each canvas in turn, where PutImage packs the pixels
 * into LZW codes through BitWriter. WriteBannerPictures saves one result for each name in
 * kBannerFiles, so the order of that list decides which picture goes into which file.
 */
#include "banner_pictures.h"

#include "sample_content.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace bidmoor::sample {

namespace {

// A half banner: it fits the main window's top right corner beside the program's title.
constexpr int kWidth = 234;
constexpr int kHeight = 60;
constexpr int kMinCodeSize = 4; // 16 colours
// Literals between clear codes: the code width then never grows past kMinCodeSize + 1, so the
// picture needs no real compression and every decoder reads it the same way.
constexpr int kLiteralsPerClear = 12;

// A canvas byte is an index into this table. Gif writes the whole table out, so it must keep 16
// entries to agree with the size in the header flags and with kMinCodeSize.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette{{
    {255, 255, 255},
    {0, 0, 128},
    {0, 0, 255},
    {255, 204, 0},
    {204, 0, 0},
    {0, 0, 0},
    {220, 220, 220},
    {0, 153, 0},
    {255, 128, 0},
    {153, 204, 255},
    {0, 64, 160},
    {96, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {255, 240, 200},
    {64, 0, 0},
}};

// The values are positions in kPalette, so moving a palette entry means changing its number here
// too.
enum Colour : std::uint8_t {
    White = 0,
    Navy = 1,
    Blue = 2,
    Yellow = 3,
    Red = 4,
    Orange = 8,
    LightBlue = 9,
    Steel = 10,
    Purple = 11,
    Teal = 12
};

struct Glyph {
    char letter;
    std::array<std::uint8_t, 7> rows; // five bits per row, leftmost pixel highest
};

// Holds just the letters the banners use. A new word may need new glyphs, because DrawText leaves
// a gap for a letter it does not find.
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
};

using Canvas = std::vector<std::uint8_t>;

// Draws each set glyph bit as a block of scale by scale pixels, with (x, y) as the top left corner
// of the first letter.
void DrawText(Canvas& canvas, std::string_view text, int x, int y, int scale, std::uint8_t colour) {
    for (const char letter : text) {
        for (const Glyph& glyph : kFont) {
            if (glyph.letter != letter) {
                continue;
            }
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    // Column 0 tests bit 0x10 and column 4 tests bit 0x01. The top row of 'A',
                    // 0x0E, therefore sets columns 1 to 3.
                    if ((glyph.rows[static_cast<std::size_t>(row)] & (0x10 >> col)) == 0) {
                        continue;
                    }
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + col * scale + dx;
                            const int py = y + row * scale + dy;
                            // Pixels outside the picture are dropped; without this test a long
                            // word would wrap into the next row or write past the canvas.
                            if (px >= 0 && px < kWidth && py >= 0 && py < kHeight) {
                                canvas[static_cast<std::size_t>(py * kWidth + px)] = colour;
                            }
                        }
                    }
                }
            }
        }
        // Five columns plus one blank. The step is also taken when no glyph matched, which is how
        // the space in "HOT ITEMS" comes out.
        x += 6 * scale;
    }
}

Canvas Draw(std::uint8_t background, std::uint8_t band, std::string_view word,
            std::uint8_t wordColour) {
    Canvas canvas(static_cast<std::size_t>(kWidth * kHeight), background);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t& pixel = canvas[static_cast<std::size_t>(y * kWidth + x)];
            // The two-pixel border is tested first, so the band stops at the frame instead of
            // crossing it.
            if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) {
                pixel = Yellow;
            } else if (y >= 48 && y < 54) {
                pixel = band;
            }
        }
    }
    DrawText(canvas, "BIDMOOR", 12, 7, 3, Yellow);
    // At scale 2 the word covers rows 31 to 44, between the title, which ends at row 27, and the
    // band, which starts at row 48.
    DrawText(canvas, word, 12, 31, 2, wordColour);
    return canvas;
}

// Packs codes into bytes lowest bit first, as GIF requires, letting a code run over into the next
// byte. A frame starts with clear (16) and a yellow border pixel (3): 16 fills bits 0 to 4, the
// low bits of 3 go into bits 5 to 7, and the first byte is 0x70.
class BitWriter {
public:
    void Put(unsigned code, int width) {
        for (int i = 0; i < width; ++i) {
            current_ |= static_cast<std::uint8_t>(((code >> i) & 1U) << filled_);
            if (++filled_ == 8) {
                bytes_.push_back(static_cast<char>(current_));
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    // The unused high bits of the last byte stay zero. The state is not reset, so each frame needs
    // its own writer.
    std::string Finish() {
        if (filled_ > 0) {
            bytes_.push_back(static_cast<char>(current_));
        }
        return bytes_;
    }

private:
    std::string bytes_;
    std::uint8_t current_ = 0;
    int filled_ = 0;
};

// GIF stores 16-bit numbers low byte first: 234 becomes EA 00.
void PutWord(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutImage(std::string& out, const Canvas& canvas) {
    out.push_back('\x2C');
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, kWidth);
    PutWord(out, kHeight);
    out.push_back('\0'); // no local colour table, not interlaced
    out.push_back(static_cast<char>(kMinCodeSize));

    // With a code size of 4, colours are 0 to 15, clear is 16, end is 17 and the decoder's first
    // new entry is 18. Twelve literals add eleven entries, 18 to 28, which stays below 32, where
    // codes would widen to 6 bits.
    const unsigned clear = 1U << kMinCodeSize;
    const int width = kMinCodeSize + 1;
    BitWriter bits;
    // Starting with a full run makes the first code a clear.
    int run = kLiteralsPerClear;
    for (const std::uint8_t pixel : canvas) {
        if (run == kLiteralsPerClear) {
            bits.Put(clear, width);
            run = 0;
        }
        bits.Put(pixel, width);
        ++run;
    }
    bits.Put(clear + 1, width);
    const std::string data = bits.Finish();
    // Image data travels in blocks of at most 255 bytes, each led by its length. A frame has 14040
    // pixels, 1170 clears and one end code, which at 5 bits each make 9507 bytes: 37 full blocks
    // and one of 72.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<char>(n));
        out.append(data, at, n);
    }
    // A block of length zero ends the image data.
    out.push_back('\0');
}

std::string Gif(const std::vector<Canvas>& frames, int delayCentiseconds) {
    std::string out = "GIF89a";
    PutWord(out, kWidth);
    PutWord(out, kHeight);
    out.push_back(static_cast<char>(0xF3)); // global table of 16 colours
    out.push_back('\0');
    out.push_back('\0');
    for (const auto& rgb : kPalette) {
        out.append(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    }
    if (frames.size() > 1) {
        out += "\x21\xFF\x0BNETSCAPE2.0";
        // The explicit length keeps the zero bytes, at which a plain C string would end.
        out += std::string("\x03\x01\x00\x00\x00", 5); // loop for ever
    }
    for (const Canvas& frame : frames) {
        if (frames.size() > 1) {
            out += "\x21\xF9\x04";
            out.push_back('\x04'); // keep the frame in place
            PutWord(out, delayCentiseconds);
            out.push_back('\0');
            out.push_back('\0');
        }
        PutImage(out, frame);
    }
    out.push_back('\x3B');
    return out;
}

} // namespace

std::string BannerPicture(std::size_t index) {
    switch (index) {
    case 0:
        return Gif({Draw(Navy, Steel, "RESEARCH", White)}, 0);
    case 1:
        return Gif({Draw(Teal, Navy, "WHOLESALE", White)}, 0);
    // Any index from 2 up gives the animated banner, whose frames change every 0.6 seconds.
    default:
        return Gif({Draw(Purple, Red, "HOT ITEMS", White),
                    Draw(Purple, Orange, "HOT ITEMS", Yellow),
                    Draw(Purple, Yellow, "HOT ITEMS", Orange)},
                   60);
    }
}

bool WriteBannerPictures(const std::string& directory) {
    for (std::size_t i = 0; i < std::size(kBannerFiles); ++i) {
        std::ofstream file(directory + "/" + std::string(kBannerFiles[i]),
                           std::ios::binary | std::ios::trunc);
        const std::string bytes = BannerPicture(i);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open also shows up here. Files written before the failure stay in place.
        if (!file.good()) {
            return false;
        }
    }
    return true;
}

} // namespace bidmoor::sample
