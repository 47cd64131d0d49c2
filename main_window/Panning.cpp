// Moving a cropped picture: the scroll bars are the one source of its
// offset; dragging only sets their positions.
#include "PanRules.h"
#include "TfMain.h"
#include "ZoomController.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/WheelNotch.h"

namespace main_window {

using platform::kWheelNotch;

namespace {
constexpr int kHandMoveSlot = 2;
}

void TfMain::pHScrollChange() { iPic->move(-pHScroll->Position(), iPic->y()); }
void TfMain::pVScrollChange() { iPic->move(iPic->x(), -pVScroll->Position()); }

void TfMain::pHScrollScroll(platform::TScrollCode code, int& position) {
    position = PageStepped(code, pHScroll->Position(), position, kHorizontalPage);
}

void TfMain::pVScrollScroll(platform::TScrollCode code, int& position) {
    position = PageStepped(code, pVScroll->Position(), position, kVerticalPage);
}

void TfMain::iPicMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    FDragX = x;
    FDragY = y;
    if (!zoom_->Pannable()) return;
    platform::SetApplicationCursor(kHandMoveSlot);
}

void TfMain::iPicMouseMove(int x, int y) {
    if (!zoom_->Pannable()) return;
    if (FDragX < 0 || FDragY < 0) return;
    pHScroll->SetPosition(DragPosition(FDragX, iPic->x(), x));
    pVScroll->SetPosition(DragPosition(FDragY, iPic->y(), y));
}

void TfMain::iPicMouseWheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        // Ctrl zooms.
        zoom_->Wheeled(angleDelta.y());
        return;
    }
    if (xScale->isChecked() && !zoom_->Zoomed()) return;
    // Shift turns the wheel sideways, as in every other viewer.
    if (modifiers & Qt::ShiftModifier) angleDelta = QPoint(angleDelta.y(), angleDelta.x());
    // One notch is one page: a click on the bar's track, with its rules.
    wheelRest_ += angleDelta;
    for (; wheelRest_.y() <= -kWheelNotch; wheelRest_.ry() += kWheelNotch) pVScroll->Page(true);
    for (; wheelRest_.y() >= kWheelNotch; wheelRest_.ry() -= kWheelNotch) pVScroll->Page(false);
    for (; wheelRest_.x() <= -kWheelNotch; wheelRest_.rx() += kWheelNotch) pHScroll->Page(true);
    for (; wheelRest_.x() >= kWheelNotch; wheelRest_.rx() -= kWheelNotch) pHScroll->Page(false);
}

void TfMain::iPicMouseUp(Qt::MouseButton, int, int) {
    FDragX = -1;
    FDragY = -1;
    platform::SetApplicationCursor(0);
}

}  // namespace main_window
