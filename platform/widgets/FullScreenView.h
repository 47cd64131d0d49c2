#pragma once
// The picture alone on black, filling the screen: scaled to fit with smooth
// scaling, never enlarged past its own size unless the user zooms in with +
// (and back with -). The keys a viewer's user expects step through the
// pictures; Escape or F11 leaves. The cursor hides after two seconds without
// movement. I shows the picture's name and what its file is (size, bytes,
// date) over it, until I again. The window it came from is not touched, so leaving finds it
// exactly as it was.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace platform {

class TFullScreenView : public QWidget {
    Q_OBJECT
public:
    TFullScreenView();

    // The picture and its name (what a screen reader says on each step).
    void Show(const QImage& picture, const QString& name);
    double Zoom() const { return FZoom; }
    // How long the cursor stays without movement (2 s; tests make it short).
    void SetCursorSleep(int ms) { FCursorSleep.setInterval(ms); }
    // Where the picture is drawn, in the view's coordinates.
    QRect PictureRect() const;

    // The text I shows over the picture: its name and then Describe's line
    // for the shown file; empty while it is not shown.
    QString Information() const { return FInformation ? FInformationText : QString(); }
    std::function<QString()> Describe;

    enum class Step { First, Back, Next, Last };
    std::function<void(Step)> OnStep;
    std::function<void()> OnLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keys, the wheel, moves (which wake the cursor) and a double click (which leaves).
    bool event(QEvent* event) override;

private:
    bool Key(int key);
    void Wheel(int delta);
    void Leave();
    void WakeCursor();
    void Inform();

    QImage FPicture;
    QString FName;
    bool FInformation = false;
    QString FInformationText;
    QImage FScaled;  // cached for the drawn size
    double FZoom = 1.0;  // 1: fit, never past the picture's own size
    int FWheelRest = 0;
    QTimer FCursorSleep;
};

}  // namespace platform
