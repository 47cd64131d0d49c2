#include "FullScreenView.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "../system/PathBytes.h"
#include "../picture/SmoothScale.h"

namespace platform {
namespace {
constexpr double kZoomStep = 1.25;
constexpr int kCursorSleepMs = 2000;
constexpr int kNotch = 120;
}  // namespace

TFullScreenView::TFullScreenView() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(QStringLiteral("Lumivale full screen"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    FCursorSleep.setSingleShot(true);
    FCursorSleep.setInterval(kCursorSleepMs);
    connect(&FCursorSleep, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
}

void TFullScreenView::Show(const QImage& picture, const QString& name) {
    FPicture = picture;
    FScaled = QImage();
    FZoom = 1.0;
    FName = PathForDisplay(name);
    setAccessibleName(FName);  // heard on one line, as the list says it
    if (QAccessible::isActive()) {
        QAccessibleEvent said(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&said);
    }
    if (FInformation) Inform();
    if (!isVisible()) {
        showFullScreen();
        activateWindow();
        raise();
        WakeCursor();
    }
    update();
}

QRect TFullScreenView::PictureRect() const {
    if (FPicture.isNull() || width() <= 0 || height() <= 0) return {};
    // Fit the screen, but no larger than the picture itself, then the user's zoom.
    const double fit = std::min({1.0, double(width()) / FPicture.width(), double(height()) / FPicture.height()});
    const QSize size(std::max(1, int(FPicture.width() * fit * FZoom + 0.5)), std::max(1, int(FPicture.height() * fit * FZoom + 0.5)));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TFullScreenView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect at = PictureRect();
    if (at.isEmpty()) return;
    if (FScaled.size() != at.size())
        FScaled = SmoothScaled(FPicture, at.size());
    p.drawImage(at.topLeft(), FScaled);
    if (FInformation) {
        // Light on a dark band, legible over any picture.
        const int margin = fontMetrics().height() / 2;
        QRect band = fontMetrics().boundingRect(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::TextDontClip,
                                                FInformationText);
        band.moveTopLeft(QPoint(2 * margin, 2 * margin));
        p.fillRect(band.adjusted(-margin, -margin, margin, margin), QColor(0, 0, 0, 180));
        p.setPen(Qt::white);
        p.drawText(band, Qt::AlignLeft, FInformationText);
    }
}

void TFullScreenView::Inform() {
    const QString line = FInformation && Describe ? Describe() : QString();
    FInformationText = line.isEmpty() ? FName : FName + u'\n' + line;
    // A screen reader hears the line as the picture's description.
    setAccessibleDescription(FInformation ? line : QString());
    update();
}

bool TFullScreenView::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::KeyPress:
            if (Key(static_cast<QKeyEvent*>(e)->key())) return true;
            break;
        case QEvent::Wheel:
            Wheel(static_cast<QWheelEvent*>(e)->angleDelta().y());
            return true;
        case QEvent::MouseMove: WakeCursor(); break;
        case QEvent::MouseButtonDblClick: Leave(); return true;
        default: break;
    }
    return QWidget::event(e);
}

bool TFullScreenView::Key(int key) {
    const auto step = [this](Step s) {
        if (OnStep) OnStep(s);
        return true;
    };
    switch (key) {
        case Qt::Key_Escape: case Qt::Key_F11: Leave(); return true;
        case Qt::Key_Right: case Qt::Key_Space: case Qt::Key_PageDown: return step(Step::Next);
        case Qt::Key_Left: case Qt::Key_Backspace: case Qt::Key_PageUp: return step(Step::Back);
        case Qt::Key_Home: return step(Step::First);
        case Qt::Key_End: return step(Step::Last);
        case Qt::Key_I:
            FInformation = !FInformation;
            Inform();
            return true;
        case Qt::Key_Plus: case Qt::Key_Equal:
            FZoom *= kZoomStep;
            update();
            return true;
        case Qt::Key_Minus:
            FZoom = std::max(1.0 / 64, FZoom / kZoomStep);
            update();
            return true;
        default: return false;
    }
}

void TFullScreenView::Wheel(int delta) {
    // A notch a picture: down or away for the next, as the list runs.
    FWheelRest += delta;
    for (; FWheelRest <= -kNotch; FWheelRest += kNotch)
        if (OnStep) OnStep(Step::Next);
    for (; FWheelRest >= kNotch; FWheelRest -= kNotch)
        if (OnStep) OnStep(Step::Back);
}

void TFullScreenView::WakeCursor() {
    unsetCursor();
    FCursorSleep.start();
}

void TFullScreenView::Leave() {
    FCursorSleep.stop();
    unsetCursor();
    hide();
    if (OnLeave) OnLeave();
}

}  // namespace platform
