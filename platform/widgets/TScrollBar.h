#pragma once
// A scroll bar with the event rules the window relies on:
//  - setting the position from code raises OnChange when the value differs;
//  - a user's action first raises OnScroll with its kind and the proposed
//    position, which the handler may change; the bar then holds the result
//    within 0..maximum, applies it, and raises OnChange.
// There is no page size: page steps are whatever the OnScroll handler makes them.
#include <QScrollBar>
#include <functional>

namespace platform {

enum class TScrollCode { LineUp, LineDown, PageUp, PageDown, Position, Track, Top, Bottom };

class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    TScrollBar(Qt::Orientation orientation, QWidget* parent);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }

    // A page step as a click on the track would make it, through OnScroll.
    void Page(bool forward) { triggerAction(forward ? SliderPageStepAdd : SliderPageStepSub); }

    std::function<void()> OnChange;
    std::function<void(TScrollCode, int&)> OnScroll;

protected:
    // The keys of a focused bar, each as the action a mouse would make of it:
    // the arrows along the bar a line, Page Up and Down a page, Home and End
    // the ends. Each goes through OnScroll like the mouse's.
    void keyPressEvent(QKeyEvent* event) override;
    // A focused bar keeps its keys from the window's shortcuts (Left and
    // Right step through the pictures everywhere else).
    bool event(QEvent* event) override;

private:
    void Action(int action);
};

}  // namespace platform
