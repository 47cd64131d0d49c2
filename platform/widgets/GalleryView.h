#pragma once
// The gallery: the picture list's entries as a grid of thumbnails, over the
// list's own model. Like RowListView it lays nothing out: a cell's place is
// its entry's number in arithmetic (GalleryGrid), it paints only the cells
// on screen, and an entry that arrives is one cell more. Several entries
// can be selected (Shift and Ctrl with clicks and arrows); the current one
// is the entry the window shows. A screen reader reads it as a list named
// by its accessible name, its items named and described as the list's.
#include <QAbstractItemView>
#include <QMimeData>
#include <QUrl>
#include <functional>

#include "GalleryGrid.h"
#include "GalleryPictures.h"
#include "ListAccessibility.h"

namespace platform {

class GalleryView : public QAbstractItemView, public ReadableRows {
    Q_OBJECT
public:
    explicit GalleryView(QWidget* parent);

    // Where the thumbnails come from; the view does not own it.
    void SetPictures(GalleryPictures* pictures);
    // The longest side of a thumbnail's box, in pixels (at least 32).
    void SetSide(int side);
    int Side() const { return side_; }
    GalleryGrid Grid() const;
    // The side the pictures are asked at, in device pixels.
    int DeviceSide() const;

    // Makes row current and alone selected without the change event, as code
    // sets the list; -1 clears. It is scrolled into view.
    void SetCurrentQuietly(int row);
    // The selected rows in the list's order.
    std::vector<int> SelectedRows() const;
    // A thumbnail of row came in: its cell is drawn again if it shows.
    void PictureArrived(int row);

    // Only the rows keep says yes to are shown (in the list's order), asked
    // again whenever the rows change; none: every row. Rows left out are
    // neither selected nor current.
    void SetFilter(std::function<bool(int row)> keep);
    // What keep says may have changed: it is asked again of every row.
    void Refilter();
    bool Filtered() const { return bool(keep_); }
    // The rows shown, in the list's order.
    int ShownCount() const;
    int RowAt(int position) const { return keep_ ? shown_[std::size_t(position)] : position; }
    // Where row is among those shown; -1 when it is left out.
    int PositionOf(int row) const;
    // A printable key typed in the grid (not Space): the window opens its filter with it.
    std::function<void(const QString& typed)> OnType;
    // Ctrl+F.
    std::function<void()> OnFind;

    // The user moved the current entry (a click, a key, a screen reader):
    // run once the view's own handling of it is over.
    std::function<void()> OnCurrentChanged;
    // Enter or a double click on an entry, and Escape: the window takes over.
    std::function<void()> OnOpen;
    std::function<void()> OnLeave;
    // The Delete key: the window's command, never the view's own.
    std::function<void()> OnDeleteKey;
    // The file a thumbnail stands for, offered when it is dragged out
    // (text/uri-list); a drag carries every thumbnail selected.
    std::function<QUrl(int row)> DragUrl;
    // The day a thumbnail's file was written, drawn under its name.
    std::function<QString(int row)> DateOf;
    // What a drag of the selected thumbnails carries; nullptr for nothing.
    QMimeData* DragData() const;

    int RowsGeneration() const override { return generation_; }
    void ChooseAsUser(int row) override;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void setModel(QAbstractItemModel* model) override;
    void reset() override;
    void doItemsLayout() override;

protected:
    bool event(QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override { return PositionOf(index.row()) < 0; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void startDrag(Qt::DropActions supported) override;

private:
    int Count() const;
    int CellHeight() const;
    // Tells the pictures' holder what shows, when that changed.
    void AskPictures();
    // Ctrl+wheel, Ctrl++ and Ctrl+-: the next size of thumbnails up or down.
    void StepSide(int steps);
    static int SideStepOf(const QKeyEvent* key);
    void AskSoon();
    void PaintCell(QPainter& painter, int row, const QRect& cell, bool selected, bool current) const;

    std::function<bool(int row)> keep_;
    std::vector<int> shown_;  // with keep_: the rows it keeps
    GalleryPictures* pictures_ = nullptr;
    int side_ = 128;
    int generation_ = 0;
    bool quiet_ = false;          // the current entry is being set by code
    bool changePending_ = false;  // OnCurrentChanged is queued
    bool askPending_ = false;     // AskPictures is queued
    // What the holder was last told: the rows shown, their count and side.
    int askedFirst_ = -1, askedLast_ = -1, askedCount_ = -1, askedSide_ = -1;
};

}  // namespace platform
