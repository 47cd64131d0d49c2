// The gallery's grid: places by arithmetic, its keys and several-at-once
// selection, what it asks of the thumbnails' holder, and how a screen
// reader reads it.
#include <QAccessible>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <set>

#include "platform/widgets/GalleryView.h"
#include "platform/widgets/NameModel.h"

using namespace platform;

namespace {

// The longest a qWaitFor may take. Each wait returns as soon as its condition holds, so the full
// five seconds pass just when a test is about to fail.
constexpr int kDeadlineMs = 5000;

// Counting from 100000 keeps the number at six digits, so the names differ in their digits and not
// in length. Names(10) runs from eq100000.bmp to eq100009.bmp.
NameList Names(int count) {
    NameList names;
    for (int i = 0; i < count; ++i) names.push_back("eq" + std::to_string(100000 + i) + ".bmp");
    return names;
}

// Records what the view asks and draws; every picture is coming.
struct RecordingPictures : GalleryPictures {
    // Each request replaces the one before, so wanted is what the view wants now, not a history.
    // asks tells a first request, even an empty one, from none at all.
    void Want(const std::vector<int>& rows, int side) override {
        wanted = rows;
        wantedSide = side;
        ++asks;
    }
    // Being asked for a row's picture counts as drawing that row. A test that looks at one repaint
    // must therefore clear drawn first, or it sees the rows of earlier paints too.
    Picture PictureOf(int row) const override {
        drawn.insert(row);
        if (failed.count(row)) return {State::Failed, nullptr};
        return {};
    }
    std::vector<int> wanted;
    int wantedSide = 0;
    int asks = 0;
    // Mutable because PictureOf is const in the interface and still has to note the row.
    mutable std::set<int> drawn;
    std::set<int> failed;
};

// A gallery of count entries in a window of its own, 4 columns of 144 wide.
struct Gallery {
    // The width is four cells and 40 pixels over, 616 in all. The spare is less than a fifth
    // cell's 144, and a scroll bar no wider than 40 still leaves four columns, which the expected
    // entry numbers in the tests below rest on.
    explicit Gallery(int count, QSize size = {4 * 144 + 40, 420}) {
        model.Reset(Names(count));
        view.setModel(&model);
        view.SetPictures(&pictures);
        view.resize(size);
        view.show();
        // An EXPECT and not an ASSERT: gtest's fatal assertions return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setFocus();
        // Each test starts from entry 0 as the current one, set by the call that does not raise
        // OnCurrentChanged.
        view.SetCurrentQuietly(0);
    }
    int Current() const { return view.currentIndex().row(); }
    void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
        // visualRect answers in the viewport's coordinates, so the cell is scrolled into view
        // first. Otherwise the centre of a far cell would lie outside the viewport and the click
        // would miss it.
        view.scrollTo(model.index(row));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(model.index(row)).center());
    }
    NameModel model;
    RecordingPictures pictures;
    // Declared last so that it is destroyed first: the view holds pointers to model and pictures,
    // which must outlive it.
    GalleryView view{nullptr};
};

// The expected numbers by hand: 450 / 100 gives 4 columns, 10 entries fill 3 rows, and the 50
// pixels left over are halved to 25. Entry 5 is in row 1, column 1, so it starts at 25 + 100
// across and 80 down, or at 50 once scrolled by 30.
TEST(GalleryGrid, PlacesFollowFromTheNumberAlone) {
    const GalleryGrid grid{.cellWidth = 100, .cellHeight = 80, .width = 450, .height = 200, .count = 10};
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Left(), 25);  // the columns centred
    EXPECT_EQ(grid.Cell(5, 0), QRect(125, 80, 100, 80));
    EXPECT_EQ(grid.Cell(5, 30), QRect(125, 50, 100, 80));
    const struct {
        const char* what;
        QPoint at;
        // index is -1 where no entry lies, while nearest still names one. At (440, 85) the column
        // is held to the last, giving 7. At (330, 170) the place would be 11, past the end, giving
        // 9. Above the first row the answer is entry 0, even though x = 130 lies in column 1.
        int offset, index, nearest;
    } rows[] = {
        {"first cell", {30, 5}, 0, 0, 0},
        {"second row, second column", {130, 85}, 0, 5, 5},
        {"scrolled by a row", {130, 5}, 80, 5, 5},
        {"left of the cells", {10, 85}, 0, -1, 4},
        {"right of the cells", {440, 85}, 0, -1, 7},
        {"past the last entry", {330, 170}, 0, -1, 9},
        {"above the first row", {130, -5}, 0, -1, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(grid.IndexAt(row.at, row.offset), row.index) << row.what;
        EXPECT_EQ(grid.NearestAt(row.at, row.offset), row.nearest) << row.what;
    }
    // Both take a height in the viewport and the scroll offset. Scrolled by 90, the first row (0
    // to 79) is gone, so the top shows entry 4. The bottom falls at 290, in a row that does not
    // exist, so the answer is held to the last entry, 9.
    EXPECT_EQ(grid.FirstShown(0, 90), 4);
    EXPECT_EQ(grid.LastShown(200, 90), 9);
    // 50 / 100 is 0, but a window narrower than a cell still has one column, since a grid of none
    // could place no entry.
    EXPECT_EQ((GalleryGrid{.cellWidth = 100, .cellHeight = 80, .width = 50, .height = 10, .count = 3}.Columns()), 1);
}

TEST(GalleryView, KeysMoveAmongTheCellsAndSelectSeveral) {
    // 10 entries in 4 columns: rows 0-3, 4-7, 8-9.
    const struct {
        const char* what;
        int from;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        // Down from 7 would reach 11, which has no entry, but a row lies below, so it ends on 9.
        // Down from 8 stays, because 8 is already in the last row. Page down from 1 adds three
        // rows of four, 13, and is held to 9; page up from 9 gives -3 and is held to 0.
        int current;
        std::vector<int> selected;
    } rows[] = {
        {"right", 1, {{Qt::Key_Right, {}}}, 2, {2}},
        {"left at the first stays", 0, {{Qt::Key_Left, {}}}, 0, {0}},
        {"down keeps the column", 1, {{Qt::Key_Down, {}}}, 5, {5}},
        {"down into the short last row ends on its last", 7, {{Qt::Key_Down, {}}}, 9, {9}},
        {"down on the last row stays", 8, {{Qt::Key_Down, {}}}, 8, {8}},
        {"up", 6, {{Qt::Key_Up, {}}}, 2, {2}},
        {"up on the first row stays", 2, {{Qt::Key_Up, {}}}, 2, {2}},
        {"up from the first cell of the second row", 4, {{Qt::Key_Up, {}}}, 0, {0}},
        {"home", 6, {{Qt::Key_Home, {}}}, 0, {0}},
        {"end", 2, {{Qt::Key_End, {}}}, 9, {9}},
        {"page down, three rows a page", 1, {{Qt::Key_PageDown, {}}}, 9, {9}},
        {"page up", 9, {{Qt::Key_PageUp, {}}}, 0, {0}},
        {"shift+right twice", 2, {{Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, 4, {2, 3, 4}},
        {"shift+right across a row's end takes two, not a rectangle", 3, {{Qt::Key_Right, Qt::ShiftModifier}}, 4, {3, 4}},
        {"shift+down takes the entries between", 2, {{Qt::Key_Down, Qt::ShiftModifier}}, 6, {2, 3, 4, 5, 6}},
        {"ctrl moves without selecting, ctrl+space adds",
         1,
         {{Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier}, {Qt::Key_Space, Qt::ControlModifier}},
         3,
         {1, 3}},
    };
    for (const auto& row : rows) {
        // A new gallery for each case, so no selection or Shift range carries over from the one
        // before.
        Gallery g(10);
        // The entry set here is selected as well and is where a Shift selection starts: from 2,
        // Shift+Right twice selects 2, 3 and 4.
        g.view.SetCurrentQuietly(row.from);
        for (const auto& [key, modifiers] : row.keys) QTest::keyClick(&g.view, Qt::Key(key), modifiers);
        EXPECT_EQ(g.Current(), row.current) << row.what;
        EXPECT_EQ(g.view.SelectedRows(), row.selected) << row.what;
    }
}

// Moved beyond the cells shown, the grid scrolls as little as shows the
// current cell whole: a row of cells down from the last row shown, not a page.
TEST(GalleryView, KeysThatLeaveTheScreenScrollAsLittleAsShowsTheCellWhole) {
    // 100 entries in 4 columns; three rows shown whole, part of a fourth.
    const struct {
        const char* what;
        // With row 5 at the top, entries 20 to 31 are shown whole. So 29 is in the last whole row
        // and 21 in the first, and one step down or up leaves the screen.
        int fromRow, from;  // the row of cells at the top, the current entry
        Qt::Key key;
        int to;
        bool down;  // the cell comes to the bottom edge, else to the top
    } rows[] = {
        {"down from the last row shown scrolls by one row", 0, 9, Qt::Key_Down, 13, true},
        {"down from the last row shown, scrolled", 5, 29, Qt::Key_Down, 33, true},
        {"page down moves a whole page", 0, 1, Qt::Key_PageDown, 13, true},
        {"up from the first row shown scrolls by one row", 5, 21, Qt::Key_Up, 17, false},
        {"page up moves a whole page", 5, 21, Qt::Key_PageUp, 9, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Gallery g(100);
        const GalleryGrid grid = g.view.Grid();
        ASSERT_EQ(grid.Columns(), 4);
        ASSERT_EQ(grid.RowsShown(), 3);
        // The cases need a fourth row cut off by the bottom edge. If the height were an exact
        // number of rows, aligning a cell to the bottom and jumping by whole rows would look the
        // same.
        ASSERT_GT(grid.height, 3 * grid.cellHeight);
        g.view.SetCurrentQuietly(row.from);
        // Set after the current entry, so the top row is the one the case names, whatever making
        // an entry current did to the scroll position.
        g.view.verticalScrollBar()->setValue(row.fromRow * grid.cellHeight);
        QTest::keyClick(&g.view, row.key);
        ASSERT_EQ(g.Current(), row.to);
        const QRect cell = g.view.visualRect(g.model.index(row.to));
        EXPECT_TRUE(g.view.viewport()->rect().contains(cell)) << "shown whole";
        if (row.down) {
            // QRect::bottom() is the last pixel row inside the rectangle, hence height - 1. Entry
            // 13 is in row 3, so the offset here is four cell heights less the height of the
            // viewport.
            EXPECT_EQ(cell.bottom(), grid.height - 1);
        } else {
            EXPECT_EQ(cell.top(), 0);
        }
    }
}

// However the keyboard gives the zoom keys (+ with Shift or without, =
// where + is its shifted key, the keypad's), they size the thumbnails, and
// the window's shortcuts for them zoom nothing meanwhile.
TEST(GalleryView, EveryZoomKeySizesTheThumbnailsBeforeTheWindowsShortcuts) {
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int side;
    } rows[] = {
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, 192},
        {"Ctrl+Shift+= (+ on most layouts)", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 192},
        {"Ctrl+= (the + key without Shift)", Qt::Key_Equal, Qt::ControlModifier, 192},
        {"Ctrl and the keypad's +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 192},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, 128},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Gallery g(20);
        // Starts one step away from the expected side, so a key that does nothing fails the case:
        // 128 is reached from 192, and 192 from 128.
        g.view.SetSide(row.side == 128 ? 192 : 128);
        int zoomed = 0;
        for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal, Qt::CTRL | Qt::Key_Minus}) {
            // Qt offers a key to the focused widget as a shortcut override before it fires a
            // shortcut. These stand in for the window's own, so zoomed stays 0 just when the view
            // claims the key. The view is their parent and deletes them.
            auto* shortcut = new QShortcut(QKeySequence(keys), &g.view);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, [&zoomed] { ++zoomed; });
        }
        QTest::keyClick(&g.view, row.key, row.modifiers);
        EXPECT_EQ(g.view.Side(), row.side);
        EXPECT_EQ(zoomed, 0);
    }
}

// A plain click selects one entry and sets where a Shift range starts, so 1 and then Shift on 6
// takes the entries between. Ctrl turns a single entry round: 3 goes out, 9 comes in. The last
// plain click drops the whole selection for 8.
TEST(GalleryView, ClicksWithShiftAndCtrlSelectSeveral) {
    Gallery g(10);
    g.Click(1);
    g.Click(6, Qt::ShiftModifier);
    EXPECT_EQ(g.view.SelectedRows(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    g.Click(3, Qt::ControlModifier);
    EXPECT_EQ(g.view.SelectedRows(), (std::vector<int>{1, 2, 4, 5, 6}));
    g.Click(9, Qt::ControlModifier);
    EXPECT_EQ(g.view.SelectedRows(), (std::vector<int>{1, 2, 4, 5, 6, 9}));
    EXPECT_EQ(g.Current(), 9);
    g.Click(8);
    EXPECT_EQ(g.view.SelectedRows(), (std::vector<int>{8}));
}

TEST(GalleryView, TheUsersMovesAreToldOnceTheirHandlingIsOverAndCodesAreNot) {
    Gallery g(10);
    std::vector<int> told;
    g.view.OnCurrentChanged = [&] { told.push_back(g.Current()); };
    g.view.SetCurrentQuietly(4);
    // Lets a notice that was merely queued arrive. Without this the check below would pass even if
    // SetCurrentQuietly did tell.
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.empty());
    QTest::keyClick(&g.view, Qt::Key_Right);
    // Checked before the event loop runs again. A handler called from inside the key's handling
    // would already have filled told.
    EXPECT_TRUE(told.empty()) << "told inside the key's own handling";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, kDeadlineMs));
    // Compared as a whole list, so a second notice for the same move would fail too.
    EXPECT_EQ(told, std::vector<int>{5});
    g.Click(7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }, kDeadlineMs));
    EXPECT_EQ(told.back(), 7);
}

TEST(GalleryView, ItsKeysReachItBeforeTheWindowsShortcutsAndDeleteReachesTheWindow) {
    Gallery g(10);
    int windowLeft = 0, deleted = 0, opened = 0, left = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Left), &g.view);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++windowLeft; });
    // Delete has a window shortcut as well, with nothing connected to it. The count comes from the
    // view's OnDeleteKey, which must be called once in spite of that shortcut.
    auto* deleteShortcut = new QShortcut(QKeySequence(Qt::Key_Delete), &g.view);
    deleteShortcut->setContext(Qt::WindowShortcut);
    g.view.OnDeleteKey = [&] { ++deleted; };
    g.view.OnOpen = [&] { ++opened; };
    g.view.OnLeave = [&] { ++left; };
    g.view.SetCurrentQuietly(3);
    QTest::keyClick(&g.view, Qt::Key_Left);
    EXPECT_EQ(windowLeft, 0);
    EXPECT_EQ(g.Current(), 2);
    QTest::keyClick(&g.view, Qt::Key_Delete);
    QTest::keyClick(&g.view, Qt::Key_Return);
    // Return and the keypad's Enter are different key codes in Qt, so each is pressed; together
    // they make the two opens expected below.
    QTest::keyClick(&g.view, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&g.view, Qt::Key_Escape);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(g.Current(), 2) << "the window's keys move nothing in the grid";
    QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, g.view.visualRect(g.model.index(5)).center());
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(g.Current(), 5);
    // A double click on no cell opens nothing.
    QTest::mouseDClick(g.view.viewport(), Qt::LeftButton, {}, QPoint(g.view.viewport()->width() - 2, 2));
    EXPECT_EQ(opened, 3);
}

TEST(GalleryView, OnlyTheCellsOnScreenAreDrawnAndAskedForTheVisibleFirst) {
    Gallery g(10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.pictures.asks > 0; }, kDeadlineMs));
    const GalleryGrid grid = g.view.Grid();
    // The most cells a screen can show when it starts at a whole row: the whole rows and one cut
    // off at the bottom. With 4 columns and 3 whole rows that is 16.
    const int shown = grid.Columns() * (grid.RowsShown() + 1);
    // Drops the rows painted while the window was coming up, so the count below belongs to the one
    // repaint.
    g.pictures.drawn.clear();
    g.view.viewport()->repaint();
    ASSERT_FALSE(g.pictures.drawn.empty());
    EXPECT_LE(int(g.pictures.drawn.size()), shown);
    EXPECT_EQ(*g.pictures.drawn.begin(), 0);
    // Visible ones in their order, then a screenful below; nothing above the first.
    ASSERT_GE(g.pictures.wanted.size(), std::size_t(2 * grid.Columns()));
    // Place i holding row i proves two things at once: the order runs downwards from the first
    // visible entry, and no row is skipped or asked for twice.
    for (int i = 0; i < int(g.pictures.wanted.size()); ++i) EXPECT_EQ(g.pictures.wanted[std::size_t(i)], i);
    EXPECT_LE(int(g.pictures.wanted.size()), 2 * shown);

    // Scrolled to the middle: the new screen first, the screens either side after, no more.
    g.view.scrollTo(g.model.index(5000), QAbstractItemView::PositionAtTop);
    // asks is already above 0 here, so the wait is for a request that starts elsewhere than at row
    // 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.pictures.wanted.empty() && g.pictures.wanted.front() != 0; }, kDeadlineMs));
    const int first = g.pictures.wanted.front();
    EXPECT_EQ(first, grid.FirstShown(0, g.view.verticalScrollBar()->value()));
    EXPECT_LE(first, 5000);
    // Room for three screens: the one shown, one above and one below.
    EXPECT_LE(int(g.pictures.wanted.size()), 3 * shown);
    for (int row : g.pictures.wanted) EXPECT_LT(std::abs(row - 5000), 2 * shown) << row;
    g.pictures.drawn.clear();
    g.view.viewport()->repaint();
    for (int row : g.pictures.drawn) EXPECT_LT(std::abs(row - 5000), shown) << row;

    // Hidden, it wants nothing.
    g.view.hide();
    // Checked with no wait, so hiding must withdraw the request at once. wanted was filled before,
    // and just a call of Want with no rows empties it.
    EXPECT_TRUE(g.pictures.wanted.empty());
}

TEST(GalleryView, LargerCellsAskForLargerPictures) {
    Gallery g(50, {1000, 700});
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.pictures.asks > 0; }, kDeadlineMs));
    EXPECT_EQ(g.pictures.wantedSide, g.view.DeviceSide());
    EXPECT_EQ(g.view.Side(), 128);
    const int columns = g.view.Grid().Columns();
    // 120 is one notch of an ordinary mouse wheel in Qt's units; turned away from the user with
    // Ctrl held, it is one step larger, from 128 to 192.
    QWheelEvent wheel(QPointF(10, 10), g.view.viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(g.view.viewport(), &wheel);
    EXPECT_EQ(g.view.Side(), 192);
    EXPECT_LT(g.view.Grid().Columns(), columns);
    // The side changes at once, but the request for the new size follows later, so it is waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.pictures.wantedSide == g.view.DeviceSide(); }, kDeadlineMs));
    EXPECT_GT(g.pictures.wantedSide, 128);
    // The zoom keys too, and never past the largest or the smallest.
    auto* zoom = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), &g.view);
    zoom->setContext(Qt::WindowShortcut);
    QTest::keyClick(&g.view, Qt::Key_Plus, Qt::ControlModifier);
    // The first press goes from 192 to 256; this one finds the largest side and must leave it
    // there. Below, three presses of minus cover two steps, 256 to 192 to 128, and the third must
    // change nothing.
    QTest::keyClick(&g.view, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(g.view.Side(), 256);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&g.view, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(g.view.Side(), 128);
}

TEST(GalleryView, AScreenReaderHearsAListOfItsEntriesNamedAndDescribed) {
    Gallery g(0);
    NameList names;
    names.push_back("eq000001.bmp");
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 2
    // would join \xff. The byte 0xFF cannot occur in valid UTF-8.
    names.push_back(std::string("eq\xff" "2\n.bmp"));  // not text, and a newline
    g.model.Describe = [](int row) { return row == 0 ? QStringLiteral("1920 × 1080 · 6.2 MB") : QString(); };
    g.model.Reset(std::move(names));
    g.view.setAccessibleName(QStringLiteral("Gallery"));
    g.view.SetCurrentQuietly(1);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&g.view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Gallery"));
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("eq000001.bmp"));
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), QStringLiteral("1920 × 1080 · 6.2 MB"));
    // Compared with the model's own Heard, so the test does not fix how the bad byte is spelled,
    // just that the list and the model agree.
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), g.model.Heard(1));
    EXPECT_FALSE(list->child(1)->text(QAccessible::Name).contains(u'\n'));
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_TRUE(list->child(1)->state().focused);
    EXPECT_FALSE(list->child(0)->state().selected);
    // Its action chooses the entry as a click does.
    bool told = false;
    g.view.OnCurrentChanged = [&] { told = true; };
    list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(g.Current(), 0);
    EXPECT_EQ(g.view.SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, kDeadlineMs));
}

// A thumbnail that comes in is drawn at once wherever its cell shows: the
// first, the last of a short gallery, the last of the row shown in part at
// the bottom. Only its cell is drawn again.
TEST(GalleryView, ACellOnScreenIsDrawnAgainWhenItsThumbnailArrives) {
    const struct {
        const char* what;
        int count;
        // A function of the grid, because the last cell on screen depends on the height of the
        // cells. With three whole rows of four and part of a fourth it is entry 15.
        std::function<int(const GalleryGrid&)> row;
    } rows[] = {
        {"the first cell", 100, [](const GalleryGrid&) { return 0; }},
        {"the last entry", 10, [](const GalleryGrid&) { return 9; }},
        {"the last cell on screen, shown in part",
         100, [](const GalleryGrid& grid) { return grid.LastShown(grid.height, 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Gallery g(row.count);
        // Waits for the first request and the first paint, so neither falls into the part that is
        // measured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.pictures.asks > 0 && !g.pictures.drawn.empty(); }, kDeadlineMs));
        const GalleryGrid grid = g.view.Grid();
        const int arrived = row.row(grid);
        // intersects and not contains, since the third case is a cell shown in part.
        ASSERT_TRUE(g.view.viewport()->rect().intersects(g.view.visualRect(g.model.index(arrived))));
        // Runs the repaints still pending before drawn is cleared. Left in the queue, they would
        // add other rows and fail the exact comparison below.
        QCoreApplication::processEvents();
        g.pictures.drawn.clear();
        g.view.PictureArrived(arrived);
        EXPECT_TRUE(QTest::qWaitFor([&] { return g.pictures.drawn.count(arrived) == 1; }, kDeadlineMs));
        EXPECT_EQ(g.pictures.drawn, std::set<int>{arrived});
    }
}

TEST(GalleryView, AFailedPictureIsDrawnAsAPlainSign) {
    Gallery g(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g.pictures.asks > 0; }, kDeadlineMs));
    const QRect cell = g.view.visualRect(g.model.index(1));
    const QImage coming = g.view.viewport()->grab(cell).toImage();
    // The holder's answer changes first and the view is told after, as a repaint asks PictureOf
    // again.
    g.pictures.failed.insert(1);
    g.view.PictureArrived(1);
    QCoreApplication::processEvents();
    const QImage failed = g.view.viewport()->grab(cell).toImage();
    EXPECT_NE(coming, failed);
    // The same sign as any other failed entry's.
    g.pictures.failed.insert(2);
    g.view.PictureArrived(2);
    const QImage other = g.view.viewport()->grab(g.view.visualRect(g.model.index(2))).toImage();
    // The two entries have different names, so the label is kept out of the comparison. The box is
    // 128 wide with 8 on either side, which makes up the cell's 144. Neither entry is the current
    // one, 0, so no highlight sets them apart.
    const QRect box(8, 6, 128, 96);  // the thumbnail's box, without the name below
    EXPECT_EQ(failed.copy(box), other.copy(box));
}

TEST(GalleryView, ANameWithALineBreakIsDrawnOnOneLine) {
    // A name is bytes: a newline in it must not push half the label out of its cell.
    Gallery g(0);
    NameList names;
    // The first two names differ in one byte, a newline against a space, so equal images show that
    // the break is drawn as a space would be.
    for (const char* name : {"eq\n1.bmp", "eq 1.bmp", "eq2.bmp"}) names.push_back(name);
    g.model.Reset(names);
    // Makes the third entry current, so that neither of the two compared is drawn as the selected
    // one.
    g.view.SetCurrentQuietly(2);
    QCoreApplication::processEvents();
    const QImage broken = g.view.viewport()->grab(g.view.visualRect(g.model.index(0))).toImage();
    const QImage spaced = g.view.viewport()->grab(g.view.visualRect(g.model.index(1))).toImage();
    EXPECT_EQ(broken, spaced);
}

}  // namespace
