#pragma once
// The picture alone on black, filling the screen: scaled to fit with smooth
// scaling, never enlarged past its own size unless the user zooms: + and -
// (a quarter more or less), Ctrl+wheel (the steps of ZoomRules.h, about the
// pointer), 1 (its own size, about the pointer) and 0 (fitted again). A
// picture larger than the screen is moved by a drag or by Ctrl+arrows, never
// past its edges. Each zoom shows its scale for a moment ("200%"), which a
// screen reader hears as the view's description. The keys a viewer's user
// expects step through the pictures; Escape or F11 leaves. The cursor hides
// after two seconds without movement. I shows the picture's name and what its
// file is (size, bytes, date) over it, until I again. F5 plays a slideshow: a
// step every few seconds, + and - a second longer or shorter while it plays,
// and any other key, a click or the wheel ends it where it is. The window it
// came from is not touched, so leaving finds it exactly as it was. A
// Shift+drag chooses a region of the picture, as over the window's picture;
// Shift+arrows step it, Escape, a click or another picture let it go, Ctrl+C
// copies.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QKeyEvent;

namespace platform {

class FullScreenView : public QWidget {
    Q_OBJECT
public:
    FullScreenView();

    // The picture and its name (what a screen reader says on each step). A
    // new picture is fitted again.
    void Show(const QImage& picture, const QString& name);
    // The zoom over the fitted size (1: fitted).
    double Zoom() const { return zoom_; }
    // The drawn size over the picture's own.
    double Scale() const;
    // How long the cursor stays without movement (2 s; tests make it short).
    void SetCursorSleep(int ms) { cursorSleep_.setInterval(ms); }
    // Where the picture is drawn, in the view's coordinates.
    QRect PictureRect() const;
    // The scale shown for a moment after a zoom ("200%"); empty once it has gone.
    QString Notice() const { return notice_; }
    // How long it shows (a second and a half; tests make it short).
    void SetNoticeTime(int ms) { noticeTime_.setInterval(ms); }

    // The text I shows over the picture: its name and then Describe's line
    // for the shown file; empty while it is not shown.
    QString Information() const { return information_ ? informationText_ : QString(); }
    std::function<QString()> Describe;
    // What Describe says has changed (more became known of the picture): I's text follows.
    void DescriptionChanged() {
        if (information_) Inform();
    }

    enum class Step { First, Back, Next, Last };
    std::function<void(Step)> OnStep;
    std::function<void()> OnLeave;
    // Ctrl+C, here as in the window.
    std::function<void()> OnCopy;

    // The region chosen, in the picture's pixels; empty when none.
    QRect Region() const { return region_; }
    void SetRegion(QRect region);
    std::function<void(QRect)> OnRegionChanged;

    // The slideshow: from now on a step every seconds, a notice saying so.
    void Play(int seconds);
    void StopPlaying();
    bool Playing() const { return play_.isActive(); }
    // The time between steps while it plays.
    std::chrono::milliseconds PlayInterval() const { return play_.intervalAsDuration(); }
    // What the step timer's end runs, without its wait.
    void PlayTickForTests() { PlayTick(); }
    // F5 while nothing plays.
    std::function<void()> OnPlay;
    // + (1) or - (-1) while it plays: the owner answers with Play.
    std::function<void(int)> OnPlayLonger;
    // The timer's step: false when there was none to take, which ends the show.
    std::function<bool()> OnPlayStep;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keys, the wheel, the mouse (which wakes the cursor and drags the
    // picture) and a double click (which leaves).
    bool event(QEvent* event) override;

private:
    bool Key(const QKeyEvent& key);
    void Wheel(int delta, Qt::KeyboardModifiers modifiers, QPointF at);
    // Zooms to zoom over the fitted size, keeping the picture's point at "at" where it is.
    void ZoomTo(double zoom, QPointF at);
    void MoveBy(QPointF by);
    double FittedScale() const;
    QPointF Pointer() const;
    void Leave();
    void WakeCursor();
    void Inform();
    void Say(const QString& description);
    void Notify(const QString& notice);
    void PlayTick();
    QPoint PixelAt(QPointF at) const;

    QImage picture_;
    QString name_;
    QImage scaled_;  // cached for the drawn size, while it is smaller than the picture
    double zoom_ = 1.0;  // 1: fit, never past the picture's own size
    std::optional<QPointF> start_;  // the picture's top-left as the user moved it; none: centred
    std::optional<QPointF> grabbed_;  // the picture's point under the pointer while it is dragged, in drawn pixels
    int wheelRest_ = 0;
    int zoomRest_ = 0;
    QTimer cursorSleep_;
    QString notice_;
    QTimer noticeTime_;
    QTimer play_;
    bool information_ = false;
    QString informationText_;
    QRect region_;
    std::optional<QPoint> regionFrom_;  // the pixel a Shift+drag began at, while it goes on
};

}  // namespace platform
