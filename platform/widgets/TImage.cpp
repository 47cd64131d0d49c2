/*
 * Draws one picture in one of three ways, chosen afresh at each paint: unscaled from the top-left
 * corner, enlarged straight from the source, or scaled to the view through a cached copy. Painting
 * and ScaleForView both go through ScaledSize and Scaled, so a copy made ahead is the one the next
 * paint finds. Mouse and wheel input goes to whichever callbacks are set.
 */
#include "TImage.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "../picture/SmoothScale.h"
#include "Accessibility.h"
#include "PictureDraw.h"

namespace platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    InstallAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

// Replaces the cached copy even when none is given. Scaled compares sizes only, so a copy of the
// old picture would otherwise be shown for the new one.
void TImage::SetPicture(QImage picture, QImage scaled) {
    FPicture = std::move(picture);
    FScaled = std::move(scaled);
    update();
}

void TImage::SetStretch(bool stretch) {
    if (stretch == FStretch) return;
    FStretch = stretch;
    update();
}

const QImage& TImage::Scaled(QSize deviceSize) {
    if (FScaled.size() != deviceSize) {
        // Smooth scaling averages areas when shrinking, which keeps the fine
        // text and edges of a screenshot legible.
        FScaled = SmoothScaled(FPicture, deviceSize);
        ++FScaleCount;
    }
    return FScaled;
}

void TImage::paintEvent(QPaintEvent* event) {
    if (FPicture.isNull()) return;
    QPainter p(this);
    if (!FStretch) {
        p.drawImage(QPoint(0, 0), FPicture);
        return;
    }
    if (Enlarged()) {
        DrawEnlarged(p, FPicture, rect(), event->rect());
        return;
    }
    const QSize to = ScaledSize();
    if (to.isEmpty()) {
        // Enlarged is ruled out by now, so a view that isn't empty matches the picture in device
        // pixels: at a ratio of 2, a picture 800 wide fills a view 400 wide.
        if (!DeviceSize().isEmpty()) p.drawImage(rect(), FPicture);  // its own size: as it is
        return;
    }
    QImage scaled = Scaled(to);
    // Set on a local copy, so that the cached image keeps its own ratio.
    scaled.setDevicePixelRatio(devicePixelRatioF());
    p.drawImage(QPoint(0, 0), scaled);
}

QSize TImage::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 1.25, a view 401 wide measures 501.25 and counts as 501.
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

bool TImage::Enlarged() const { return width() > FPicture.width() || height() > FPicture.height(); }

QSize TImage::ScaledSize() const {
    if (Enlarged()) return {};
    const QSize device = DeviceSize();
    return FStretch && !device.isEmpty() && device != FPicture.size() ? device : QSize();
}

void TImage::ScaleForView() {
    const QSize to = ScaledSize();
    if (!FPicture.isNull() && !to.isEmpty()) Scaled(to);
}

namespace {
// Whole pixels, rounded down, so that points left of or above the image stay negative.
int Px(qreal v) { return int(std::floor(v)); }
}  // namespace

void TImage::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->button(), Px(event->position().x()), Px(event->position().y()));
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(Px(event->position().x()), Px(event->position().y()));
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    // Taken before OnMouseUp runs, as the handler may resize this widget.
    const bool inside = rect().contains(event->position().toPoint());
    if (OnMouseUp) OnMouseUp(event->button(), Px(event->position().x()), Px(event->position().y()));
    if (event->button() == Qt::RightButton && inside && FPopup != nullptr) FPopup->popup(global);
}

void TImage::wheelEvent(QWheelEvent* e) {
    if (OnMouseWheel) OnMouseWheel(e->angleDelta(), e->modifiers());
    // Accepted even with no handler set, which keeps the wheel from the parent widget.
    e->accept();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDoubleClick) {
        OnDoubleClick();
        return;
    }
    // QWidget treats this as a press, so the second click of another button still reaches
    // OnMouseDown.
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace platform
