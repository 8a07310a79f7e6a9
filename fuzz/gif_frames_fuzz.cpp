// The GIF block splitter: any data gives frames that are themselves GIF files of one frame each,
// with the logical screen of the whole picture.

#include "fuzz_input.h"

#include "pages/gif_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using bidmoor::fuzz::Check;
    const std::string_view bytes = bidmoor::fuzz::Bytes(data, size);
    const bidmoor::GifFile gif = bidmoor::SplitGif(bytes);
    Check(!gif.valid || bidmoor::IsGif(bytes), "a valid picture begins with \"GIF\"");
    Check(gif.valid || gif.frames.empty(), "no frames without a logical screen");
    for (const bidmoor::GifFrame& frame : gif.frames) {
        Check(frame.gif.starts_with("GIF89a") && frame.gif.ends_with(";"),
              "a frame is a GIF file with its trailer");
        Check(bidmoor::ShownDelayMs(frame.delay) >= 0, "a delay to show");
        const bidmoor::GifFile again = bidmoor::SplitGif(frame.gif);
        Check(again.valid && again.frames.size() == 1, "a frame splits into itself");
        Check(again.width == gif.width && again.height == gif.height, "the same logical screen");
    }
    return 0;
}
