/*
 * Splits a GIF into standalone one-frame GIFs by walking its blocks once, front to back. SplitGif
 * first reads the screen and global colour table, which become the head copied into every frame.
 * Graphic control values then wait in a PendingFrame until an image or plain text block uses them
 * up. Bytes does the bounds checks, but only where it is asked to, so each read must follow a
 * successful Has or SubBlocksEnd. A block that fails a check ends the walk and leaves the earlier
 * frames in place.
 */
#include "pages/gif_frames.h"

#include <optional>

namespace bidmoor {

namespace {

constexpr std::size_t kScreenEnd = 13; // header (6) and logical screen descriptor (7)
constexpr std::size_t kImageDescriptorSize = 10;
constexpr unsigned char kExtension = 0x21;
constexpr unsigned char kImage = 0x2C;
constexpr unsigned char kGraphicControl = 0xF9;
constexpr unsigned char kComment = 0xFE;
constexpr unsigned char kApplication = 0xFF;
constexpr unsigned char kPlainText = 0x01;

class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    // Compares by subtraction because `pos + count` could wrap; the first test keeps the
    // subtraction itself from wrapping.
    bool Has(std::size_t pos, std::size_t count) const {
        return pos <= data_.size() && data_.size() - pos >= count;
    }
    unsigned At(std::size_t pos) const { return static_cast<unsigned char>(data_[pos]); }
    // Low byte first: 0x2C 0x01 reads as 300. Like At, it checks nothing, so both bytes must be
    // known to exist.
    int Word(std::size_t pos) const { return static_cast<int>(At(pos) | (At(pos + 1) << 8)); }

    // End of a chain of data sub-blocks starting at `pos` (just past its zero terminator), or
    // nothing when the chain runs past the data.
    std::optional<std::size_t> SubBlocksEnd(std::size_t pos) const {
        while (Has(pos, 1)) {
            const std::size_t length = At(pos);
            ++pos;
            if (length == 0) {
                return pos;
            }
            if (!Has(pos, length)) {
                return std::nullopt;
            }
            pos += length;
        }
        return std::nullopt;
    }

private:
    std::string_view data_;
};

// Bytes of the table a packed field announces: the top bit says there is one, the low three bits n
// give 2^(n+1) entries of three bytes. 0x80 gives 6, 0x87 gives 768.
std::size_t ColourTableSize(unsigned packed) {
    return (packed & 0x80) != 0 ? 3u * (2u << (packed & 0x07)) : 0u;
}

// What graphic controls have said about the next frame. `start` is where that frame's copied
// blocks begin; unset, they begin at the image or text block itself.
struct PendingFrame {
    std::optional<std::size_t> start;
    int delay = 0;
    int disposal = 0;
};

} // namespace

bool IsGif(std::string_view data) {
    return data.substr(0, 3) == "GIF";
}

GifFile SplitGif(std::string_view data, std::size_t maxFrameBytes) {
    GifFile file;
    const Bytes bytes(data);
    if (!IsGif(data) || !bytes.Has(0, kScreenEnd)) {
        return file;
    }
    file.width = bytes.Word(6);
    file.height = bytes.Word(8);
    const unsigned screenPacked = bytes.At(10);
    file.globalTableSize = ColourTableSize(screenPacked);
    const std::size_t headerEnd = kScreenEnd + file.globalTableSize;
    if (!bytes.Has(0, headerEnd)) {
        return file;
    }
    // Set before any frame is looked for, so a valid file may still have no frames.
    file.valid = true;
    if (file.globalTableSize > 0) {
        const std::size_t entry = bytes.At(11);
        // Table sizes are multiples of 3, so an entry that starts inside the table lies wholly
        // inside it. A 6-byte table has entries 0 and 1; entry 2 starts at 6 and is refused.
        if (entry * 3 < file.globalTableSize) {
            const std::size_t at = kScreenEnd + entry * 3;
            file.hasBackground = true;
            file.background = {static_cast<unsigned char>(bytes.At(at)),
                               static_cast<unsigned char>(bytes.At(at + 1)),
                               static_cast<unsigned char>(bytes.At(at + 2))};
        }
    }

    // The frame GIFs carry graphic control extensions, so they always say 89a.
    std::string head(data.substr(0, headerEnd));
    head.replace(3, 3, "89a");

    PendingFrame pending;
    std::size_t frameBytes = 0;
    // False when the frame does not fit in what is left of the bound.
    auto finishFrame = [&](std::size_t blockStart, std::size_t blockEnd, int left, int top,
                           int width, int height) {
        const std::size_t start = pending.start.value_or(blockStart);
        // The extra byte is the ";" trailer.
        const std::size_t size = head.size() + (blockEnd - start) + 1;
        // `frameBytes` never passes the bound, so this subtraction cannot wrap; a frame that
        // exactly fills the rest is kept.
        if (size > maxFrameBytes - frameBytes) {
            return false;
        }
        frameBytes += size;
        GifFrame frame;
        frame.gif.reserve(size);
        frame.gif = head;
        frame.gif.append(data.substr(start, blockEnd - start));
        frame.gif.push_back(';');
        frame.left = left;
        frame.top = top;
        frame.width = width;
        frame.height = height;
        frame.delay = pending.delay;
        frame.disposal = pending.disposal;
        file.frames.push_back(std::move(frame));
        // Delay and disposal hold for one frame only; without this the next frame would inherit
        // them.
        pending = PendingFrame{};
        return true;
    };

    std::size_t pos = headerEnd;
    while (bytes.Has(pos, 1)) {
        const unsigned introducer = bytes.At(pos);
        if (introducer == kImage) {
            // One byte more than the descriptor, since a colour table or the code size byte must
            // follow it.
            if (!bytes.Has(pos, kImageDescriptorSize + 1)) {
                break;
            }
            const std::size_t tableEnd =
                pos + kImageDescriptorSize + ColourTableSize(bytes.At(pos + 9));
            // The LZW minimum code size byte follows the local colour table.
            if (!bytes.Has(tableEnd, 1)) {
                break;
            }
            const auto end = bytes.SubBlocksEnd(tableEnd + 1);
            if (!end) {
                break;
            }
            if (!finishFrame(pos, *end, bytes.Word(pos + 1), bytes.Word(pos + 3),
                             bytes.Word(pos + 5), bytes.Word(pos + 7))) {
                break;
            }
            pos = *end;
            continue;
        }
        if (introducer != kExtension || !bytes.Has(pos, 2)) {
            break; // the trailer, an unknown block or a cut-off introducer
        }
        const unsigned label = bytes.At(pos + 1);
        if (label != kGraphicControl && label != kComment && label != kApplication &&
            label != kPlainText) {
            break;
        }
        // Success also proves that the first sub-block is whole, which the field reads below
        // depend on.
        const auto end = bytes.SubBlocksEnd(pos + 2);
        if (!end) {
            break;
        }
        // The first sub-block holds an extension's fixed fields.
        const std::size_t fixedLength = bytes.At(pos + 2);
        const std::size_t fields = pos + 3;
        if (label == kGraphicControl) {
            // The first of several graphic controls keeps the start, while later ones replace the
            // values. Comment and application blocks after it are copied along with the frame;
            // those before it are left out.
            if (!pending.start) {
                pending.start = pos;
            }
            if (fixedLength >= 4) {
                // Disposal sits in bits 2 to 4 of the packed byte: 0x09 gives 2.
                pending.disposal = static_cast<int>((bytes.At(fields) >> 2) & 0x07);
                pending.delay = bytes.Word(fields + 1);
            }
        } else if (label == kPlainText) {
            // A text block with short fields still makes a frame, with an all-zero rectangle.
            int grid[4] = {0, 0, 0, 0};
            if (fixedLength >= 8) {
                for (int i = 0; i < 4; ++i) {
                    grid[i] = bytes.Word(fields + 2 * static_cast<std::size_t>(i));
                }
            }
            if (!finishFrame(pos, *end, grid[0], grid[1], grid[2], grid[3])) {
                break;
            }
        }
        pos = *end;
    }
    return file;
}

// The floor makes the result jump: 4 gives 100 ms, 5 gives 50 ms.
int ShownDelayMs(int delayHundredths) {
    return delayHundredths >= 5 ? delayHundredths * 10 : 100;
}

} // namespace bidmoor
