/*
 * Lets the base style paint first, then lays the ring over focused push buttons and scroll bars;
 * the focus frame alone is replaced outright. The ring takes its place and colours from the style
 * option.
 */
#include "FocusStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace platform {

// Passing a name makes the proxy create a base style of its own, so it does not take over the
// application's instance.
FocusStyle::FocusStyle() : QProxyStyle(QApplication::style()->name()) {}

void DrawFocusRing(QPainter* painter, const QRect& rect, const QPalette& palette) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 2));
    // The pen is centred on its path, so one pixel in keeps both its pixels inside: a rect 100
    // wide is stroked at 1 and 99, covering 0 to 2 and 98 to 100.
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter->restore();
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == PE_FrameFocusRect) return DrawFocusRing(painter, option->rect, option->palette);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button's own focus mark is a tint of its bevel, easily missed.
    if (element == CE_PushButton && (option->state & State_HasFocus)) DrawFocusRing(painter, option->rect, option->palette);
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Scroll bars draw no focus at all.
    if (control == CC_ScrollBar && (option->state & State_HasFocus)) DrawFocusRing(painter, option->rect, option->palette);
}

}  // namespace platform
