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

TFullScreenView::TFullScreenView() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Lumivale full screen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FCursorSleep.setSingleShot(true);
    FCursorSleep.setInterval(kCursorSleepMs);
    connect(&FCursorSleep, &QTimer::timeout, this, [this] {
        if (!FGrabbed) setCursor(Qt::BlankCursor);
    });
    FNoticeTime.setSingleShot(true);
    FNoticeTime.setInterval(kNoticeMs);
    connect(&FNoticeTime, &QTimer::timeout, this, [this] {
        FNotice.clear();
        update();
    });
    connect(&FPlay, &QTimer::timeout, this, [this] { PlayTick(); });
}

void TFullScreenView::Show(const QImage& picture, const QString& name) {
    if (picture.cacheKey() != FPicture.cacheKey()) SetRegion({});  // it was the last picture's
    FPicture = picture;
    FScaled = QImage();
    FZoom = 1.0;
    FStart.reset();
    FGrabbed.reset();
    FNotice.clear();
    FName = PathForDisplay(name);
    setAccessibleName(FName);  // heard on one line, as the list says it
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

double TFullScreenView::FittedScale() const {
    if (FPicture.isNull() || width() <= 0 || height() <= 0) return 1.0;
    // Fit the screen, but no larger than the picture itself.
    return std::min({1.0, double(width()) / FPicture.width(), double(height()) / FPicture.height()});
}

double TFullScreenView::Scale() const { return FittedScale() * FZoom; }

QRect TFullScreenView::PictureRect() const {
    if (FPicture.isNull() || width() <= 0 || height() <= 0) return {};
    const double scale = Scale();
    const QSize size(std::max(1, int(FPicture.width() * scale + 0.5)), std::max(1, int(FPicture.height() * scale + 0.5)));
    const QPointF asked = FStart.value_or(QPointF());
    const auto held = [](double start, int length, int view) {
        return int(std::floor(HeldStart(std::round(start), length, view)));
    };
    return QRect(QPoint(held(asked.x(), size.width(), width()), held(asked.y(), size.height(), height())), size);
}

void TFullScreenView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect at = PictureRect();
    if (at.isEmpty()) return;
    if (at.width() > FPicture.width() || at.height() > FPicture.height()) {
        FScaled = QImage();
        DrawEnlarged(p, FPicture, at, event->rect());
    } else {
        if (FScaled.size() != at.size()) FScaled = SmoothScaled(FPicture, at.size());
        p.drawImage(at.topLeft(), FScaled);
    }
    const int margin = fontMetrics().height() / 2;
    // Light on a dark band, legible over any picture.
    const auto band = [&](const QString& text, Qt::Alignment side) {
        QRect box = fontMetrics().boundingRect(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::TextDontClip, text);
        box.moveTop(2 * margin);
        if (side == Qt::AlignLeft) {
            box.moveLeft(2 * margin);
        } else {
            box.moveRight(width() - 1 - 2 * margin);
        }
        p.fillRect(box.adjusted(-margin, -margin, margin, margin), QColor(0, 0, 0, 180));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignLeft, text);
    };
    if (!FRegion.isEmpty()) {
        DrawRegionFrame(p, FrameOnControl(FRegion, at.size(), FPicture.size(), true).translated(at.topLeft()),
                        RegionSizeText(FRegion));
    }
    if (FInformation) band(FInformationText, Qt::AlignLeft);
    if (!FNotice.isEmpty()) band(FNotice, Qt::AlignRight);
}

void TFullScreenView::Say(const QString& description) {
    // The toolkit tells a screen reader that the description changed.
    setAccessibleDescription(description);
}

void TFullScreenView::SetRegion(QRect region) {
    region = region.intersected(FPicture.rect());
    if (region == FRegion) return;
    FRegion = region;
    Say(FRegion.isEmpty() ? QString() : QStringLiteral("Region ") + RegionSizeText(FRegion));
    update();
    if (OnRegionChanged) OnRegionChanged(FRegion);
}

QPoint TFullScreenView::PixelAt(QPointF at) const {
    const QRect drawn = PictureRect();
    return PicturePixel(QPoint(int(std::floor(at.x())), int(std::floor(at.y()))) - drawn.topLeft(), drawn.size(),
                        FPicture.size(), true);
}

void TFullScreenView::Inform() {
    const QString line = FInformation && Describe ? Describe() : QString();
    FInformationText = line.isEmpty() ? FName : FName + u'\n' + line;
    Say(FInformation ? line : QString());
    update();
}

QPointF TFullScreenView::Pointer() const {
    const QPointF at = mapFromGlobal(QCursor::pos());
    return rect().contains(at.toPoint()) ? at : QPointF(width() / 2.0, height() / 2.0);
}

void TFullScreenView::ZoomTo(double zoom, QPointF at) {
    const double fit = FittedScale();
    zoom = std::clamp(zoom, 1.0 / 64, kLargestZoom / fit);
    const QRect was = PictureRect();
    if (was.isEmpty()) return;
    const double from = Scale(), to = fit * zoom;
    FStart = QPointF(StartAfterZoom(was.left(), at.x(), from, to), StartAfterZoom(was.top(), at.y(), from, to));
    FZoom = zoom;
    FGrabbed.reset();
    Notify(QString::number(ZoomPercent(to)) + u'%');
}

void TFullScreenView::Notify(const QString& notice) {
    FNotice = notice;
    Say(FNotice);
    FNoticeTime.start();
    update();
}

void TFullScreenView::Play(int seconds) {
    FPlay.start(std::chrono::seconds(seconds));
    Notify(seconds == 1 ? QStringLiteral("Slideshow: a picture every second")
                        : QStringLiteral("Slideshow: a picture every %1 seconds").arg(seconds));
}

void TFullScreenView::StopPlaying() {
    if (!Playing()) return;
    FPlay.stop();
    Notify(QStringLiteral("Slideshow stopped"));
}

void TFullScreenView::PlayTick() {
    // The step may show a box (a picture that cannot be read): no second
    // step comes while it waits.
    FPlay.stop();
    const std::chrono::milliseconds interval = FPlay.intervalAsDuration();
    if (OnPlayStep && OnPlayStep()) {
        FPlay.start(interval);
    } else {
        Notify(QStringLiteral("Slideshow ended"));
    }
}

void TFullScreenView::MoveBy(QPointF by) {
    FStart = QPointF(PictureRect().topLeft()) + by;
    update();
}

bool TFullScreenView::event(QEvent* e) {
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
            if ((press->modifiers() & Qt::ShiftModifier) && !FPicture.isNull()) {
                // Shift+drag chooses; it never moves the picture.
                FRegionFrom = PixelAt(press->position());
                SetRegion(RegionBetween(*FRegionFrom, *FRegionFrom));
                return true;
            }
            SetRegion({});  // a click lets it go
            // The point of the picture under the pointer stays under it.
            FGrabbed = press->position() - QPointF(PictureRect().topLeft());
            return true;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(e);
            if (FRegionFrom && (move->buttons() & Qt::LeftButton)) {
                SetRegion(RegionBetween(*FRegionFrom, PixelAt(move->position())));
            } else if (FGrabbed && (move->buttons() & Qt::LeftButton)) {
                FStart = move->position() - *FGrabbed;
                update();
            }
            WakeCursor();
            break;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                FGrabbed.reset();
                FRegionFrom.reset();
                WakeCursor();
            }
            break;
        case QEvent::MouseButtonDblClick: Leave(); return true;
        default: break;
    }
    return QWidget::event(e);
}

bool TFullScreenView::Key(const QKeyEvent& e) {
    const auto step = [this](Step s) {
        if (OnStep) OnStep(s);
        return true;
    };
    const int key = e.key();
    if ((e.modifiers() & Qt::ControlModifier) && key == Qt::Key_C) {
        if (OnCopy) OnCopy();
        return true;
    }
    if ((e.modifiers() & Qt::ShiftModifier) && !FPicture.isNull()) {
        constexpr int kRegionStep = 10;
        const int dx = key == Qt::Key_Right ? kRegionStep : key == Qt::Key_Left ? -kRegionStep : 0;
        const int dy = key == Qt::Key_Down ? kRegionStep : key == Qt::Key_Up ? -kRegionStep : 0;
        if (dx != 0 || dy != 0) {
            SetRegion(RegionStepped(FRegion, dx, dy, FPicture.size()));
            return true;
        }
    }
    if (key == Qt::Key_Escape && !FRegion.isEmpty()) {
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
        case Qt::Key_Plus: case Qt::Key_Equal: ZoomTo(FZoom * kZoomStep, QPointF(width() / 2.0, height() / 2.0)); return true;
        case Qt::Key_Minus: ZoomTo(FZoom / kZoomStep, QPointF(width() / 2.0, height() / 2.0)); return true;
        case Qt::Key_1: ZoomTo(1.0 / FittedScale(), Pointer()); return true;
        case Qt::Key_0:
            FZoom = 1.0;
            FStart.reset();
            Notify(QString::number(ZoomPercent(Scale())) + u'%');
            return true;
        case Qt::Key_I:
            FInformation = !FInformation;
            Inform();
            return true;
        case Qt::Key_F5:
            if (OnPlay) OnPlay();
            return true;
        default: return false;
    }
}

void TFullScreenView::Wheel(int delta, Qt::KeyboardModifiers modifiers, QPointF at) {
    if (modifiers & Qt::ControlModifier) {
        // A notch a step, about the pointer: away from the user zooms in.
        FZoomRest += delta;
        const double fit = FittedScale();
        for (; FZoomRest >= kWheelNotch; FZoomRest -= kWheelNotch) ZoomTo(ZoomStep(Scale(), fit, true) / fit, at);
        for (; FZoomRest <= -kWheelNotch; FZoomRest += kWheelNotch) ZoomTo(ZoomStep(Scale(), fit, false) / fit, at);
        return;
    }
    // A notch a picture: down or away for the next, as the list runs.
    FWheelRest += delta;
    for (; FWheelRest <= -kWheelNotch; FWheelRest += kWheelNotch)
        if (OnStep) OnStep(Step::Next);
    for (; FWheelRest >= kWheelNotch; FWheelRest -= kWheelNotch)
        if (OnStep) OnStep(Step::Back);
}

void TFullScreenView::WakeCursor() {
    if (FGrabbed) {
        setCursor(Qt::ClosedHandCursor);
    } else {
        unsetCursor();
    }
    FCursorSleep.start();
}

void TFullScreenView::Leave() {
    FPlay.stop();
    FCursorSleep.stop();
    FGrabbed.reset();
    unsetCursor();
    hide();
    if (OnLeave) OnLeave();
}

}  // namespace platform
