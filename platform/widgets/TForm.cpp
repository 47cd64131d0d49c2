#include "TForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <utility>

#include "Accessibility.h"
#include "Align.h"
#include "../desktop/FrameGeometry.h"
#include "../desktop/X11Window.h"

namespace platform {

QPoint CentredOn(const QRect& screen, const QSize& window) {
    return {std::max(0, (screen.width() - window.width()) / 2) + screen.left(),
            std::max(0, (screen.height() - window.height()) / 2) + screen.top()};
}

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    InstallAccessibility();
    FPlaceHoldLimit.setSingleShot(true);
    FPlaceHoldLimit.setInterval(2000);
    connect(&FPlaceHoldLimit, &QTimer::timeout, this, [this] { FHeldPlace.reset(); });
}

QSize TForm::OuterSize() const { return OuterFor(size(), FFrame); }

void TForm::SetOuterSize(const QSize& outer) {
    FOuterWanted = outer;
    FClientAsked = ClientFor(outer, FFrame);
    resize(FClientAsked);
}

void TForm::HoldPlaceWhileResizing() {
    FHeldPlace = pos();
    FPlaceHoldLimit.start();
}

void TForm::ReleasePlace() {
    if (!FHeldPlace) return;
    const QPoint at = *FHeldPlace;
    FHeldPlace.reset();
    FPlaceHoldLimit.stop();
    if (pos() != at) move(at);
}

bool TForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    // Queued: the toolkit learns of the mapping only after this, and asks
    // the manager to maximise a mapped window, not an unmapped one.
    if (FMaximiseWhenMapped && eventType == "xcb_generic_event_t" && IsMapNotify(this, message)) {
        FMaximiseWhenMapped = false;
        // A manager that tells the frame only now is let tell it first: the
        // normal place and size a restore returns to are measured with it.
        if (!FFrameKnown && ManagerReportsFrames())
            FMaximiseWhenFramed = true;
        else
            MaximiseSoon();
    }
    if (!FFrameKnown && eventType == "xcb_generic_event_t" && IsFrameExtentsChange(this, message))
        QMetaObject::invokeMethod(this, [this] { TakeFrame(); }, Qt::QueuedConnection);
    // The manager's own move arrives with the configure that grants the size
    // last asked for (the toolkit's own size may still be an earlier step's);
    // the toolkit learns the move in the same pass, so the check comes after.
    if (FHeldPlace && eventType == "xcb_generic_event_t") {
        if (const std::optional<QSize> granted = ConfiguredSize(this, message); granted && *granted == FClientAsked)
            QMetaObject::invokeMethod(this, [this] { ReleasePlace(); }, Qt::QueuedConnection);
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::MaximiseSoon() {
    // A close asked for meanwhile (the manager's, as the window maps) has
    // hidden the window: maximising it would show it again, and the close
    // would be lost.
    QMetaObject::invokeMethod(
        this, [this] { if (isVisible()) Maximise(); }, Qt::QueuedConnection);
}

void TForm::TakeFrame() {
    // Learnt once, in the normal state: the manager's frame of a maximised
    // window (often none), reported while its state changes, says nothing of
    // the normal one that every outer size here is measured with.
    if (FFrameKnown || !isVisible() || windowHandle() == nullptr || isMaximized() || isFullScreen()) return;
    // The manager's word as it stands now: the toolkit's copy of it lags, and
    // just after a restore still gives the maximised window's frame.
    if (WindowSystemMaximised(this).value_or(false)) return;
    std::optional<QMargins> said = FrameExtents(this);
    if (!said && ManagerReportsFrames()) return;  // it will say, with a property change
    const QMargins frame = said.value_or(windowHandle()->frameMargins());
    // A frame said to be none is known as well as any.
    if ((said || !frame.isNull()) && std::exchange(FMaximiseWhenFramed, false))
        MaximiseSoon();
    if (frame.isNull()) return;  // not known yet, or the manager draws none
    const QSize outer = AdoptFrame(frame);
    // Until now every size was measured with no frame: correct it once. The
    // manager placed the client, not knowing the frame either, about where
    // the outer place was asked: the frame goes there now.
    const std::optional<QPoint> asked = std::exchange(FPlaceAsked, std::nullopt);
    if (asked) {
        FOuterWanted = outer;
        FClientAsked = ClientFor(outer, FFrame);
        setGeometry(QRect(*asked + QPoint(FFrame.left(), FFrame.top()), FClientAsked));
        return;
    }
    SetOuterSize(outer);
}

QSize TForm::AdoptFrame(const QMargins& frame) {
    const QSize outer = FOuterWanted.isValid() ? FOuterWanted : size();
    FFrameKnown = true;
    FFrame = frame;
    emit FrameChanged();
    return outer;
}

void TForm::AskFrameAhead() {
    if (!FFrameKnown && !FFrameAsked) FFrameAsked = SendFrameExtentsRequest(this);
}

void TForm::LearnFrameBeforeMapping(const QPoint& at) {
    if (FFrameKnown) return;
    const std::optional<QMargins> frame = FFrameAsked ? AwaitFrameExtents(this) : RequestFrameExtents(this);
    if (!frame || frame->isNull()) {
        // Learnt once mapped, when the place asked for is set right too.
        if (FPosition != TPosition::DefaultPosOnly) FPlaceAsked = at;
        return;
    }
    const QSize outer = AdoptFrame(*frame);
    FOuterWanted = outer;
    FClientAsked = ClientFor(outer, FFrame);
    // The client's own place and size: the toolkit now knows the frame too,
    // and a place that includes it would be moved by it once more.
    setGeometry(QRect(at + QPoint(FFrame.left(), FFrame.top()), FClientAsked));
}

bool TForm::Maximized() const {
    // The toolkit's own state is what it asked for, and with no manager it
    // lets a later resize take it back: the window's word decides.
    if (NoWindowManager()) return FSelfMaximised;
    if (!isMaximized()) return false;
    return WindowSystemMaximised(this).value_or(true);
}

void TForm::ShowPlaced() {
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    // A stored place mostly off every screen would open the window out of
    // reach: it opens centred, at its stored size, as at a first start.
    if (FPosition != TPosition::ScreenCenter && MostlyOffScreen(QRect(pos(), OuterSize()), screens))
        FPosition = TPosition::ScreenCenter;
    QPoint at = pos();
    if (FPosition == TPosition::ScreenCenter) at = CentredOn(QGuiApplication::primaryScreen()->geometry(), OuterSize());
    move(at);
    // A window shown maximised has its normal place and size too, the
    // stored outer geometry, for a restore to return to.
    LearnFrameBeforeMapping(at);
    // The first activation gives the focus to the window's focus widget; with
    // none, the toolkit picks the first control of the tab order, and a
    // screen reader hears that before anything the program opens at once.
    if (FFocusHome != nullptr) FFocusHome->setFocus(Qt::OtherFocusReason);
    if (!FShowMaximized) {
        show();
    } else if (WindowManagerRuns()) {
        show();
        FMaximiseWhenMapped = true;
    } else {
        // Nothing to wait for: maximised before it maps.
        Maximise();
        show();
    }
    // Without a window manager nothing would give the new window the focus,
    // and its first activation would never come. With one, focusing new
    // windows is the manager's: the toolkit would ask for it only once the
    // window is mapped, and a box or picker opened at once at start would
    // have its focus taken back by the main window and returned to it.
    if (!WindowManagerRuns()) {
        activateWindow();
        raise();
    }
    // Nor does every window manager hand the focus to a new window. From the
    // program's side the window is its focused form once it is shown, so the
    // first activation comes then, unless the window system's came first.
    QMetaObject::invokeMethod(this, [this] { FirstActivation(); }, Qt::QueuedConnection);
}

void TForm::Maximise() {
    // The manager sizes a maximised window by the limits it knows at that
    // moment, so they go first.
    emit AboutToMaximise();
    if (!NoWindowManager()) {
        showMaximized();
        return;
    }
    if (!FSelfMaximised) FNormalGeometry = geometry();
    FSelfMaximised = true;
    setGeometry(screen()->availableGeometry());
    // After the geometry, which would otherwise end the state at once.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm::Restore() {
    if (!FSelfMaximised) {
        showNormal();
        return;
    }
    FSelfMaximised = false;
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(FNormalGeometry);
}

void TForm::FirstActivation() {
    if (FActivated) return;
    FActivated = true;
    if (OnActivate) OnActivate();
}

bool TForm::event(QEvent* e) {
    // This program has no other non-modal form, so the focused-form role can
    // only come to this window once: at its first showing.
    if (e->type() == QEvent::WindowActivate && !FActivated) {
        const bool result = QWidget::event(e);
        FirstActivation();
        return result;
    }
    return QWidget::event(e);
}

void TForm::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // The manager's frame is known once it has taken the window in, which
    // shows as the window's first moves and resizes.
    TakeFrame();
}

void TForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    TakeFrame();
    AlignChildren(this);
    if (OnResize) OnResize();
}

void TForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    TakeFrame();
    if (!FShown) {
        FShown = true;
        if (OnFirstShow) OnFirstShow();
    }
}

bool TForm::focusNextPrevChild(bool next) {
    // Qt asks for the next control while disabling the one with the focus;
    // the window's own focus control, as a box that has just closed may
    // leave the window without the application's focus for a moment.
    QWidget* current = focusWidget();
    if (FFocusHome != nullptr && current != nullptr && current != FFocusHome && !current->isEnabled() &&
        FFocusHome->isEnabled() && FFocusHome->isVisible() && isAncestorOf(current)) {
        FFocusHome->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void TForm::closeEvent(QCloseEvent* e) {
    if (OnClose) OnClose();
    e->accept();
}

}  // namespace platform
