// The picture list's view once it is scrolled: where its rows are, what the
// screen shows of them, and how its keys move and scroll it.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/widgets/NameModel.h"
#include "platform/widgets/RowListView.h"
#include "tests/support/QtPrinters.h"

using namespace platform;

namespace {

constexpr int kRowHeight = 16;
constexpr int kDeadlineMs = 5000;

NameList Names(int from, int count) {
    NameList names;
    for (int i = from; i < from + count; ++i) names.push_back("eq" + std::to_string(100000 + i) + ".bmp");
    return names;
}

bool OneColour(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    return true;
}

// count names from the first one's number, in a window of its own whose
// viewport is rows rows high (and part more).
struct List {
    List(int from, int count, int rows, int part = 0) {
        model.Reset(Names(from, count));
        view.setModel(&model);
        view.SetRowHeight(kRowHeight);
        // No entry takes the focus's mark: two lists are compared pixel for pixel.
        view.setFocusPolicy(Qt::NoFocus);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(200, rows * kRowHeight + part + 2 * view.frameWidth());
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    int Top() const { return view.TopRow(); }
    int Current() const { return view.currentIndex().row(); }
    QRect Rect(int row) const { return view.visualRect(model.index(row)); }
    // What the screen holds of the viewport: the window's own pixels, as
    // scrolls and updates left them, not a painting made afresh.
    QImage Shown() const {
        return view.screen()->grabWindow(view.winId()).toImage().copy(view.viewport()->geometry());
    }
    NameModel model;
    RowListView view{nullptr};
};

TEST(RowListView, ScrolledRowsArePlacedAndPaintedWhereTheyShow) {
    List list(0, 100, 10);
    ASSERT_EQ(list.view.RowsShown(), 10);
    // A jump of the bar, a row down and up (the screen's pixels moved, a row
    // painted anew), a page.
    for (const int top : {37, 38, 37, 47, 0}) {
        SCOPED_TRACE(top);
        list.view.verticalScrollBar()->setValue(top);
        ASSERT_EQ(list.Top(), top);
        EXPECT_EQ(list.Rect(top), QRect(0, 0, list.view.viewport()->width(), kRowHeight));
        EXPECT_EQ(list.Rect(top + 3).top(), 3 * kRowHeight);
        EXPECT_EQ(list.view.indexAt(QPoint(5, 3 * kRowHeight + 5)).row(), top + 3);
        // The same names unscrolled, in a list of their own, are what it shows.
        const List unscrolled(top, 100 - top, 10);
        const QImage expected = unscrolled.Shown();
        ASSERT_EQ(expected.size(), list.view.viewport()->size());
        ASSERT_FALSE(OneColour(expected)) << "names painted";
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.Shown() == expected; }, kDeadlineMs));
    }
}

TEST(RowListView, KeysMoveTheCurrentRowAndScrollAsLittleAsShowsItWhole) {
    // 100 entries, 10 rows shown whole; the second viewport shows part of an eleventh.
    const struct {
        const char* what;
        int part;  // pixels of a row shown in part
        int top, from;
        Qt::Key key;
        int current, topAfter;
    } rows[] = {
        {"down from the last row shown scrolls by one row", 0, 0, 9, Qt::Key_Down, 10, 1},
        {"down from the last row shown, scrolled", 0, 40, 49, Qt::Key_Down, 50, 41},
        {"down onto the row shown in part scrolls it whole", 8, 0, 9, Qt::Key_Down, 10, 1},
        {"down inside the rows shown scrolls nothing", 0, 40, 45, Qt::Key_Down, 46, 40},
        {"up from the first row shown scrolls by one row", 0, 40, 40, Qt::Key_Up, 39, 39},
        {"page down moves a whole page", 0, 0, 0, Qt::Key_PageDown, 10, 1},
        {"page down, scrolled", 0, 40, 45, Qt::Key_PageDown, 55, 46},
        {"page up moves a whole page", 0, 40, 45, Qt::Key_PageUp, 35, 35},
        {"end shows the last entry whole", 0, 0, 3, Qt::Key_End, 99, 90},
        {"end with a row shown in part", 8, 0, 3, Qt::Key_End, 99, 90},
        {"home", 0, 40, 45, Qt::Key_Home, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        List list(0, 100, 10, row.part);
        ASSERT_EQ(list.view.RowsShown(), 10);
        list.view.setCurrentIndex(list.model.index(row.from));
        list.view.verticalScrollBar()->setValue(row.top);
        ASSERT_EQ(list.Top(), row.top);
        QTest::keyClick(&list.view, row.key);
        EXPECT_EQ(list.Current(), row.current);
        EXPECT_EQ(list.Top(), row.topAfter);
        EXPECT_TRUE(list.view.viewport()->rect().contains(list.Rect(row.current))) << "shown whole";
    }
}

}  // namespace
