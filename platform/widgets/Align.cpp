/*
 * Keeps each widget's alignment in a dynamic property and lays out children by cutting strips off
 * a shrinking copy of the parent's rectangle. SetAlign only stores the value; nothing moves until
 * AlignChildren runs, which then descends into every child it placed.
 */
#include "Align.h"

namespace platform {
namespace {
constexpr char kAlignProperty[] = "lumivaleAlign";
}

void SetAlign(QWidget* control, TAlign align) { control->setProperty(kAlignProperty, static_cast<int>(align)); }

TAlign AlignOf(const QWidget* control) {
    const QVariant v = control->property(kAlignProperty);
    return v.isValid() ? static_cast<TAlign>(v.toInt()) : TAlign::None;
}

void AlignChildren(QWidget* parent) {
    QRect area = parent->rect();
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (QWidget* c : children) {
            // A child that is a window of its own is skipped with its whole subtree, since its
            // position is not relative to the parent.
            if (AlignOf(c) != pass || c->isWindow()) continue;
            QRect r;
            switch (pass) {
                case TAlign::Top:
                    r = QRect(area.left(), area.top(), area.width(), c->height());
                    area.setTop(area.top() + c->height());
                    break;
                case TAlign::Bottom:
                    // QRect's bottom() is top + height - 1, hence the + 1: in a 100-high area at
                    // 0, a 20-high child lands at 99 + 1 - 20 = 80.
                    r = QRect(area.left(), area.bottom() + 1 - c->height(), area.width(), c->height());
                    area.setBottom(area.bottom() - c->height());
                    break;
                case TAlign::Left:
                    r = QRect(area.left(), area.top(), c->width(), area.height());
                    area.setLeft(area.left() + c->width());
                    break;
                case TAlign::Right:
                    r = QRect(area.right() + 1 - c->width(), area.top(), c->width(), area.height());
                    area.setRight(area.right() - c->width());
                    break;
                default:
                    r = area;
                    break;
            }
            // Strips can exceed the area, leaving it negative; later children then get zero size.
            if (r.width() < 0) r.setWidth(0);
            if (r.height() < 0) r.setHeight(0);
            c->setGeometry(r);
            // Must follow setGeometry, because the recursion reads the child's new rect.
            AlignChildren(c);
        }
    }
}

}  // namespace platform
