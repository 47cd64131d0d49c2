#pragma once
// Where the gallery's cells are: every place follows from an entry's number
// by arithmetic, so nothing costs more with more entries. The cells fill the
// width in whole columns, centred, and the rows stack from the top; the
// offset is how far the grid is scrolled, in pixels.
#include <QPoint>
#include <QRect>
#include <algorithm>

namespace platform {

struct GalleryGrid {
    int cellWidth = 1;
    int cellHeight = 1;
    int width = 0;   // the viewport's
    int height = 0;
    int count = 0;   // entries

    int Columns() const { return std::max(1, width / cellWidth); }
    int Rows() const { return (count + Columns() - 1) / Columns(); }
    int ContentHeight() const { return Rows() * cellHeight; }
    int Left() const { return std::max(0, (width - Columns() * cellWidth) / 2); }
    // The rows the viewport shows whole (at least one, so that paging moves).
    int RowsShown() const { return std::max(1, height / cellHeight); }

    // The cell of entry index, in viewport coordinates.
    QRect Cell(int index, int offset) const {
        const int columns = Columns();
        return {Left() + index % columns * cellWidth, index / columns * cellHeight - offset, cellWidth, cellHeight};
    }
    // The entry whose cell holds point; -1 for none (a gap, past the last).
    int IndexAt(QPoint point, int offset) const {
        const int x = point.x() - Left();
        const int y = point.y() + offset;
        if (x < 0 || y < 0 || x >= Columns() * cellWidth) return -1;
        const int index = y / cellHeight * Columns() + x / cellWidth;
        return index < count ? index : -1;
    }
    // The entry nearest point in reading order, for a range's end: a point
    // left of the cells is the row's first, right of them its last, above
    // the first row the first entry, past the last entry the last.
    int NearestAt(QPoint point, int offset) const {
        if (count == 0) return -1;
        const int y = point.y() + offset;
        if (y < 0) return 0;
        const int row = y / cellHeight;
        const int column = std::clamp((point.x() - Left()) / cellWidth, 0, Columns() - 1);
        const int x = point.x() - Left();
        return std::min(count - 1, row * Columns() + (x < 0 ? 0 : column));
    }
    // The entries whose cells the band [top, bottom) of the viewport meets.
    int FirstShown(int top, int offset) const { return std::max(0, (top + offset) / cellHeight) * Columns(); }
    int LastShown(int bottom, int offset) const {
        if (count == 0) return -1;
        const int row = std::max(0, (bottom - 1 + offset) / cellHeight);
        return std::min(count - 1, (row + 1) * Columns() - 1);
    }
};

}  // namespace platform
