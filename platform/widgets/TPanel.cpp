/*
 * Lays out its children after every resize and paints its caption over the frame. SetCaption only
 * stores the text and schedules a repaint; paintEvent does the drawing, and an active screen
 * reader is told of the new name.
 */
#include "TPanel.h"

#include <QAccessible>
#include <QPainter>

#include "Accessibility.h"

namespace platform {

TPanel::TPanel(QWidget* parent, Bevel bevel) : QFrame(parent) {
    InstallAccessibility();
    if (bevel == Bevel::Lowered) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TPanel::SetCaption(const QString& text) {
    // An unchanged caption causes neither a repaint nor an announcement.
    if (text == FCaption) return;
    FCaption = text;
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignChildren(this);
}

void TPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (FCaption.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, FCaption);
}

}  // namespace platform
