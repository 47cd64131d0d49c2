#pragma once
// Beyond the window's design: a closer look at the shown picture, its scale
// stepped about the pointer while the window's Scale says how it shows
// otherwise. The window owns it, routes the zoom's commands here and asks it
// how to lay the preview out while it is zoomed.
#include <QObject>
#include <QPoint>
#include <optional>

namespace main_window {

class WindowSide;

class ZoomController : public QObject {
public:
    // Wires the zoom's keys on the window.
    explicit ZoomController(WindowSide& window);

    // The picture's scale while zoomed; none: as Scale has it.
    std::optional<double> Scale() const { return zoom_; }
    bool Zoomed() const { return zoom_.has_value(); }
    // A new picture, or none, is shown as Scale has it.
    void Forget() { zoom_.reset(); }
    // A step of the scale about the pointer, and back to what Scale shows.
    void Stepped(bool in);
    void Leave();
    // Ctrl+wheel: a step a notch, away from the user closer.
    void Wheeled(int angle);
    // Whether a drag or the wheel moves the picture: it is cropped, or zoomed past the view.
    bool Pannable() const;
    // The preview's size, labels and bars while zoomed.
    void UpdatePreview();

private:
    QPoint Point() const;

    WindowSide& window_;
    std::optional<double> zoom_;
    int rest_ = 0;  // wheel turns short of a notch, kept for the next turn
};

}  // namespace main_window
