/*
 * Draws a panel with an optional sunken frame and a centred caption, and lays its aligned children
 * out again whenever it is resized.
 */
#include "TPanel.h"

#include <QPainter>

namespace platform {

TPanel::TPanel(QWidget* parent, bool loweredBevel) : QFrame(parent) {
    if (loweredBevel) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TPanel::SetCaption(const QString& text) {
    // An unchanged caption costs no repaint and no change of accessible name.
    if (text == FCaption) return;
    FCaption = text;
    setAccessibleName(text);
    update();
}

void TPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    AlignChildren(this);
}

void TPanel::paintEvent(QPaintEvent* event) {
    // The frame is painted first, so the caption lies on top of it.
    QFrame::paintEvent(event);
    if (FCaption.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, FCaption);
}

}  // namespace platform
