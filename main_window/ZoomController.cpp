// Beyond the window's design: a closer look at the shown picture. Ctrl+wheel,
// Ctrl++ and Ctrl+- over it step its scale about the pointer, Ctrl+0 gives
// it back to Scale, and a new picture is shown as Scale has it. While zoomed
// the scroll bars and a drag pan it as they pan a cropped picture.
#include <QCursor>
#include <QShortcut>

#include "PanRules.h"
#include "TfMain.h"
#include "ZoomGeometry.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ZoomRules.h"

namespace main_window {

namespace {
constexpr int kHandFlatSlot = 1;
}

void TfMain::WireZoom() {
    const auto shortcut = [this](const QKeySequence& keys, Command command) {
        auto* s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this, command] { Run(command); });
    };
    // Ctrl+= too: the same key as Ctrl++ without Shift on most layouts.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), Command::ZoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), Command::ZoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), Command::ZoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), Command::ZoomOff);
}

QPoint TfMain::ZoomPoint() const {
    // The pointer where it is over the view; a key pressed with the pointer
    // elsewhere zooms about the view's middle.
    const QPoint at = Panel1->mapFromGlobal(QCursor::pos());
    const QRect inner = Panel1->rect().adjusted(1, 1, -1, -1);
    return inner.contains(at) ? at : inner.center();
}

void TfMain::ZoomStepped(bool in) {
    const int i = cFile->ItemIndex();
    if (i < 0 || iPic->Picture().isNull()) return;
    const int pw = PictureWidth(), ph = PictureHeight();
    const int vw = Panel1->width(), vh = Panel1->height();
    const bool scale = xScale->isChecked();
    const double fit = FittedScale(pw, ph, vw, vh);
    const std::optional<double> zoom = ZoomAfterStep(FZoom, in, fit, scale);
    if (zoom == FZoom) return;
    if (!zoom) {
        LeaveZoom();
        return;
    }
    const double from = FZoom.value_or(scale ? fit : 1.0);
    const QPoint at = ZoomPoint();
    const ImageSize size = ZoomedSize(pw, ph, *zoom);
    const int h = ZoomedPosition(iPic->x(), at.x(), from, *zoom, ZoomedOverflow(size.width, vw));
    const int v = ZoomedPosition(iPic->y(), at.y(), from, *zoom, ZoomedOverflow(size.height, vh));
    FZoom = zoom;
    iPic->SetStretch(true);
    UpdatePreview();
    pHScroll->SetPosition(h);
    pVScroll->SetPosition(v);
}

void TfMain::LeaveZoom() {
    if (!FZoom) return;
    FZoom.reset();
    iPic->SetStretch(xScale->isChecked());
    // As for a picture just shown: the ranges its own size, at their start.
    pHScroll->SetMax(PictureWidth());
    pVScroll->SetMax(PictureHeight());
    pHScroll->SetPosition(0);
    pVScroll->SetPosition(0);
    FormResize();
}

bool TfMain::Pannable() const {
    if (!FZoom) return CanPan(xScale->isChecked(), Fits());
    return ZoomedOverflow(iPic->width(), Panel1->width()) > 0 || ZoomedOverflow(iPic->height(), Panel1->height()) > 0;
}

void TfMain::UpdateZoomedPreview() {
    const int pw = PictureWidth(), ph = PictureHeight();
    const int vw = Panel1->width(), vh = Panel1->height();
    const ImageSize size = ZoomedSize(pw, ph, *FZoom);
    iPic->resize(size.width, size.height);
    Label1->SetCaption(QStringLiteral("&Picture: (%1x%2)").arg(pw).arg(ph));
    Label2->SetCaption(QStringLiteral("Preview: ") + cFile->Item(cFile->ItemIndex()) +
                       QStringLiteral(" (zoomed to %1%)").arg(platform::ZoomPercent(*FZoom)));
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
