#pragma once
// A top-level window with the original toolkit's life: aligned children laid
// out before OnResize, one OnActivate when it becomes the program's focused
// form (switching to other programs and back, or closing a modal box, raises
// none), OnClose that never refuses, and a placement mode applied at its
// first showing.
#include <QWidget>
#include <functional>

namespace platform {

enum class TPosition { DefaultPosOnly, Designed, ScreenCenter };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    void SetPosition(TPosition position) { FPosition = position; }
    TPosition Position() const { return FPosition; }
    void SetShowMaximized(bool maximized) { FShowMaximized = maximized; }
    bool Maximized() const { return isMaximized(); }

    // Shows the window for the first time with its placement rules.
    void Showing();

    std::function<void()> OnResize;
    std::function<void()> OnActivate;
    std::function<void()> OnFirstShow;
    std::function<void()> OnClose;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FirstActivation();

    TPosition FPosition = TPosition::DefaultPosOnly;
    bool FShowMaximized = false;
    bool FShown = false;
    bool FActivated = false;
};

// The placement of a centred window: each coordinate raised to 0 when negative.
QPoint CentredOn(const QRect& screen, const QSize& window);

}  // namespace platform
