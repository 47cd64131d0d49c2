#pragma once
// A list view whose rows all have one height and one column, scrolled a whole
// row at a time. Every place follows from a row's number by arithmetic, so
// nothing the view does costs more with more rows: a name that arrives in a
// folder of a million is one row more, not a million rows laid out again (as
// the toolkit's own list view does on every insert).
#include <QAbstractItemView>
#include <QAccessible>

namespace platform {

class RowListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent);

    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }
    // The rows the viewport shows whole (at least one, so that paging moves).
    int RowsShown() const;
    int TopRow() const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int RowCount() const;
    void Announce(QAccessible::Event kind, int row);

    int rowHeight_ = 16;
    bool removalPending_ = false;  // the bar's update after removals is queued
    bool removedSeen_ = false;     // and one of them was on screen
};

}  // namespace platform
