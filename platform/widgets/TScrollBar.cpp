/*
 * Turns Qt's slider actions into scroll codes and lets OnScroll alter the proposed position before
 * it becomes the value. Keys go through triggerAction, whose signal the constructor connects to
 * Action; a value that differs then raises OnChange. Releasing the thumb has its own path, with
 * the Position code.
 */
#include "TScrollBar.h"

#include <QKeyEvent>

namespace platform {

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(0);  // no page size: the thumb keeps the style's standard length
    setTracking(true);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Action(action); });
    connect(this, &QAbstractSlider::valueChanged, this, [this](int) {
        if (OnChange) OnChange();
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        // A local copy, as the handler takes it by reference and may change it. If it comes back
        // unchanged, setValue does nothing and OnChange stays quiet.
        int at = value();
        if (OnScroll) OnScroll(TScrollCode::Position, at);
        setValue(std::clamp(at, 0, maximum()));
    });
}

bool TScrollBar::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
            case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
                // Accepting the override makes Qt deliver the key to this widget as a plain key
                // press instead of matching it to a shortcut.
                e->accept();
                return true;
            default: break;
        }
    }
    return QScrollBar::event(e);
}

void TScrollBar::keyPressEvent(QKeyEvent* e) {
    const bool horizontal = orientation() == Qt::Horizontal;
    SliderAction action = SliderNoAction;
    switch (e->key()) {
        case Qt::Key_Left: if (horizontal) action = SliderSingleStepSub; break;
        case Qt::Key_Right: if (horizontal) action = SliderSingleStepAdd; break;
        case Qt::Key_Up: if (!horizontal) action = SliderSingleStepSub; break;
        case Qt::Key_Down: if (!horizontal) action = SliderSingleStepAdd; break;
        case Qt::Key_PageUp: action = SliderPageStepSub; break;
        case Qt::Key_PageDown: action = SliderPageStepAdd; break;
        case Qt::Key_Home: action = SliderToMinimum; break;
        case Qt::Key_End: action = SliderToMaximum; break;
        default: break;
    }
    // An arrow that runs across the bar ends up here too, since it set no action.
    if (action == SliderNoAction) return QScrollBar::keyPressEvent(e);
    triggerAction(action);
    e->accept();
}

void TScrollBar::Action(int action) {
    // Qt has already moved the slider by its own step; the handler sees the
    // proposal, and whatever it leaves is applied once this returns.
    TScrollCode code;
    switch (action) {
        case SliderSingleStepSub: code = TScrollCode::LineUp; break;
        case SliderSingleStepAdd: code = TScrollCode::LineDown; break;
        // The page step is 0, so a page is proposed as the position the bar already has; the
        // handler must add the distance.
        case SliderPageStepSub: code = TScrollCode::PageUp; break;
        case SliderPageStepAdd: code = TScrollCode::PageDown; break;
        case SliderToMinimum: code = TScrollCode::Top; break;
        case SliderToMaximum: code = TScrollCode::Bottom; break;
        case SliderMove: code = TScrollCode::Track; break;
        default: return;
    }
    // The slider's position, not value(), which still holds the old number here. With a maximum of
    // 100, a handler that turns 100 into 105 leaves the bar at 100.
    int proposed = sliderPosition();
    if (OnScroll) OnScroll(code, proposed);
    setSliderPosition(std::clamp(proposed, 0, maximum()));
}

}  // namespace platform
