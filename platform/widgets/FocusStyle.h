#pragma once
// The application's style with a focus ring that can be seen: two pixels in
// the palette's highlight colour around the control that holds the focus, in
// a light palette as in a dark one, where most styles draw a faint dotted or
// one-pixel outline. Everything else is the style's own.
#include <QProxyStyle>

namespace platform {

class FocusStyle : public QProxyStyle {
    Q_OBJECT
public:
    FocusStyle();  // over the application's current style

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};

// The ring itself, inside rect.
void DrawFocusRing(QPainter* painter, const QRect& rect, const QPalette& palette);

}  // namespace platform
