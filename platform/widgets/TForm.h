#pragma once
// A top-level window with the original toolkit's life: aligned children laid
// out before OnResize, one OnActivate when it becomes the program's focused
// form (switching to other programs and back, or closing a modal box, raises
// none), OnClose that never refuses, and a placement mode applied at its
// first showing.
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace platform {

enum class TPosition { DefaultPosOnly, Designed, ScreenCenter };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    void SetPosition(TPosition position) { FPosition = position; }
    TPosition Position() const { return FPosition; }
    void SetShowMaximized(bool maximized) { FShowMaximized = maximized; }
    // Where the focus goes when the control that holds it is disabled: the
    // control the user works in, never merely the next one in the tab order.
    void SetFocusHome(QWidget* home) { FFocusHome = home; }
    // Maximised as the window system holds it, not merely as asked (a
    // manager may refuse); with no window manager, as the window maximised
    // itself.
    bool Maximized() const;

    // Asks the window manager now for the frame it will draw, so that it
    // answers while the rest of the window is made; ShowPlaced reads the
    // answer. Makes the window's native window.
    void AskFrameAhead();
    // Shows the window for the first time where its placement puts it:
    // centred when asked (or when the stored place is mostly off the
    // screens), maximised when stored so.
    void ShowPlaced();
    // Maximises the window, which then fills the screen's available area
    // whatever limits hold its normal size (AboutToMaximise lets them go).
    // Where no window manager runs, the window does it itself.
    void Maximise();
    // Back to the normal state, at the normal place and size.
    void Restore();

    // Outer sizes, the window manager's frame included. The frame is known
    // once the window is mapped (0 before, and where the manager draws none or
    // does not say); when it first becomes known in the normal state the
    // client is resized once, so the outer size is what the program asked.
    QMargins Frame() const { return FFrame; }
    QSize OuterSize() const;
    int OuterWidth() const { return OuterSize().width(); }
    int OuterHeight() const { return OuterSize().height(); }
    void SetOuterSize(const QSize& outer);
    // The resizes that follow keep the window where it stands, even where the
    // manager would push a grown window back onto the screen: it is moved back
    // once the new size has landed.
    void HoldPlaceWhileResizing();

    std::function<void()> OnResize;
    std::function<void()> OnActivate;
    std::function<void()> OnFirstShow;
    std::function<void()> OnClose;

signals:
    void FrameChanged();
    void AboutToMaximise();

protected:
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void FirstActivation();
    void TakeFrame();
    void MaximiseSoon();
    void ReleasePlace();
    void LearnFrameBeforeMapping(const QPoint& at);
    // Takes the manager's frame as known; returns the outer size wanted, as
    // it was measured before the frame was known.
    QSize AdoptFrame(const QMargins& frame);

    TPosition FPosition = TPosition::DefaultPosOnly;
    bool FShowMaximized = false;
    QWidget* FFocusHome = nullptr;
    bool FShown = false;
    bool FActivated = false;
    QMargins FFrame;
    bool FFrameKnown = false;
    bool FFrameAsked = false;  // the manager was asked for it ahead
    QSize FOuterWanted;  // the outer size last asked for
    QSize FClientAsked;  // and the client size asked for it
    // Shown maximised, the window maps at its normal geometry first: a
    // manager that takes a window in already maximised may keep the
    // maximised geometry as the one a restore returns to.
    bool FMaximiseWhenMapped = false;
    bool FMaximiseWhenFramed = false;  // mapped, and the manager's frame still to come
    // Maximised by the window itself (no manager), and where it was before.
    bool FSelfMaximised = false;
    QRect FNormalGeometry;
    // The outer place the first showing asked for while the frame was not
    // known, until the frame is.
    std::optional<QPoint> FPlaceAsked;
    std::optional<QPoint> FHeldPlace;
    // A manager that never grants the size would hold the place for good,
    // and a later drag by the user would be undone.
    QTimer FPlaceHoldLimit;
};

// The placement of a centred window: each coordinate raised to 0 when negative.
QPoint CentredOn(const QRect& screen, const QSize& window);

}  // namespace platform
