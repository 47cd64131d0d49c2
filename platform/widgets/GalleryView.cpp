#include "GalleryView.h"

#include <QDrag>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "Accessibility.h"
#include "ScrollPlace.h"
#include "WheelNotch.h"

namespace platform {
namespace {

// Around a thumbnail's box: room for the selection's fill and the focus ring.
constexpr int kPadX = 8;
constexpr int kPadTop = 6;
constexpr int kPadBelow = 6;
constexpr int kSmallestSide = 32;
// Ctrl+wheel's sizes: the standard's two and one between.
constexpr int kSides[] = {128, 192, 256};

}  // namespace

GalleryView::GalleryView(QWidget* parent) : QAbstractItemView(parent) {
    InstallAccessibility();
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    // Pixels, so a flick glides rather than jumping a row of cells a notch.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Thumbnails leave by dragging, all those selected at once; nothing is dropped in.
    setDragEnabled(true);
    setDragDropMode(DragOnly);
}

QMimeData* GalleryView::DragData() const {
    if (!DragUrl) return nullptr;
    std::vector<int> rows = SelectedRows();
    if (rows.empty() && currentIndex().isValid()) rows.push_back(currentIndex().row());
    QList<QUrl> urls;
    for (int row : rows)
        if (row >= 0 && row < Count()) urls << DragUrl(row);
    if (urls.isEmpty()) return nullptr;
    auto* carried = new QMimeData;
    carried->setUrls(urls);
    return carried;
}

void GalleryView::startDrag(Qt::DropActions) {
    QMimeData* carried = DragData();
    if (carried == nullptr) return;
    auto* drag = new QDrag(this);  // Qt deletes it when the drag ends
    drag->setMimeData(carried);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void GalleryView::SetPictures(GalleryPictures* pictures) {
    pictures_ = pictures;
    askedFirst_ = -1;
    AskSoon();
}

void GalleryView::SetSide(int side) {
    side_ = std::max(kSmallestSide, side);
    updateGeometries();
    viewport()->update();
}

int GalleryView::DeviceSide() const { return int(side_ * devicePixelRatioF() + 0.5); }

int GalleryView::Count() const { return model() != nullptr ? model()->rowCount(rootIndex()) : 0; }

int GalleryView::ShownCount() const { return keep_ ? int(shown_.size()) : Count(); }

int GalleryView::PositionOf(int row) const {
    if (!keep_) return row >= 0 && row < Count() ? row : -1;
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
    return at != shown_.end() && *at == row ? int(at - shown_.begin()) : -1;
}

void GalleryView::SetFilter(std::function<bool(int row)> keep) {
    keep_ = std::move(keep);
    Refilter();
}

void GalleryView::Refilter() {
    shown_.clear();
    if (keep_) {
        const int count = Count();
        for (int row = 0; row < count; ++row)
            if (keep_(row)) shown_.push_back(row);
        // What is left out cannot be acted on: no Delete of a thumbnail no one sees.
        if (selectionModel() != nullptr) {
            QItemSelection hidden;
            for (const QModelIndex& index : selectionModel()->selectedIndexes())
                if (PositionOf(index.row()) < 0) hidden.select(index, index);
            if (!hidden.isEmpty()) selectionModel()->select(hidden, QItemSelectionModel::Deselect);
        }
    }
    ++generation_;
    askedFirst_ = -1;
    updateGeometries();
    viewport()->update();
}

// The name's line, then the date's.
int GalleryView::CellHeight() const { return kPadTop + side_ * 3 / 4 + 3 + 2 * fontMetrics().height() + kPadBelow; }

GalleryGrid GalleryView::Grid() const {
    return {.cellWidth = side_ + 2 * kPadX, .cellHeight = CellHeight(), .width = viewport()->width(),
            .height = viewport()->height(), .count = ShownCount()};
}

int GalleryView::verticalOffset() const { return verticalScrollBar()->value(); }

QRect GalleryView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) return {};
    const int at = PositionOf(index.row());
    return at < 0 ? QRect() : Grid().Cell(at, verticalOffset());
}

QModelIndex GalleryView::indexAt(const QPoint& point) const {
    const int at = Grid().IndexAt(point, verticalOffset());
    return at >= 0 ? model()->index(RowAt(at), 0, rootIndex()) : QModelIndex();
}

void GalleryView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int at = index.isValid() ? PositionOf(index.row()) : -1;
    if (at < 0) return;
    const GalleryGrid grid = Grid();
    const QRect cell = grid.Cell(at, 0);
    verticalScrollBar()->setValue(ScrollPlace(hint, cell.top(), cell.bottom() + 1, verticalOffset(), grid.height));
}

QModelIndex GalleryView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = ShownCount();
    if (count == 0) return {};
    const QModelIndex current = currentIndex();
    const int at = current.isValid() ? PositionOf(current.row()) : -1;
    if (at < 0) return model()->index(RowAt(0), 0, rootIndex());
    const GalleryGrid grid = Grid();
    const int columns = grid.Columns();
    const int page = columns * grid.RowsShown();
    int to = at;
    switch (action) {
        case MoveLeft:
        case MovePrevious: to = at - 1; break;
        case MoveRight:
        case MoveNext: to = at + 1; break;
        // Up and down keep the column; down into a shorter last row ends on its last entry.
        case MoveUp: to = at >= columns ? at - columns : at; break;
        case MoveDown: to = at / columns < grid.Rows() - 1 ? std::min(count - 1, at + columns) : at; break;
        case MovePageUp: to = at - page; break;
        case MovePageDown: to = at + page; break;
        case MoveHome: to = 0; break;
        case MoveEnd: to = count - 1; break;
    }
    return model()->index(RowAt(std::clamp(to, 0, count - 1)), 0, rootIndex());
}

void GalleryView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr || ShownCount() == 0) return;
    // The item view gives the rectangle from where the selection began to
    // where it ends, unnormalised: the entries between the two in reading
    // order are selected, as a file manager's grid does.
    const GalleryGrid grid = Grid();
    const int a = grid.NearestAt(rect.topLeft(), verticalOffset());
    const int b = grid.NearestAt(rect.bottomRight(), verticalOffset());
    // Of the rows between, those shown, in runs of rows next to each other.
    QItemSelection range;
    for (int p = std::min(a, b); p <= std::max(a, b);) {
        int q = p;
        while (q < std::max(a, b) && RowAt(q + 1) == RowAt(q) + 1) ++q;
        range.select(model()->index(RowAt(p), 0, rootIndex()), model()->index(RowAt(q), 0, rootIndex()));
        p = q + 1;
    }
    selectionModel()->select(range, command);
}

QRegion GalleryView::visualRegionForSelection(const QItemSelection& selection) const {
    const GalleryGrid grid = Grid();
    const int offset = verticalOffset();
    const int first = grid.FirstShown(0, offset);
    const int last = grid.LastShown(grid.height, offset);
    QRegion region;
    for (int at = first; at <= last; ++at)
        if (selection.contains(model()->index(RowAt(at), 0, rootIndex()))) region += grid.Cell(at, offset);
    return region;
}

void GalleryView::updateGeometries() {
    const GalleryGrid grid = Grid();
    verticalScrollBar()->setSingleStep(std::max(1, grid.cellHeight / 3));
    verticalScrollBar()->setPageStep(std::max(1, grid.height));
    verticalScrollBar()->setRange(0, std::max(0, grid.ContentHeight() - grid.height));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
    AskSoon();
}

void GalleryView::doItemsLayout() {
    // Nothing to lay out: each cell's place is its number in arithmetic.
    updateGeometries();
    viewport()->update();
}

void GalleryView::setModel(QAbstractItemModel* m) {
    QAbstractItemView::setModel(m);
    ++generation_;
    // Once the rows are gone (the count is the new one): each costs the bar
    // and one repaint, which the toolkit gathers.
    if (m != nullptr)
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this] {
            if (keep_) Refilter();
            updateGeometries();
            viewport()->update();
        });
}

void GalleryView::reset() {
    QAbstractItemView::reset();
    ++generation_;
    if (keep_) Refilter();
    doItemsLayout();
}

void GalleryView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    if (keep_) {
        Refilter();
        return;
    }
    updateGeometries();
    const GalleryGrid grid = Grid();
    // Entries that arrive below the last cell shown change nothing on screen but the bar.
    if (start <= grid.LastShown(grid.height, verticalOffset()) + 1) viewport()->update();
}

void GalleryView::scrollContentsBy(int dx, int dy) {
    QAbstractItemView::scrollContentsBy(dx, dy);
    AskSoon();
}

void GalleryView::resizeEvent(QResizeEvent* event) {
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void GalleryView::showEvent(QShowEvent* event) {
    QAbstractItemView::showEvent(event);
    askedFirst_ = -1;
    AskSoon();
}

void GalleryView::hideEvent(QHideEvent* event) {
    QAbstractItemView::hideEvent(event);
    // Hidden, it wants nothing: what waits is abandoned.
    if (pictures_ != nullptr) pictures_->Want({}, DeviceSide());
    askedFirst_ = -1;
}

void GalleryView::AskSoon() {
    // Once for a burst of scrolls and changes, after they are all in.
    if (askPending_ || pictures_ == nullptr) return;
    askPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            askPending_ = false;
            AskPictures();
        },
        Qt::QueuedConnection);
}

void GalleryView::AskPictures() {
    if (pictures_ == nullptr || !isVisible()) return;
    const GalleryGrid grid = Grid();
    const int offset = verticalOffset();
    const int first = grid.FirstShown(0, offset);
    const int last = grid.LastShown(grid.height, offset);
    const int side = DeviceSide();
    if (first == askedFirst_ && last == askedLast_ && grid.count == askedCount_ && side == askedSide_) return;
    askedFirst_ = first;
    askedLast_ = last;
    askedCount_ = grid.count;
    askedSide_ = side;
    std::vector<int> rows;
    if (last >= first) {
        // On screen in reading order, then a screenful below (where a
        // scroll most often goes), then one above.
        const int span = last - first + 1;
        rows.reserve(std::size_t(span) * 3);
        for (int at = first; at <= last; ++at) rows.push_back(RowAt(at));
        for (int at = last + 1; at <= std::min(grid.count - 1, last + span); ++at) rows.push_back(RowAt(at));
        for (int at = first - 1; at >= std::max(0, first - span); --at) rows.push_back(RowAt(at));
    }
    pictures_->Want(rows, side);
}

void GalleryView::PictureArrived(int row) {
    const GalleryGrid grid = Grid();
    const int offset = verticalOffset();
    const int at = PositionOf(row);
    if (at >= 0 && at >= grid.FirstShown(0, offset) && at <= grid.LastShown(grid.height, offset))
        viewport()->update(grid.Cell(at, offset));
}

void GalleryView::paintEvent(QPaintEvent* event) {
    const GalleryGrid grid = Grid();
    if (grid.count == 0) return;
    QPainter painter(viewport());
    const int offset = verticalOffset();
    const QRect dirty = event->rect();
    const QModelIndex current = currentIndex();
    const bool focused = hasFocus() || viewport()->hasFocus();
    const int last = grid.LastShown(dirty.bottom() + 1, offset);
    for (int at = grid.FirstShown(dirty.top(), offset); at <= last; ++at) {
        const QRect cell = grid.Cell(at, offset);
        if (!cell.intersects(dirty)) continue;
        const QModelIndex index = model()->index(RowAt(at), 0, rootIndex());
        const bool selected = selectionModel() != nullptr && selectionModel()->isSelected(index);
        PaintCell(painter, index.row(), cell, selected, focused && index == current);
    }
}

void GalleryView::PaintCell(QPainter& painter, int row, const QRect& cell, bool selected, bool current) const {
    const QPalette& colours = palette();
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    if (selected) painter.fillRect(inner, colours.highlight());
    const QRect box(cell.left() + kPadX, cell.top() + kPadTop, side_, side_ * 3 / 4);
    const GalleryPictures::Picture picture =
        pictures_ != nullptr ? pictures_->PictureOf(row) : GalleryPictures::Picture{};
    if (picture.state == GalleryPictures::State::Ready && picture.image != nullptr && !picture.image->isNull()) {
        // Fitted into the box, never enlarged; drawn at the screen's own pixels.
        const qreal ratio = devicePixelRatioF();
        QSizeF size = QSizeF(picture.image->size()) / ratio;
        if (size.width() > box.width() || size.height() > box.height()) size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF at(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                        size.width(), size.height());
        const bool scaled = size.width() * ratio < picture.image->width() - 0.5;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
        painter.drawImage(at, *picture.image);
    } else if (picture.state == GalleryPictures::State::Failed) {
        // No picture to be had: a plain sign in its place, never a message.
        const QRect sign = QRect(0, 0, box.width() / 2, box.height() / 2);
        const QRect placed = sign.translated(box.center() - sign.center());
        painter.setPen(QPen(colours.mid(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(placed);
        painter.drawLine(placed.topLeft(), placed.bottomRight());
        painter.drawLine(placed.topRight(), placed.bottomLeft());
    } else {
        painter.fillRect(box.adjusted(box.width() / 8, box.height() / 8, -box.width() / 8, -box.height() / 8),
                         colours.alternateBase());
    }
    const QRect label(cell.left() + 4, box.bottom() + 4, cell.width() - 8, fontMetrics().height());
    const QString name = model()->index(row, 0, rootIndex()).data(Qt::DisplayRole).toString();
    painter.setPen(selected ? colours.highlightedText().color() : colours.text().color());
    // One line whatever the name holds: a line break in a file's name would
    // push half the label out of its cell.
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(name, Qt::ElideMiddle, label.width(), Qt::TextSingleLine));
    // The day under the name, so that a night's shots are found by eye.
    if (DateOf) {
        const QString date = DateOf(row);
        if (!date.isEmpty())
            painter.drawText(label.translated(0, label.height()), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                             fontMetrics().elidedText(date, Qt::ElideRight, label.width(), Qt::TextSingleLine));
    }
    if (current) {
        // The house's focus ring: two pixels in the highlight colour (on a
        // selected cell, in its text colour, to be seen on the fill).
        painter.setPen(QPen(selected ? colours.highlightedText().color() : colours.highlight().color(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(1, 1, -1, -1));
    }
}

bool GalleryView::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride) {
        // The grid's own keys, with Shift and Ctrl too: the window's Left and
        // Right step the list, here they move among the cells.
        const auto* key = static_cast<QKeyEvent*>(e);
        // The window's zoom keys size the thumbnails here.
        if (SideStepOf(key) != 0) {
            e->accept();
            return true;
        }
        const bool plainOrShiftCtrl = (key->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier)) == 0;
        switch (key->key()) {
            case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
            case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
            case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Delete:
                if (plainOrShiftCtrl) {
                    e->accept();
                    return true;
                }
                break;
            default: break;
        }
    }
    return QAbstractItemView::event(e);
}

void GalleryView::keyPressEvent(QKeyEvent* e) {
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == 0;
    if (plain && e->key() == Qt::Key_Delete && OnDeleteKey) {
        OnDeleteKey();
        return;
    }
    if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnOpen) {
        OnOpen();
        return;
    }
    if (const int steps = SideStepOf(e); steps != 0) {
        StepSide(steps);
        return;
    }
    if (plain && e->key() == Qt::Key_Escape && OnLeave) {
        OnLeave();
        return;
    }
    if (e->matches(QKeySequence::Find) && OnFind) {
        OnFind();
        return;
    }
    // Typing in the grid filters it, as in a file manager's.
    const bool typing = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    if (typing && OnType && !e->text().isEmpty() && e->text().at(0).isPrint() && e->text() != QStringLiteral(" ")) {
        OnType(e->text());
        return;
    }
    QAbstractItemView::keyPressEvent(e);
}

void GalleryView::mouseDoubleClickEvent(QMouseEvent* e) {
    QAbstractItemView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid() && OnOpen) OnOpen();
}

void GalleryView::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) {
        QAbstractItemView::wheelEvent(e);
        return;
    }
    StepSide(e->angleDelta().y() / kWheelNotch);
    e->accept();
}

void GalleryView::StepSide(int steps) {
    // Larger or smaller thumbnails, the current entry kept in view.
    if (steps == 0) return;
    const int* at = std::find(std::begin(kSides), std::end(kSides), side_);
    const int from = at == std::end(kSides) ? 0 : int(at - std::begin(kSides));
    SetSide(kSides[std::clamp(from + steps, 0, int(std::size(kSides)) - 1)]);
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

int GalleryView::SideStepOf(const QKeyEvent* key) {
    if ((key->modifiers() & Qt::ControlModifier) == 0) return 0;
    switch (key->key()) {
        case Qt::Key_Plus: case Qt::Key_Equal: return 1;  // Ctrl+= is Ctrl++ without Shift on most layouts
        case Qt::Key_Minus: return -1;
        default: return 0;
    }
}

void GalleryView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (current.isValid() && hasFocus()) AnnounceRow(this, QAccessible::Focus, current.row());
    if (quiet_ || changePending_ || !OnCurrentChanged) return;
    // The item view is still inside its click or key, holding row numbers:
    // the window follows once that is over.
    changePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            changePending_ = false;
            if (OnCurrentChanged) OnCurrentChanged();
        },
        Qt::QueuedConnection);
}

void GalleryView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!selected.indexes().isEmpty()) AnnounceRow(this, QAccessible::SelectionAdd, selected.indexes().first().row());
    if (!deselected.indexes().isEmpty()) AnnounceRow(this, QAccessible::SelectionRemove, deselected.indexes().first().row());
    QAbstractItemView::selectionChanged(selected, deselected);
}

void GalleryView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    if (currentIndex().isValid()) AnnounceRow(this, QAccessible::Focus, currentIndex().row());
}

void GalleryView::SetCurrentQuietly(int row) {
    if (selectionModel() == nullptr) return;
    quiet_ = true;
    if (PositionOf(row) < 0) {
        selectionModel()->clear();
    } else {
        const QModelIndex at = model()->index(row, 0, rootIndex());
        // Through the item view, so that a Shift+arrow after it selects from here.
        setCurrentIndex(at);
        if (!selectionModel()->isSelected(at) || selectionModel()->selectedIndexes().size() != 1)
            selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
    quiet_ = false;
}

void GalleryView::ChooseAsUser(int row) {
    if (selectionModel() == nullptr || PositionOf(row) < 0) return;
    selectionModel()->setCurrentIndex(model()->index(row, 0, rootIndex()), QItemSelectionModel::ClearAndSelect);
}

std::vector<int> GalleryView::SelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (PositionOf(row) >= 0) rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace platform
