/*
 * Loads a picture into either single_ or frames_, after which PrepareBuffer sizes the widget and
 * marks it ready. Loading only fills the buffer with a plain colour, so Draw must follow to show
 * the picture. For several frames, ShowCurrentFrame draws one and arms the timer, and NextFrame
 * disposes of it, advances and shows the next. Stop keeps the current frame so that Draw can
 * resume on it, while Unload drops everything.
 */
#include "app/gui/picture_view.h"

#include "pages/gif_frames.h"

#include <QApplication>
#include <QFile>
#include <QPainter>

#include <limits>

namespace bidmoor {

namespace {

// The length is passed on as an int, so data too long for one gives a null image, which callers
// treat as a failed decode.
QImage Decode(std::string_view data, const char* format = nullptr) {
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    return QImage::fromData(reinterpret_cast<const uchar*>(data.data()),
                            static_cast<int>(data.size()), format);
}

} // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent), background_(Qt::white) {
    // Frames have their own delays, so the timer fires once and ShowCurrentFrame starts it again
    // with the delay of the frame it drew.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PictureView::NextFrame);
}

PictureView::~PictureView() {
    Unload();
}

bool PictureView::Load(const QString& path) {
    Unload();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    return LoadMemory(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool PictureView::LoadMemory(std::string_view data) {
    Unload();
    if (IsGif(data)) {
        return LoadGif(data);
    }
    QImage image = Decode(data);
    if (image.isNull()) {
        return false;
    }
    single_ = std::move(image);
    PrepareBuffer(single_.size());
    return true;
}

bool PictureView::LoadGif(std::string_view data) {
    const GifFile gif = SplitGif(data);
    if (!gif.valid || gif.frames.empty() || gif.width <= 0 || gif.height <= 0) {
        return false;
    }
    const QSize screen(gif.width, gif.height);
    // A GIF of one frame is decoded whole into single_, so frames_ stays empty and Draw takes the
    // still picture path.
    if (gif.frames.size() == 1) {
        QImage image = Decode(data, "GIF");
        if (image.isNull()) {
            return false;
        }
        single_ = std::move(image);
        PrepareBuffer(screen);
        return true;
    }
    for (const GifFrame& frame : gif.frames) {
        QImage image = Decode(frame.gif, "GIF");
        if (image.isNull()) {
            continue; // a frame the decoder refuses is left out of the animation
        }
        // Indexes count the decoded frames: if the third of five is refused, FrameCount gives 4
        // and the file's fourth frame has index 2.
        frames_.push_back({std::move(image),
                           QRect(frame.left, frame.top, frame.width, frame.height), frame.delay,
                           frame.disposal});
    }
    if (frames_.empty()) {
        return false;
    }
    PrepareBuffer(screen);
    return true;
}

void PictureView::PrepareBuffer(QSize size) {
    size_ = size;
    resize(size);
    buffer_ = QImage(size, QImage::Format_RGB32);
    // Two colours are in play: the buffer starts in the menu's window colour, while background_,
    // used by disposal and the loop restart, takes the button colour.
    background_ = palette().color(QPalette::Button);
    buffer_.fill(QApplication::palette("QMenu").color(QPalette::Window));
    ready_ = true;
}

bool PictureView::Draw() {
    if (!ready_) {
        return false;
    }
    if (frames_.empty()) {
        QPainter painter(&buffer_);
        painter.drawImage(0, 0, single_);
        painter.end();
        update();
        return true;
    }
    if (animating_) {
        return true;
    }
    animating_ = true;
    // Undo what the frame left when the animation was stopped on it, then show it again.
    DisposeCurrentFrame();
    ShowCurrentFrame();
    return true;
}

void PictureView::ShowCurrentFrame() {
    const Frame& frame = frames_[static_cast<std::size_t>(current_)];
    // A frame may reach past the logical screen: with left 90 and width 20 on a screen 100 wide,
    // only columns 90 to 99 are saved and drawn.
    const QRect area = frame.rect.intersected(buffer_.rect());
    if (frame.disposal == 3) {
        saved_ = buffer_.copy(area);
    }
    QPainter painter(&buffer_);
    painter.setClipRect(area);
    // Qt's reader places a frame in a picture of the logical screen; any other size is taken as
    // the frame alone.
    painter.drawImage(frame.image.size() == size_ ? QPoint(0, 0) : frame.rect.topLeft(),
                      frame.image);
    painter.end();
    update();
    emit FrameShown(current_);
    // Checked after FrameShown is emitted, so a directly connected slot that calls Stop keeps the
    // timer from being armed again.
    if (animating_) {
        timer_.start(FrameDelayMs(current_));
    }
}

// Disposal 2 fills the frame's area with background_, 3 puts back what was there before the frame,
// and other values leave the frame in place. On the first Draw nothing is saved yet, so 3 has no
// effect.
void PictureView::DisposeCurrentFrame() {
    const Frame& frame = frames_[static_cast<std::size_t>(current_)];
    if (frame.disposal == 2) {
        QPainter painter(&buffer_);
        painter.fillRect(frame.rect.intersected(buffer_.rect()), background_);
    } else if (frame.disposal == 3 && saved_) {
        QPainter painter(&buffer_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(frame.rect.intersected(buffer_.rect()).topLeft(), *saved_);
        painter.end();
        // The saved area is used once; ShowCurrentFrame saves a new one if the next frame needs
        // it.
        saved_.reset();
    }
}

void PictureView::NextFrame() {
    if (!animating_) {
        return;
    }
    DisposeCurrentFrame();
    ++current_;
    // With three frames current_ runs 0, 1, 2 and then wraps to 0. The whole buffer is refilled so
    // that the last frame does not show under the first.
    if (current_ >= static_cast<int>(frames_.size())) {
        current_ = 0;
        buffer_.fill(background_);
    }
    ShowCurrentFrame();
}

void PictureView::Stop() {
    animating_ = false;
    timer_.stop();
}

void PictureView::Unload() {
    Stop();
    frames_.clear();
    single_ = QImage();
    buffer_ = QImage();
    saved_.reset();
    current_ = 0;
    size_ = QSize(0, 0);
    background_ = Qt::white;
    ready_ = false;
}

// Must follow the load, since PrepareBuffer sets background_ again. The fill also wipes the
// picture from the buffer until the next Draw or frame.
void PictureView::SetBkColor(const QColor& colour) {
    if (!ready_) {
        return;
    }
    background_ = colour;
    buffer_.fill(colour);
    update();
}

int PictureView::FrameCount() const {
    if (!ready_) {
        return 0;
    }
    return frames_.empty() ? 1 : static_cast<int>(frames_.size());
}

int PictureView::FrameDelayMs(int index) const {
    if (index < 0 || index >= static_cast<int>(frames_.size())) {
        return 0;
    }
    return ShownDelayMs(frames_[static_cast<std::size_t>(index)].delay);
}

void PictureView::paintEvent(QPaintEvent*) {
    if (!ready_) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
}

} // namespace bidmoor
