/*
 * Draws one picture in a widget, either from its full pixels or from a ready-scaled view whose
 * pixels are loaded at the first need. A paint takes one of three ways: the picture as it is,
 * enlarged straight from its pixels, or through a cached copy scaled to the view's device pixels.
 * A left press with Shift turns the moves after it into region changes, and other input goes to
 * the callbacks. FSize is the common ground: it clips the region and decides how to draw, without
 * the pixels being held.
 */
#include "TImage.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <utility>

#include "../picture/SmoothScale.h"
#include "Accessibility.h"
#include "PictureDraw.h"
#include "RegionRules.h"

namespace platform {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    InstallAccessibility();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

void TImage::SetPicture(QImage picture, QImage scaled) {
    // Another picture: the region was of the last one.
    if (FLoad || picture.cacheKey() != FPicture.cacheKey()) SetRegion({});
    // Dropped only after the test above has read it; a loader left set would put the earlier
    // picture back at the next Picture call.
    FLoad = {};
    FSize = picture.size();
    FPicture = std::move(picture);
    FScaled = std::move(scaled);
    update();
}

void TImage::SetPictureView(QSize size, QImage scaled, std::function<QImage()> load) {
    // Runs while the old picture is still in place, so an OnRegionChanged handler that asks for
    // the picture gets the old one.
    SetRegion({});
    FPicture = QImage();
    FSize = size;
    FScaled = std::move(scaled);
    FLoad = std::move(load);
    update();
}

const QImage& TImage::Picture() const {
    if (FLoad) {
        // FLoad is emptied before the call, so a load runs once whether it succeeds, throws or
        // gives another size; after a failure later calls return the null picture without reading
        // again.
        const std::function<QImage()> load = std::exchange(FLoad, {});
        try {
            QImage picture = load();
            // Another size by now is another picture: not this one's pixels.
            if (picture.size() == FSize) FPicture = std::move(picture);
        } catch (...) {
            // Gone or broken since it was shown: the view stays, with no pixels behind it.
        }
    }
    return FPicture;
}

void TImage::SetStretch(bool stretch) {
    if (stretch == FStretch) return;
    FStretch = stretch;
    update();
}

const QImage& TImage::Scaled(QSize deviceSize) {
    // Size is the whole cache key, so both setters must replace FScaled with the picture. A
    // ready-scaled image of the right size is returned here without Picture being called, which
    // keeps a view from loading its pixels.
    if (FScaled.size() != deviceSize) {
        // Smooth scaling averages areas when shrinking, which keeps the fine
        // text and edges of a screenshot legible.
        FScaled = SmoothScaled(Picture(), deviceSize);
        ++FScaleCount;
    }
    return FScaled;
}

void TImage::SetRegion(QRect region) {
    region = region.intersected(QRect(QPoint(0, 0), FSize));
    // Stops a drag that stays within one pixel from repainting and calling OnRegionChanged at
    // every move.
    if (region == FRegion) return;
    FRegion = region;
    // A screen reader hears the region's size where it hears the picture's.
    setAccessibleDescription(FRegion.isEmpty() ? QString()
                                               : QStringLiteral("Region ") + RegionSizeText(FRegion));
    update();
    if (OnRegionChanged) OnRegionChanged(FRegion);
}

void TImage::paintEvent(QPaintEvent* event) {
    if (FSize.isEmpty()) return;
    QPainter p(this);
    if (!FStretch) {
        p.drawImage(QPoint(0, 0), Picture());
    } else if (Enlarged()) {
        DrawEnlarged(p, Picture(), rect(), event->rect());
    } else if (const QSize to = ScaledSize(); to.isEmpty()) {
        if (!DeviceSize().isEmpty()) p.drawImage(rect(), Picture());  // its own size: as it is
    } else {
        QImage scaled = Scaled(to);
        // Set on a copy, so the cached image keeps its own ratio. At ratio 2 an 800x600 view has a
        // 1600x1200 image, which this makes cover 800x600 again.
        scaled.setDevicePixelRatio(devicePixelRatioF());
        p.drawImage(QPoint(0, 0), scaled);
    }
    DrawRegion(p);
}

void TImage::DrawRegion(QPainter& p) {
    if (FRegion.isEmpty()) return;
    DrawRegionFrame(p, FrameOnControl(FRegion, size(), FSize, FStretch), RegionSizeText(FRegion));
}

QSize TImage::DeviceSize() const {
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

// One side is enough: a 1000x800 picture in a 500x900 view counts as enlarged, since 900 > 800.
// The view is measured in logical pixels here, not device pixels.
bool TImage::Enlarged(QSize size) const { return width() > size.width() || height() > size.height(); }

QSize TImage::ScaledSize() const { return ScaledSizeFor(FSize); }

QSize TImage::ScaledSizeFor(QSize size) const {
    if (Enlarged(size)) return {};
    const QSize device = DeviceSize();
    return FStretch && !device.isEmpty() && device != size ? device : QSize();
}

// Fills the same cache that paintEvent reads, so a paint at an unchanged size finds the copy
// ready.
void TImage::ScaleForView() {
    const QSize to = ScaledSize();
    if (!FSize.isEmpty() && !to.isEmpty()) Scaled(to);
}

namespace {
// Whole pixels, rounded down, so that points left of or above the image stay negative.
int Px(qreal v) { return int(std::floor(v)); }
}  // namespace

QPoint TImage::PixelAt(QPointF at) const {
    return PicturePixel(QPoint(Px(at.x()), Px(at.y())), size(), FSize, FStretch);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) && !FSize.isEmpty()) {
        // Shift+drag chooses; it never pans.
        FRegionFrom = PixelAt(event->position());
        SetRegion(RegionBetween(FRegionFrom, FRegionFrom));
        return;
    }
    // Comes before OnMouseDown, so its handler already finds the region empty.
    if (event->button() == Qt::LeftButton) SetRegion({});  // a click clears it
    if (OnMouseDown) OnMouseDown(event->button(), Px(event->position().x()), Px(event->position().y()));
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking sends moves with no button held too, so the start pixel, not the button,
    // tells whether a drag is on.
    if (FRegionFrom.x() >= 0) {
        SetRegion(RegionBetween(FRegionFrom, PixelAt(event->position())));
        return;
    }
    if (OnMouseMove) OnMouseMove(Px(event->position().x()), Px(event->position().y()));
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const bool inside = rect().contains(event->position().toPoint());
    // Only the left button ends the drag, and the region stays as chosen; another button released
    // meanwhile still reaches OnMouseUp.
    if (FRegionFrom.x() >= 0 && event->button() == Qt::LeftButton) {
        FRegionFrom = {-1, -1};
        return;
    }
    if (OnMouseUp) OnMouseUp(event->button(), Px(event->position().x()), Px(event->position().y()));
    if (event->button() == Qt::RightButton && inside && FPopup != nullptr) FPopup->popup(global);
}

void TImage::wheelEvent(QWheelEvent* e) {
    if (OnMouseWheel) OnMouseWheel(e->angleDelta(), e->modifiers());
    e->accept();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDoubleClick) {
        OnDoubleClick();
        return;
    }
    // Qt's default passes a double click on as a press, so without a handler the second click
    // still reaches mousePressEvent.
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace platform
