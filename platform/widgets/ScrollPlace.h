#pragma once
// Where a view scrolls to show an item as a scroll hint asks, in whatever
// the view counts its scrolling in (rows, pixels). The view's bar keeps the
// answer in its range.
#include <QAbstractItemView>

namespace platform {

// The item spans [first, end); the view shows shown of them from top.
inline int ScrollPlace(QAbstractItemView::ScrollHint hint, int first, int end, int top, int shown) {
    switch (hint) {
        case QAbstractItemView::EnsureVisible:
            if (first < top) return first;
            if (end > top + shown) return end - shown;
            return top;
        case QAbstractItemView::PositionAtTop: return first;
        case QAbstractItemView::PositionAtBottom: return end - shown;
        case QAbstractItemView::PositionAtCenter: return (first + end) / 2 - shown / 2;
    }
    return top;
}

}  // namespace platform
