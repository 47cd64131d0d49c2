#include "RowListView.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "ListAccessibility.h"
#include "ScrollPlace.h"

namespace platform {

RowListView::RowListView(QWidget* parent) : QAbstractItemView(parent) {
    // The scroll bar counts rows, as the toolkit's list does with rows of one height.
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void RowListView::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int RowListView::RowCount() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

int RowListView::RowsShown() const { return std::max(1, viewport()->height() / rowHeight_); }

int RowListView::TopRow() const { return verticalScrollBar()->value(); }

int RowListView::verticalOffset() const { return TopRow() * rowHeight_; }

QRect RowListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) return {};
    return QRect(0, (index.row() - TopRow()) * rowHeight_, viewport()->width(), rowHeight_);
}

QModelIndex RowListView::indexAt(const QPoint& point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= viewport()->width()) return {};
    const int row = TopRow() + point.y() / rowHeight_;
    return row < RowCount() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    verticalScrollBar()->setValue(ScrollPlace(hint, index.row(), index.row() + 1, TopRow(), RowsShown()));
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = RowCount();
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
        case MoveUp:
        case MovePrevious: --row; break;
        case MoveDown:
        case MoveNext: ++row; break;
        case MovePageUp: row -= RowsShown(); break;
        case MovePageDown: row += RowsShown(); break;
        case MoveHome: row = 0; break;
        case MoveEnd: row = count - 1; break;
        case MoveLeft:
        case MoveRight: break;  // one column: nowhere to go
    }
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr) return;
    const int count = RowCount();
    const QRect r = rect.normalized();
    // Rows above the viewport's top edge have negative places: floor, not truncation.
    const auto rowAt = [this](int y) { return TopRow() + (y >= 0 ? y / rowHeight_ : -((-y + rowHeight_ - 1) / rowHeight_)); };
    const int first = std::max(0, rowAt(r.top()));
    const int last = std::min(count - 1, rowAt(r.bottom()));
    QItemSelection rows;
    if (first <= last) rows.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    selectionModel()->select(rows, command);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const {
    const int top = TopRow();
    const int bottom = top + RowsShown();  // one past, for a part-shown last row
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last) continue;
        region += QRect(0, (first - top) * rowHeight_, viewport()->width(), (last - first + 1) * rowHeight_);
    }
    return region;
}

void RowListView::updateGeometries() {
    const int shown = RowsShown();
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setRange(0, std::max(0, RowCount() - shown));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void RowListView::doItemsLayout() {
    // Nothing to lay out: each row's place is its number times the height.
    updateGeometries();
    viewport()->update();
}

void RowListView::reset() {
    QAbstractItemView::reset();
    doItemsLayout();
}

void RowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    // Rows that arrive below the last one shown change nothing on screen but the bar.
    if (start <= TopRow() + RowsShown()) viewport()->update();
}

void RowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    removedSeen_ = removedSeen_ || start <= TopRow() + RowsShown();
    // The count is still the old one: the bar follows once the rows are gone,
    // once for a whole burst of removals.
    if (removalPending_) return;
    removalPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            removalPending_ = false;
            updateGeometries();
            if (std::exchange(removedSeen_, false)) viewport()->update();
        },
        Qt::QueuedConnection);
}

void RowListView::scrollContentsBy(int dx, int dy) {
    // The bars count rows; the viewport moves by pixels.
    QAbstractItemView::scrollContentsBy(dx, dy * rowHeight_);
}

void RowListView::paintEvent(QPaintEvent* event) {
    const int count = RowCount();
    if (count == 0) return;
    QPainter painter(viewport());
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    const int top = TopRow();
    const int first = top + std::max(0, event->rect().top()) / rowHeight_;
    const int last = std::min(count - 1, top + std::max(0, event->rect().bottom()) / rowHeight_);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option = base;
        option.rect = visualRect(index);
        if (selectionModel() != nullptr && selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (focused && index == current) option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void RowListView::Announce(QAccessible::Event kind, int row) { AnnounceRow(this, kind, row); }

void RowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    // An entry has the focus only while the list has it: a screen reader
    // must not hear the list while the user is on a button.
    if (current.isValid() && hasFocus()) Announce(QAccessible::Focus, current.row());
}

void RowListView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    // Coming to the list, a screen reader hears the entry the keys will move from.
    if (currentIndex().isValid()) Announce(QAccessible::Focus, currentIndex().row());
}

void RowListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!selected.indexes().isEmpty()) Announce(QAccessible::SelectionAdd, selected.indexes().first().row());
    if (!deselected.indexes().isEmpty()) Announce(QAccessible::SelectionRemove, deselected.indexes().first().row());
    QAbstractItemView::selectionChanged(selected, deselected);
}

}  // namespace platform
