/*
 * Shows one picture on black over the whole screen and turns keys, wheel, drags and a timer into
 * steps, zoom, panning and a chosen region. Show sets the picture; afterwards input changes zoom_,
 * start_ or region_, and painting works out the picture's place afresh through PictureRect. Steps,
 * copying and leaving go out through callbacks, which may be unset. Notices and the information
 * line share the accessible description, so the latest one said replaces the other.
 */
#include "FullScreenView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "../system/PathBytes.h"
#include "../picture/SmoothScale.h"
#include "PictureDraw.h"
#include "RegionRules.h"
#include "WheelNotch.h"
#include "ZoomRules.h"

namespace platform {
namespace {
constexpr double kZoomStep = 1.25;
constexpr int kCursorSleepMs = 2000;
constexpr int kNoticeMs = 1500;
// Ctrl+arrows move the picture by an eighth of the screen.
constexpr int kPanParts = 8;
}  // namespace

FullScreenView::FullScreenView() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Lumivale full screen"));
    // paintEvent fills the whole window itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves with no button down would not arrive and could not wake the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    cursorSleep_.setSingleShot(true);
    cursorSleep_.setInterval(kCursorSleepMs);
    connect(&cursorSleep_, &QTimer::timeout, this, [this] {
        // During a drag the closed hand stays, however long the pointer rests.
        if (!grabbed_) setCursor(Qt::BlankCursor);
    });
    noticeTime_.setSingleShot(true);
    noticeTime_.setInterval(kNoticeMs);
    connect(&noticeTime_, &QTimer::timeout, this, [this] {
        notice_.clear();
        update();
    });
    connect(&play_, &QTimer::timeout, this, [this] { PlayTick(); });
}

void FullScreenView::Show(const QImage& picture, const QString& name) {
    // Must come before picture_ changes, as it compares the two. Showing the same image again
    // keeps its region.
    if (picture.cacheKey() != picture_.cacheKey()) SetRegion({});  // it was the last picture's
    picture_ = picture;
    // paintEvent checks the cached copy by size alone, so the old picture would be drawn again for
    // a new one of equal size.
    scaled_ = QImage();
    zoom_ = 1.0;
    start_.reset();
    grabbed_.reset();
    notice_.clear();
    name_ = PathForDisplay(name);
    setAccessibleName(name_);  // heard on one line, as the list says it
    if (QAccessible::isActive()) {
        QAccessibleEvent said(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&said);
    }
    Inform();
    if (!isVisible()) {
        showFullScreen();
        activateWindow();
        raise();
        WakeCursor();
    }
    update();
}

// The scale at which zoom_ is 1. On a 1920 by 1080 window a 3840 by 2160 picture gives 0.5, and an
// 800 by 600 one gives 1. With nothing to measure it gives 1, so callers can divide by it.
double FullScreenView::FittedScale() const {
    if (picture_.isNull() || width() <= 0 || height() <= 0) return 1.0;
    // Fit the screen, but no larger than the picture itself.
    return std::min({1.0, double(width()) / picture_.width(), double(height()) / picture_.height()});
}

double FullScreenView::Scale() const { return FittedScale() * zoom_; }

// Where the picture lies in the window, possibly reaching past its edges. start_ is only the
// corner asked for; HeldStart decides the real one, each axis by itself. Sides are rounded and
// never fall below one pixel, so a very thin picture still has a rect.
QRect FullScreenView::PictureRect() const {
    if (picture_.isNull() || width() <= 0 || height() <= 0) return {};
    const double scale = Scale();
    const QSize size(std::max(1, int(picture_.width() * scale + 0.5)), std::max(1, int(picture_.height() * scale + 0.5)));
    const QPointF asked = start_.value_or(QPointF());
    const auto held = [](double start, int length, int view) {
        return int(std::floor(HeldStart(std::round(start), length, view)));
    };
    return QRect(QPoint(held(asked.x(), size.width(), width()), held(asked.y(), size.height(), height())), size);
}

void FullScreenView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect at = PictureRect();
    if (at.isEmpty()) return;
    // Larger than its own pixels, the picture is drawn from the source with only the exposed part
    // passed on, and the cached copy is let go. Otherwise one scaled copy serves repaints and pans
    // until the size changes.
    if (at.width() > picture_.width() || at.height() > picture_.height()) {
        scaled_ = QImage();
        DrawEnlarged(p, picture_, at, event->rect());
    } else {
        if (scaled_.size() != at.size()) scaled_ = SmoothScaled(picture_, at.size());
        p.drawImage(at.topLeft(), scaled_);
    }
    const int margin = fontMetrics().height() / 2;
    // Light on a dark band, legible over any picture.
    const auto band = [&](const QString& text, Qt::Alignment side) {
        QRect box = fontMetrics().boundingRect(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::TextDontClip, text);
        box.moveTop(2 * margin);
        if (side == Qt::AlignLeft) {
            box.moveLeft(2 * margin);
        } else {
            // A QRect's right is its last pixel, hence the extra 1. With a font 20 high the margin
            // is 10: the text keeps 20 from the window's edge and its band 10.
            box.moveRight(width() - 1 - 2 * margin);
        }
        p.fillRect(box.adjusted(-margin, -margin, margin, margin), QColor(0, 0, 0, 180));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignLeft, text);
    };
    if (!region_.isEmpty()) {
        DrawRegionFrame(p, FrameOnControl(region_, at.size(), picture_.size(), true).translated(at.topLeft()),
                        RegionSizeText(region_));
    }
    if (information_) band(informationText_, Qt::AlignLeft);
    if (!notice_.isEmpty()) band(notice_, Qt::AlignRight);
}

void FullScreenView::Say(const QString& description) {
    // The toolkit tells a screen reader that the description changed.
    setAccessibleDescription(description);
}

// The one way region_ changes. It is cut to the picture, and a region equal to the present one
// ends here, so a drag within one pixel neither repaints nor calls OnRegionChanged again. An empty
// region means none.
void FullScreenView::SetRegion(QRect region) {
    region = region.intersected(picture_.rect());
    if (region == region_) return;
    region_ = region;
    Say(region_.isEmpty() ? QString() : QStringLiteral("Region ") + RegionSizeText(region_));
    update();
    if (OnRegionChanged) OnRegionChanged(region_);
}

QPoint FullScreenView::PixelAt(QPointF at) const {
    const QRect drawn = PictureRect();
    // Floored, not cut toward zero: -0.5 must become -1, outside the window, and not 0.
    return PicturePixel(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))) - drawn.topLeft(), drawn.size(),
                        picture_.size(), true);
}

// Rebuilds the information text; to be called after name_ or information_ changes. Describe is
// asked only while the information is on, and an empty answer leaves the name alone.
void FullScreenView::Inform() {
    const QString line = information_ && Describe ? Describe() : QString();
    informationText_ = line.isEmpty() ? name_ : name_ + u'\n' + line;
    Say(information_ ? line : QString());
    update();
}

// The pointer in window coordinates, or the window's middle when it is elsewhere, so a zoom by key
// has a point to keep.
QPointF FullScreenView::Pointer() const {
    const QPointF at = mapFromGlobal(QCursor::pos());
    return rect().contains(at.toPoint()) ? at : QPointF(width() / 2.0, height() / 2.0);
}

// zoom is relative to the fitted scale, and at is the window point that should stay over the same
// spot of the picture. With a fit of 0.5, a zoom of 1.25 means a scale of 0.625. The upper limit
// is divided by the fit so that the real scale stops at kLargestZoom.
void FullScreenView::ZoomTo(double zoom, QPointF at) {
    const double fit = FittedScale();
    zoom = std::clamp(zoom, 1.0 / 64, kLargestZoom / fit);
    const QRect was = PictureRect();
    if (was.isEmpty()) return;
    // The old rect and scale must both be taken before zoom_ is set, as they are worked out from
    // it.
    const double from = Scale(), to = fit * zoom;
    start_ = QPointF(StartAfterZoom(was.left(), at.x(), from, to), StartAfterZoom(was.top(), at.y(), from, to));
    zoom_ = zoom;
    // The grab offset was measured at the old scale, so a zoom in mid-drag ends the drag.
    grabbed_.reset();
    Notify(QString::number(ZoomPercent(to)) + u'%');
}

void FullScreenView::Notify(const QString& notice) {
    notice_ = notice;
    Say(notice_);
    // Starting a running timer begins its time anew, so a later notice gets its full stay.
    noticeTime_.start();
    update();
}

void FullScreenView::Play(int seconds) {
    play_.start(std::chrono::seconds(seconds));
    Notify(seconds == 1 ? QStringLiteral("Slideshow: a picture every second")
                        : QStringLiteral("Slideshow: a picture every %1 seconds").arg(seconds));
}

void FullScreenView::StopPlaying() {
    if (!Playing()) return;
    play_.stop();
    Notify(QStringLiteral("Slideshow stopped"));
}

void FullScreenView::PlayTick() {
    // The step may show a box (a picture that cannot be read): no second
    // step comes while it waits.
    play_.stop();
    // A stopped timer keeps its interval, so the pace can still be read here. Counting begins
    // again only after the step, so a slow step does not shorten the next picture's time.
    const std::chrono::milliseconds interval = play_.intervalAsDuration();
    if (OnPlayStep && OnPlayStep()) {
        play_.start(interval);
    } else {
        Notify(QStringLiteral("Slideshow ended"));
    }
}

void FullScreenView::MoveBy(QPointF by) {
    // Counts from the corner as drawn, not from start_, so presses against an edge do not add up
    // and have to be undone on the way back.
    start_ = QPointF(PictureRect().topLeft()) + by;
    update();
}

bool FullScreenView::event(QEvent* e) {
    if (Playing()) {
        // The user taking a hand ends the show, and the hand does nothing
        // more: the picture reached stays, as it is. Escape and F11 still
        // leave; + and - set the pace.
        switch (e->type()) {
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(e);
                switch (key->key()) {
                    case Qt::Key_Plus: case Qt::Key_Equal: if (OnPlayLonger) OnPlayLonger(1); return true;
                    case Qt::Key_Minus: if (OnPlayLonger) OnPlayLonger(-1); return true;
                    // A modifier pressed alone does not end the show, since it may be the start of
                    // a plus sign.
                    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
                    case Qt::Key_AltGr: case Qt::Key_Super_L: case Qt::Key_Super_R: return true;
                    case Qt::Key_Escape: case Qt::Key_F11: StopPlaying(); Leave(); return true;
                    default: StopPlaying(); return true;
                }
            }
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
                StopPlaying();
                WakeCursor();
                return true;
            default: break;
        }
    }
    switch (e->type()) {
        case QEvent::KeyPress:
            if (Key(*static_cast<QKeyEvent*>(e))) return true;
            break;
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(e);
            Wheel(wheel->angleDelta().y(), wheel->modifiers(), wheel->position());
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(e);
            if (press->button() != Qt::LeftButton) break;
            WakeCursor();
            if ((press->modifiers() & Qt::ShiftModifier) && !picture_.isNull()) {
                // Shift+drag chooses; it never moves the picture.
                regionFrom_ = PixelAt(press->position());
                SetRegion(RegionBetween(*regionFrom_, *regionFrom_));
                return true;
            }
            SetRegion({});  // a click lets it go
            // The point of the picture under the pointer stays under it.
            grabbed_ = press->position() - QPointF(PictureRect().topLeft());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(e);
            // A region drag is tried first. Either kind also needs the button still down, so a
            // release that never arrived does not leave the picture following the pointer.
            if (regionFrom_ && (move->buttons() & Qt::LeftButton)) {
                SetRegion(RegionBetween(*regionFrom_, PixelAt(move->position())));
            } else if (grabbed_ && (move->buttons() & Qt::LeftButton)) {
                start_ = move->position() - *grabbed_;
                update();
            }
            WakeCursor();
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                grabbed_.reset();
                regionFrom_.reset();
                WakeCursor();
            }
            break;
        case QEvent::MouseButtonDblClick: Leave(); return true;
        default: break;
    }
    return QWidget::event(e);
}

// Returns true when the key was used; false lets QWidget have it. The order matters: Shift+arrows
// are taken before Ctrl+arrows, so with both held the region wins. Other keys fall through with
// their modifiers, so a plus typed with Shift still zooms.
bool FullScreenView::Key(const QKeyEvent& e) {
    const auto step = [this](Step s) {
        if (OnStep) OnStep(s);
        return true;
    };
    const int key = e.key();
    if ((e.modifiers() & Qt::ControlModifier) && key == Qt::Key_C) {
        if (OnCopy) OnCopy();
        return true;
    }
    if ((e.modifiers() & Qt::ShiftModifier) && !picture_.isNull()) {
        constexpr int kRegionStep = 10;
        const int dx = key == Qt::Key_Right ? kRegionStep : key == Qt::Key_Left ? -kRegionStep : 0;
        const int dy = key == Qt::Key_Down ? kRegionStep : key == Qt::Key_Up ? -kRegionStep : 0;
        if (dx != 0 || dy != 0) {
            SetRegion(RegionStepped(region_, dx, dy, picture_.size()));
            return true;
        }
    }
    if (key == Qt::Key_Escape && !region_.isEmpty()) {
        SetRegion({});  // the first Escape lets the region go, the next leaves
        return true;
    }
    if (e.modifiers() & Qt::ControlModifier) {
        // Ctrl+arrows move the picture: Ctrl+Right shows more of its right side.
        const double x = double(width()) / kPanParts, y = double(height()) / kPanParts;
        switch (key) {
            case Qt::Key_Left: MoveBy({x, 0}); return true;
            case Qt::Key_Right: MoveBy({-x, 0}); return true;
            case Qt::Key_Up: MoveBy({0, y}); return true;
            case Qt::Key_Down: MoveBy({0, -y}); return true;
            default: break;
        }
    }
    switch (key) {
        case Qt::Key_Escape: case Qt::Key_F11: Leave(); return true;
        case Qt::Key_Right: case Qt::Key_Space: case Qt::Key_PageDown: return step(Step::Next);
        case Qt::Key_Left: case Qt::Key_Backspace: case Qt::Key_PageUp: return step(Step::Back);
        case Qt::Key_Home: return step(Step::First);
        case Qt::Key_End: return step(Step::Last);
        case Qt::Key_Plus: case Qt::Key_Equal: ZoomTo(zoom_ * kZoomStep, QPointF(width() / 2.0, height() / 2.0)); return true;
        case Qt::Key_Minus: ZoomTo(zoom_ / kZoomStep, QPointF(width() / 2.0, height() / 2.0)); return true;
        // Dividing by the fit cancels it: with a fit of 0.5 the zoom is 2 and the scale 1, one
        // window pixel to each picture pixel.
        case Qt::Key_1: ZoomTo(1.0 / FittedScale(), Pointer()); return true;
        case Qt::Key_0:
            zoom_ = 1.0;
            start_.reset();
            Notify(QString::number(ZoomPercent(Scale())) + u'%');
            return true;
        case Qt::Key_I:
            information_ = !information_;
            Inform();
            return true;
        case Qt::Key_F5:
            if (OnPlay) OnPlay();
            return true;
        default: return false;
    }
}

// Fine wheels send parts of a notch, which are summed until a whole one is there: two halves make
// one step, and what is left over waits for the next event. Zooming and stepping keep separate
// sums, so a part turned with Ctrl does not count toward a picture step.
void FullScreenView::Wheel(int delta, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (modifiers & Qt::ControlModifier) {
        // A notch a step, about the pointer: away from the user zooms in.
        zoomRest_ += delta;
        const double fit = FittedScale();
        // ZoomStep works on the real scale and ZoomTo on the relative one, hence the division.
        // Scale() is read again each round because ZoomTo has just changed it.
        for (; zoomRest_ >= kWheelNotch; zoomRest_ -= kWheelNotch) ZoomTo(ZoomStep(Scale(), fit, true) / fit, at);
        for (; zoomRest_ <= -kWheelNotch; zoomRest_ += kWheelNotch) ZoomTo(ZoomStep(Scale(), fit, false) / fit, at);
        return;
    }
    // A notch a picture: down or away for the next, as the list runs.
    wheelRest_ += delta;
    for (; wheelRest_ <= -kWheelNotch; wheelRest_ += kWheelNotch)
        if (OnStep) OnStep(Step::Next);
    for (; wheelRest_ >= kWheelNotch; wheelRest_ -= kWheelNotch)
        if (OnStep) OnStep(Step::Back);
}

// Shows the cursor that suits the moment and restarts its sleep, so it vanishes only after two
// seconds without a call here.
void FullScreenView::WakeCursor() {
    if (grabbed_) {
        setCursor(Qt::ClosedHandCursor);
    } else {
        unsetCursor();
    }
    cursorSleep_.start();
}

// The sleep timer stops before the cursor is restored, or it could blank it again later. The
// window is hidden before OnLeave runs; picture and region stay until the next Show.
void FullScreenView::Leave() {
    play_.stop();
    cursorSleep_.stop();
    grabbed_.reset();
    unsetCursor();
    hide();
    if (OnLeave) OnLeave();
}

}  // namespace platform
