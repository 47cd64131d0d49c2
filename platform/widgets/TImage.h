#pragma once
// The image control: shows one picture either stretched to its own size
// (smooth, area-averaging, cached for that size and the screen's pixel ratio)
// or at natural size from its top-left corner, cut off at its edges.
// It reports mouse presses, moves and releases in its own coordinates; while a
// button is held it keeps receiving them, even outside the window. A drag
// with Shift held chooses a region of the picture instead, in the picture's
// own pixels, framed with its size; a plain press clears it.
#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

class QMenu;

namespace platform {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);

    // scaled, when given, is the picture already scaled for the view's size.
    void SetPicture(QImage picture, QImage scaled = {});
    // A picture of size shown as its view scaled alone: its pixels are had
    // from load (its file read again) only when they are asked for, by
    // Picture or by a paint at another size or not scaled. A load that fails
    // leaves the view and an empty Picture.
    void SetPictureView(QSize size, QImage scaled, std::function<QImage()> load);
    // The whole picture, loaded first when it is shown as its view alone.
    const QImage& Picture() const;
    // Its size, known without its pixels.
    QSize PictureSize() const { return FSize; }
    // Whether its pixels are held (not only its view); for tests and benchmarks.
    bool PictureHeld() const { return !FPicture.isNull(); }
    void SetStretch(bool stretch);
    bool Stretch() const { return FStretch; }
    void SetPopupMenu(QMenu* menu) { FPopup = menu; }

    std::function<void(Qt::MouseButton, int x, int y)> OnMouseDown;
    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, int x, int y)> OnMouseUp;
    std::function<void(QPoint angleDelta, Qt::KeyboardModifiers)> OnMouseWheel;
    std::function<void()> OnDoubleClick;
    // The region chosen changed (empty: none).
    std::function<void(QRect)> OnRegionChanged;

    // The region chosen, in the picture's pixels; empty when none.
    QRect Region() const { return FRegion; }
    void SetRegion(QRect region);

    // The size in device pixels that the picture is drawn scaled to; empty
    // when it is drawn as it is (not stretched, or the view is its own size)
    // or larger than it is (a closer look: only the part shown is drawn,
    // straight from the picture).
    QSize ScaledSize() const;
    // The same for a picture of size in the view as it is laid out now.
    QSize ScaledSizeFor(QSize size) const;

    // How many times the stretched picture was scaled anew (cache misses).
    int ScaleCount() const { return FScaleCount; }
    // Scales the picture for the view now, as the next paint would: for a
    // moment the window waits on anyway.
    void ScaleForView();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const QImage& Scaled(QSize deviceSize);
    // Stretched larger than the picture one way or the other.
    bool Enlarged() const { return Enlarged(FSize); }
    bool Enlarged(QSize size) const;
    // The view's size in device pixels.
    QSize DeviceSize() const;
    QPoint PixelAt(QPointF at) const;
    void DrawRegion(QPainter& p);

    // Loaded on the first ask while FLoad is set (the picture shown as its view).
    mutable QImage FPicture;
    mutable std::function<QImage()> FLoad;
    QSize FSize;
    QImage FScaled;
    bool FStretch = true;
    QMenu* FPopup = nullptr;
    QRect FRegion;
    QPoint FRegionFrom{-1, -1};  // the pixel a Shift+drag began at; -1 when none is going on
    int FScaleCount = 0;
};

}  // namespace platform
