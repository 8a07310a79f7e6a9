#pragma once
// Our own walk over the blocks of a GIF file. It finds the logical screen and the frames and turns
// every frame into a small complete GIF of its own, so that a single-frame decoder can draw an
// animation one frame at a time. No pixel is decoded here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bidmoor {

struct GifColour {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    bool operator==(const GifColour&) const = default;
};

struct GifFrame {
    // "GIF89a", the file's logical screen and global colour table, the frame's blocks from its
    // graphic control extension (or its image) through its image, then the trailer.
    std::string gif;
    // The frame's rectangle in the logical screen, from its image descriptor (or text grid).
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Hundredths of a second and disposal method from the graphic control extension; 0 without.
    int delay = 0;
    int disposal = 0;
};

struct GifFile {
    bool valid = false; // "GIF", a whole logical screen descriptor and its global colour table
    int width = 0;      // logical screen
    int height = 0;
    std::size_t globalTableSize = 0; // bytes, 0 without a global colour table
    bool hasBackground = false;      // the background index names an entry of the global table
    GifColour background;
    std::vector<GifFrame> frames; // complete frames in file order
};

// The data begins with "GIF".
bool IsGif(std::string_view data);

// Every frame repeats the file's screen and colour table, so a file of many tiny frames would
// take many times its size: the frame GIFs of one picture hold at most this many bytes in all.
inline constexpr std::size_t kMaxGifFrameBytes = std::size_t{64} << 20;

// Walks the blocks. Counting ends at the trailer, at a block of an unknown kind, at the end of
// the data, or at the first frame that would take the frames past `maxFrameBytes` (the picture
// keeps the frames before it); a block cut off by the end of the data is not a frame. Never reads
// past `data`.
GifFile SplitGif(std::string_view data, std::size_t maxFrameBytes = kMaxGifFrameBytes);

// How long a frame stays up: delays of 0 to 4 hundredths are shown for 100 ms.
int ShownDelayMs(int delayHundredths);

} // namespace bidmoor
