#pragma once
// Shows one picture: a GIF, animated when it has several frames, or any other format QImage reads.
// The control keeps an off-screen buffer of the picture and paints only from it; the animation
// draws the frames into the buffer from a timer on the GUI thread.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string_view>
#include <vector>

namespace bidmoor {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // Reads the whole file and loads it from memory. False when it cannot be read or decoded; the
    // control is then empty.
    bool Load(const QString& path);
    bool LoadMemory(std::string_view data);

    // Starts the animation of an animated GIF, or draws the single picture into the buffer. False
    // when nothing is loaded.
    bool Draw();
    void Stop();
    // Stops and returns to the state of a new control.
    void Unload();

    // When a picture is loaded: the colour the disposal and the restart of the loop fill with;
    // the whole buffer is filled with it at once.
    void SetBkColor(const QColor& colour);
    QColor BkColor() const { return background_; }

    // The picture's size in pixels (a GIF's logical screen); 0 x 0 when empty.
    QSize Size() const { return size_; }

    bool IsReady() const { return ready_; }
    bool IsAnimating() const { return animating_; }
    // 1 for a single picture, the decoded frames of an animated GIF, 0 when empty.
    int FrameCount() const;
    int CurrentFrame() const { return current_; }
    // How long frame `index` stays up; 0 for an index that is not a frame.
    int FrameDelayMs(int index) const;
    // The picture as shown.
    QImage Buffer() const { return buffer_; }

    QSize sizeHint() const override { return size_; }

signals:
    // A frame of the animation has just been drawn into the buffer.
    void FrameShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Frame {
        QImage image;
        QRect rect; // in the logical screen
        int delay = 0;
        int disposal = 0;
    };

    bool LoadGif(std::string_view data);
    void PrepareBuffer(QSize size);
    void ShowCurrentFrame();
    void DisposeCurrentFrame();
    void NextFrame();

    QSize size_{0, 0};
    QColor background_;
    QImage buffer_;
    std::optional<QImage> saved_; // the area under the current frame, for disposal method 3
    QImage single_;
    std::vector<Frame> frames_;
    int current_ = 0;
    bool ready_ = false;
    bool animating_ = false;
    QTimer timer_;
};

} // namespace bidmoor
