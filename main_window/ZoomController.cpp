// Beyond the window's design: a closer look at the shown picture. Ctrl+wheel,
// Ctrl++ and Ctrl+- over it step its scale about the pointer, Ctrl+0 gives
// it back to Scale, and a new picture is shown as Scale has it. While zoomed
// the scroll bars and a drag pan it as they pan a cropped picture.
#include <QCursor>
#include <QShortcut>

#include "ZoomController.h"

#include "CommandRules.h"
#include "PanRules.h"
#include "PreviewGeometry.h"
#include "TfMainControls.h"
#include "WindowSide.h"
#include "ZoomGeometry.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/WheelNotch.h"
#include "platform/widgets/ZoomRules.h"

namespace main_window {

namespace {
constexpr int kHandFlatSlot = 1;
}

ZoomController::ZoomController(WindowSide& window) : window_(window) {
    const auto shortcut = [this](const QKeySequence& keys, Command command) {
        auto* s = new QShortcut(keys, &window_.Window());
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, command] { window_.Run(command); });
    };
    // Ctrl+= too: the same key as Ctrl++ without Shift on most layouts.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), Command::ZoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), Command::ZoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), Command::ZoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), Command::ZoomOff);
}

QPoint ZoomController::Point() const {
    const platform::TPanel* Panel1 = window_.Controls().Panel1;
    // The pointer where it is over the view; a key pressed with the pointer
    // elsewhere zooms about the view's middle.
    const QPoint at = Panel1->mapFromGlobal(QCursor::pos());
    const QRect inner = Panel1->rect().adjusted(1, 1, -1, -1);
    return inner.contains(at) ? at : inner.center();
}

void ZoomController::Stepped(bool in) {
    const TfMainControls& c = window_.Controls();
    const int i = c.cFile->ItemIndex();
    if (i < 0 || c.iPic->Picture().isNull()) return;
    const int pw = c.iPic->Picture().width(), ph = c.iPic->Picture().height();
    const int vw = c.Panel1->width(), vh = c.Panel1->height();
    const bool scale = c.xScale->isChecked();
    const double fit = FittedScale(pw, ph, vw, vh);
    const std::optional<double> zoom = ZoomAfterStep(zoom_, in, fit, scale);
    if (zoom == zoom_) return;
    if (!zoom) {
        Leave();
        return;
    }
    const double from = zoom_.value_or(scale ? fit : 1.0);
    const QPoint at = Point();
    const ImageSize size = ZoomedSize(pw, ph, *zoom);
    const int h = ZoomedPosition(c.iPic->x(), at.x(), from, *zoom, ZoomedOverflow(size.width, vw));
    const int v = ZoomedPosition(c.iPic->y(), at.y(), from, *zoom, ZoomedOverflow(size.height, vh));
    zoom_ = zoom;
    c.iPic->SetStretch(true);
    window_.UpdatePreview();
    c.pHScroll->SetPosition(h);
    c.pVScroll->SetPosition(v);
}

void ZoomController::Leave() {
    if (!zoom_) return;
    const TfMainControls& c = window_.Controls();
    zoom_.reset();
    c.iPic->SetStretch(c.xScale->isChecked());
    // As for a picture just shown: the ranges its own size, at their start.
    c.pHScroll->SetMax(c.iPic->Picture().width());
    c.pVScroll->SetMax(c.iPic->Picture().height());
    c.pHScroll->SetPosition(0);
    c.pVScroll->SetPosition(0);
    window_.FormResize();
}

void ZoomController::Wheeled(int angle) {
    // A step a notch: away from the user is closer.
    rest_ += angle;
    for (; rest_ >= platform::kWheelNotch; rest_ -= platform::kWheelNotch) window_.Run(Command::ZoomIn);
    for (; rest_ <= -platform::kWheelNotch; rest_ += platform::kWheelNotch) window_.Run(Command::ZoomOut);
}

bool ZoomController::Pannable() const {
    const TfMainControls& c = window_.Controls();
    if (!zoom_) {
        const bool fits = PictureFits(c.iPic->Picture().width(), c.iPic->Picture().height(), c.Panel1->width(),
                                      c.Panel1->height());
        return CanPan(c.xScale->isChecked(), fits);
    }
    return ZoomedOverflow(c.iPic->width(), c.Panel1->width()) > 0 ||
           ZoomedOverflow(c.iPic->height(), c.Panel1->height()) > 0;
}

void ZoomController::UpdatePreview() {
    const TfMainControls& c = window_.Controls();
    platform::TImage* iPic = c.iPic;
    platform::TScrollBar *pHScroll = c.pHScroll, *pVScroll = c.pVScroll;
    const int pw = iPic->Picture().width(), ph = iPic->Picture().height();
    const int vw = c.Panel1->width(), vh = c.Panel1->height();
    const ImageSize size = ZoomedSize(pw, ph, *zoom_);
    iPic->resize(size.width, size.height);
    c.Label1->SetCaption(QStringLiteral("&Picture: (%1x%2)").arg(pw).arg(ph));
    c.Label2->SetCaption(QStringLiteral("Preview: ") + c.cFile->Item(c.cFile->ItemIndex()) +
                         QStringLiteral(" (zoomed to %1%)").arg(platform::ZoomPercent(*zoom_)));
    const int across = ZoomedOverflow(size.width, vw), down = ZoomedOverflow(size.height, vh);
    if (across == 0 && down == 0) {
        pHScroll->SetPosition(0);
        pVScroll->SetPosition(0);
        pHScroll->hide();
        pVScroll->hide();
        iPic->setCursor(platform::CursorSlot(0));
        return;
    }
    pHScroll->show();
    pVScroll->show();
    iPic->setCursor(platform::CursorSlot(kHandFlatSlot));
    // The bar holds its position inside the new range.
    pHScroll->SetMax(across);
    pVScroll->SetMax(down);
}

}  // namespace main_window
