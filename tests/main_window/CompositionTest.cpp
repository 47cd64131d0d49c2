/*
 * Checks the main window as built: where each control stands, what it says, how the dialogs are
 * set up, and how menu, keyboard and screen reader reach it. The first tests make a TfMain of
 * their own and never show it, so they see the design geometry and the initial states. The later
 * ones use the fixture: pictures are added first, then Start() brings up the window, and C() and
 * W() reach its controls and the window itself. The save dialog is built through
 * platform::BuildSaveDialog and examined as a widget, without waiting for an answer from a user.
 */
#include <QAccessible>
#include <QApplication>
#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <variant>

#include "WindowFixture.h"
#include "main_window/Composition.h"
#include "main_window/SeveralRules.h"

using namespace main_window;

namespace {

// TEST_F needs a plain identifier for its suite, so this class carries the same name as the
// function main_window::Composition(). Inside the tests the bare name means the class, which is
// why calls to the function are written with their namespace.
class Composition : public testsupport::WindowFixture {};

// Each control as the window's design gives it, typed out here rather than
// read from the table that builds the window: a slip in that table must show.
// For a control aligned to an edge only its width or height is fixed.
struct Designed {
    const char* name;
    const char* parent;  // "fMain": the window
    // The value "at" is used too, for the labels: only the top left corner is fixed, and the size
    // is left to the text.
    const char* edge;    // "" for a fixed place; else "left", "right", "top", "bottom" or "fill"
    // Parts that do not apply are zero and are not compared. In the Status row {0, 0, 0, 19} only
    // the height 19 counts; a "fill" row leaves it all empty.
    QRect place;         // the fixed place; for an edge, its width or height
    const char* hint;
    bool enabled;
    bool visible;
};

// Rows are looked up by name, so their order is free, but their number is not: it must equal the
// size of the table that builds the window. A control added there needs a row here as well.
const Designed kDesigned[] = {
    {"Status", "fMain", "bottom", {0, 0, 0, 19}, "", true, true},
    {"Panel4", "fMain", "right", {0, 0, 90, 0}, "", true, true},
    {"bView", "Panel4", "", {2, 44, 75, 25}, "View Picture at Max Size", false, true},
    {"bCopy", "Panel4", "", {2, 116, 75, 25}, "Copy Picture to Folder", false, true},
    {"bMove", "Panel4", "", {2, 152, 75, 25}, "Move Picture to Folder", false, true},
    {"bDelete", "Panel4", "", {2, 188, 75, 25}, "Delete Picture", false, true},
    {"Panel3", "Panel4", "bottom", {0, 0, 0, 34}, "", true, true},
    {"bExit", "Panel3", "", {2, 4, 75, 25}, "Exit programme", true, true},
    {"xScale", "Panel4", "", {2, 24, 75, 17}, "Scale Picture to fit Window (if needed)", true, true},
    {"bEdit", "Panel4", "", {2, 79, 75, 25}, "Launch default Bitmap Editor", false, true},
    {"Panel2", "fMain", "left", {0, 0, 140, 0}, "", true, true},
    {"Label1", "Panel2", "at", {8, 28, 0, 0}, "Select Picture File", true, true},
    {"cFile", "Panel2", "", {8, 44, 121, 308}, "", true, true},
    {"Panel5", "fMain", "fill", {}, "", true, true},
    {"Panel1", "Panel5", "fill", {}, "", true, true},
    {"iPic", "Panel1", "", {0, 1, 400, 300}, "", true, true},
    {"pHScroll", "Panel1", "", {0, 286, 401, 15}, "", true, false},
    {"pVScroll", "Panel1", "", {386, 0, 15, 285}, "", true, false},
    {"Panel6", "Panel5", "top", {0, 0, 0, 45}, "", true, true},
    {"Label2", "Panel6", "at", {0, 28, 0, 0}, "", true, true},
    {"Panel7", "Panel5", "bottom", {0, 0, 0, 87}, "", true, true},
    {"Panel8", "Panel7", "left", {0, 0, 160, 0}, "", true, true},
    {"bFirst", "Panel8", "", {0, 1, 75, 25}, "Go to First Picture", false, true},
    {"bBack", "Panel8", "", {84, 1, 75, 25}, "Go Back to Previous Picture", false, true},
    {"Panel9", "Panel7", "right", {0, 0, 171, 0}, "", true, true},
    {"bNext", "Panel9", "", {11, 1, 75, 25}, "Go to Next Picture", false, true},
    {"bLast", "Panel9", "", {95, 1, 75, 25}, "Go to Last Picture", false, true},
};

// Walks the rows against the built window, then checks what the rows leave out: captions, initial
// values and the geometry that results from aligning the panels.
TEST_F(Composition, EveryControlStandsAsTheDesignSays) {
    TfMain w;  // not shown: the design size, before any layout pass of a showing
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_EQ(w.windowTitle(), "Lumivale");
    // The loop below finds a control that is missing or renamed; only this count finds one that
    // was added to the table without a row here.
    EXPECT_EQ(main_window::Composition().size(), std::size(kDesigned));
    for (const Designed& d : kDesigned) {
        SCOPED_TRACE(d.name);
        auto* c = w.findChild<QWidget*>(d.name);
        // An ASSERT ends the whole test, so the rows after a missing control are not checked in
        // that run. Going on would dereference null.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parentWidget()->objectName(), QString(d.parent));
        const std::string edge = d.edge;
        // The tests on edge pick what is compared. A "fill" row matches none of them, so its size
        // is covered only by the Panel1 check further down, which depends on Panel5 as well.
        if (edge.empty()) {
            EXPECT_EQ(c->geometry(), d.place);
        }
        if (edge == "at") {
            EXPECT_EQ(c->pos(), d.place.topLeft());
        }
        if (edge == "left" || edge == "right") {
            EXPECT_EQ(c->width(), d.place.width());
        }
        if (edge == "top" || edge == "bottom") {
            EXPECT_EQ(c->height(), d.place.height());
        }
        EXPECT_EQ(c->toolTip(), QString(d.hint));
        EXPECT_EQ(c->isEnabled(), d.enabled);
        // isVisible() would be false for every control here, since the window is not shown.
        // isHidden() tells only whether the control itself was hidden, which is what sets the two
        // scroll bars apart.
        EXPECT_EQ(!c->isHidden(), d.visible);
    }
    EXPECT_EQ(w.ControlsForTests().bView->text(), "&View");
    EXPECT_EQ(w.ControlsForTests().bExit->text(), "E&xit");
    EXPECT_EQ(w.ControlsForTests().xScale->text(), "&Scale");
    EXPECT_TRUE(w.ControlsForTests().xScale->isChecked());
    EXPECT_EQ(w.ControlsForTests().Label1->text(), "&Picture:");
    EXPECT_EQ(w.ControlsForTests().Label2->text(), "Preview:");
    // Together these two lines ask for exactly one leading space.
    EXPECT_TRUE(w.ControlsForTests().Status->text().startsWith(" "));
    EXPECT_FALSE(w.ControlsForTests().Status->text().startsWith("  "));
    EXPECT_EQ(w.ControlsForTests().cFile->Mask(), "eq*.bmp");
    EXPECT_EQ(w.ControlsForTests().iPic->geometry(), QRect(0, 1, 400, 300));
    EXPECT_EQ(w.ControlsForTests().pHScroll->Max(), 100);
    EXPECT_EQ(w.ControlsForTests().pHScroll->Position(), 0);
    // The columns: list on the left, view in the middle, commands on the right, status across.
    EXPECT_EQ(w.ControlsForTests().Panel2->geometry(), QRect(0, 0, 140, 461));
    // The numbers follow from 640 by 480: the status takes 19 from the height and leaves 461, and
    // the right column starts at 640 - 90 = 550.
    EXPECT_EQ(w.ControlsForTests().Panel4->geometry(), QRect(550, 0, 90, 461));
    EXPECT_EQ(w.ControlsForTests().Status->geometry(), QRect(0, 461, 640, 19));
    // Relative to Panel5, which is 640 - 140 - 90 = 410 wide and 461 high. Panel6 takes 45 at the
    // top and Panel7 87 at the bottom, so 461 - 45 - 87 = 329 remain.
    EXPECT_EQ(w.ControlsForTests().Panel1->geometry(), QRect(0, 45, 410, 329));
    EXPECT_EQ(w.ControlsForTests().Panel3->geometry(), QRect(0, 427, 90, 34));
    // Right aligned in the 410 wide Panel7: 410 - 171 = 239.
    EXPECT_EQ(w.ControlsForTests().Panel9->geometry(), QRect(239, 0, 171, 87));
    EXPECT_EQ(w.font().pixelSize(), 11);
}

// The table names each control once: its field holds the control of that
// name, and so does each menu item's, in the menu's order.
TEST_F(Composition, EachRowFillsTheFieldOfItsName) {
    TfMain w;
    TfMainControls& c = w.ControlsForTests();
    for (const ControlSpec& spec : main_window::Composition()) {
        SCOPED_TRACE(spec.name);
        // The field is a variant of pointers to members, one alternative per control type. The
        // generic lambda is compiled for each of them, and the stated return type brings them all
        // to one pointer type.
        const QWidget* held = std::visit([&c](auto field) -> const QWidget* { return c.*field; }, spec.field);
        ASSERT_NE(held, nullptr);
        // Compares the pointers, so a row whose field belongs to another control fails even if
        // both controls have the same type.
        EXPECT_EQ(held, w.findChild<QWidget*>(spec.name));
    }
    const QList<QAction*> items = c.PopupMenu1->actions();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(std::size_t(items.size()), PopupMenuItems().size());
    for (std::size_t i = 0; i < PopupMenuItems().size(); ++i) {
        const MenuItemSpec& spec = PopupMenuItems()[i];
        SCOPED_TRACE(spec.name);
        EXPECT_EQ(c.*spec.field, items[qsizetype(i)]);
        EXPECT_EQ(items[qsizetype(i)]->objectName(), spec.name);
    }
}

TEST_F(Composition, DialogsAndTheSizeLimiterAreSetUp) {
    TfMain w;
    EXPECT_EQ(w.ControlsForTests().dSave.Title, "Save as");
    EXPECT_EQ(w.ControlsForTests().dSave.DefaultExt, ".bmp");
    EXPECT_EQ(w.ControlsForTests().dSave.Filter, "Bitmaps (*.bmp)|*.bmp");
    EXPECT_TRUE(w.ControlsForTests().dSave.OverwritePrompt && w.ControlsForTests().dSave.HideReadOnly && w.ControlsForTests().dSave.PathMustExist);
    EXPECT_EQ(w.ControlsForTests().dPath->Title, "Please Select the Folder where EverQuest is Installed:");
    // The set must hold this one option and no other.
    EXPECT_EQ(w.ControlsForTests().dPath->Options, components::TBrowseForFolderDialogOptions{components::bfoDriveOnly});
    EXPECT_TRUE(w.ControlsForTests().zLim->Active());
    EXPECT_FALSE(w.ControlsForTests().zLim->AutoTrack);
    EXPECT_EQ(w.ControlsForTests().zLim->MaxWidth(), 1600);
    EXPECT_EQ(w.ControlsForTests().zLim->MaxHeight(), 1200);
    // The lower limit is the design size itself, so the window can grow from its first size but
    // not shrink below it.
    EXPECT_EQ(w.ControlsForTests().zLim->MinWidth(), 640);
    EXPECT_EQ(w.ControlsForTests().zLim->MinHeight(), 480);
    const auto save = platform::BuildSaveDialog({&w, "Copy to", "eq1.bmp", "/tmp", ".bmp", "Bitmaps (*.bmp)|*.bmp"});
    EXPECT_EQ(save->windowTitle(), "Copy to");
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    // The extension is passed with its dot, but QFileDialog keeps the suffix without it.
    EXPECT_EQ(save->defaultSuffix(), "bmp");
    // The filter string alternates a label and its patterns, split by bars. Only the label becomes
    // a name filter, so one pair gives one entry.
    EXPECT_EQ(save->nameFilters(), QStringList{"Bitmaps (*.bmp)"});
    // The replace question is asked on the final name, after the dialog (AcceptSaveChoice).
    EXPECT_TRUE(save->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_FALSE(save->testOption(QFileDialog::ReadOnly));
}

TEST_F(Composition, CopysDialogOffersBitmapsFirstThenPngAndJpegAndANameTakesTheChosenType) {
    TfMain w;
    const auto save = platform::BuildSaveDialog(
        {&w, "Copy to", "eq1.bmp", folders.Root(), ".bmp", "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png|JPEG (*.jpg *.jpeg)|*.jpg;*.jpeg"});
    EXPECT_EQ(save->nameFilters(), (QStringList{"Bitmaps (*.bmp)", "PNG (*.png)", "JPEG (*.jpg *.jpeg)"}));
    EXPECT_EQ(save->selectedNameFilter(), "Bitmaps (*.bmp)");
    // These are the object names inside Qt's own widget dialog. A native dialog would not offer
    // them, and the ASSERTs would stop the test.
    auto* types = save->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    auto* name = save->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    // As a user picks a type in the list: the proposed name follows it, and
    // a name typed without an extension takes it.
    types->setCurrentIndex(1);
    // setCurrentIndex() does not emit the activated signals, which belong to a choice made by the
    // user, so the test emits both by hand.
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    EXPECT_EQ(name->text(), "eq1.png");
    name->setText("share");
    // value(0) gives an empty string for an empty list, so a dialog without a selection fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), "share.png");
}

TEST_F(Composition, CopysDialogOffersTheSizeBesideTheTypeNamedAndReachedFromTheKeyboard) {
    TfMain w;
    const auto save = platform::BuildSaveDialog(
        {&w, "Copy to", "eq1.bmp", folders.Root(), ".bmp", "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png"},
        main_window::CopySizeChoice({platform::CopySize::Kind::Width, 1280}));
    auto* types = save->findChild<QComboBox*>("fileTypeCombo");
    auto* sizes = save->findChild<QComboBox*>("copySizeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_NE(sizes, nullptr);
    QStringList items;
    for (int i = 0; i < sizes->count(); ++i) items << sizes->itemText(i);
    EXPECT_EQ(items, (QStringList{"Full size", "Half size", "1920 wide", "1280 wide"}));
    EXPECT_EQ(sizes->currentText(), "1280 wide");  // the last choice
    EXPECT_TRUE(sizes->isEditable());                 // a width of the user's own is typed
    // A screen reader hears its name: its own, and the label it is labelled
    // by (on Linux a box's accessible name is its text, as the type's is),
    // which gives it a key too.
    EXPECT_EQ(sizes->accessibleName(), "Size");
    const auto labels = save->findChildren<QLabel*>();
    // The label is found through its buddy, the link that makes Alt with its underlined letter
    // move the focus to the box.
    const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == sizes; });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text(), "Si&ze:");
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(sizes);
    ASSERT_NE(reader, nullptr);
    QStringList labelledBy;
    for (const auto& [other, relation] : reader->relations(QAccessible::Label)) labelledBy << other->text(QAccessible::Name);
    // The accessible text drops the ampersand, so "Si&ze:" reads as "Size:".
    EXPECT_EQ(labelledBy, QStringList{"Size:"});
    save->show();
    QApplication::setActiveWindow(save.get());
    // Focus and shortcuts work only in an active window, so the key checks below would mean
    // nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(save.get()));
    // Under the type, and next to it in the tab order.
    EXPECT_GT(sizes->geometry().top(), types->geometry().bottom());
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sizes);
    // Focus goes back to the type box first; otherwise the Alt+Z check would pass on the focus
    // left by Tab.
    types->setFocus();
    QTest::keyClick(save.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), sizes);
    // Arrows choose in it as in any list.
    EXPECT_EQ(sizes->currentIndex(), 3);
    // From index 3, Up goes to index 2, "1920 wide".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(sizes->currentText(), "1920 wide") << sizes->currentIndex();
    save->hide();
}

// Fixes the texts and order of the menu, then triggers items and looks for the effect in the list:
// with three pictures, Next goes from 0 to 1, Last to 2 and First back to 0.
TEST_F(Composition, ContextMenuItemsShareTheButtonsHandlers) {
    AddPictures({{"eq1.bmp"}, {"eq2.bmp"}, {"eq3.bmp"}});
    Start();
    const QStringList texts = {"Go to &First Picture", "Go &Back to Previous Picture", "Go to &Next Picture",
                               "Go to &Last Picture", "", "&View Picture at Max Size", "Launch default Bitmap &Editor",
                               "&Copy Picture to Folder", "&Move Picture to Folder", "&Delete Picture"};
    const auto actions = C().PopupMenu1->actions();
    // The window's own ten, then the additions after a separator of their own.
    ASSERT_EQ(actions.size(), 15);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(actions[i]->text(), texts[i]);
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_TRUE(actions[10]->isSeparator());
    EXPECT_EQ(actions[11]->text(), "Follow New &Screenshots");
    EXPECT_TRUE(actions[11]->isCheckable());
    EXPECT_EQ(actions[12]->text(), "Choose Game F&older...");
    EXPECT_EQ(actions[12]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(actions[13]->text(), "Show &Gallery");
    EXPECT_EQ(actions[13]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_TRUE(actions[13]->isCheckable());
    EXPECT_EQ(actions[14]->text(), "Show &in File Manager");
    EXPECT_TRUE(actions[14]->isEnabled());  // an entry is selected
    C().Next1->trigger();
    EXPECT_EQ(C().cFile->ItemIndex(), 1);
    C().Last1->trigger();
    EXPECT_EQ(C().cFile->ItemIndex(), 2);
    C().First1->trigger();
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    C().Delete1->trigger();  // the confirmation answers No by default
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Confirm");
}

TEST_F(Composition, AcceleratorsTabOrderAndNames) {
    AddPictures({{"eq1.bmp"}, {"eq2.bmp"}});
    Start();
    // Two pictures with the first selected leave Next enabled, so it can take the focus. Alt+P,
    // from the label "&Picture:", then has to move it to the list.
    C().bNext->setFocus();
    QTest::keyClick(&W(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), C().cFile);
    // A mnemonic clicks its control at once, and the focus stays where it was.
    C().bExit->setFocus();
    QTest::keyClick(&W(), Qt::Key_S, Qt::AltModifier);
    // qWaitFor runs the event loop until the condition holds or time runs out, so the check does
    // not rely on the click being finished when keyClick returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !C().xScale->isChecked(); }));
    EXPECT_EQ(QApplication::focusWidget(), C().bExit);
    // The second press ticks the box again, which the check of its accessible state near the end
    // needs.
    QTest::keyClick(&W(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().xScale->isChecked(); }));
    QTest::keyClick(&W(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 1; }));
    QTest::keyClick(&W(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 0; }));
    // Back is disabled on the first entry: its mnemonic does nothing.
    QTest::keyClick(&W(), Qt::Key_B, Qt::AltModifier);
    QTest::qWait(0);
    EXPECT_EQ(C().cFile->ItemIndex(), 0);
    // The index is 0 whether or not Back reacted, so it proves little alone; a button that is down
    // would show that the key had pressed it.
    EXPECT_FALSE(C().bBack->isDown());

    const QList<QWidget*> order{C().xScale, C().bView, C().bEdit, C().bCopy, C().bMove, C().bDelete, C().bExit,
                                C().cFile, C().pHScroll, C().pVScroll, C().bFirst, C().bBack, C().bNext, C().bLast};
    // Follows Qt's focus chain from each control to the next, passing over widgets that take no
    // focus, such as panels. The chain also holds disabled and hidden widgets, so the scroll bars
    // can be checked while not shown.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (next != order[i] && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << order[i - 1]->objectName().toStdString();
    }

    for (auto [widget, name] : {std::pair<QWidget*, const char*>{C().bView, "View"}, {C().bExit, "Exit"},
                                {C().xScale, "Scale"}, {C().cFile, "Picture list"}}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), name);
    }
    // Every button and the check box: its text for a name, its state as shown.
    QList<QAbstractButton*> buttons = W().findChildren<QAbstractButton*>();
    // Ten push buttons, six in the right column and four below the picture, plus the check box. A
    // new button anywhere in the window changes this number.
    ASSERT_EQ(buttons.size(), 11);
    for (QAbstractButton* b : buttons) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
        ASSERT_NE(a, nullptr);
        // remove() changes the string it is called on, so it works on a copy of the text: "E&xit"
        // must be read as "Exit".
        EXPECT_EQ(a->text(QAccessible::Name), QString(b->text()).remove(u'&')) << b->objectName().toStdString();
        EXPECT_EQ(bool(a->state().disabled), !b->isEnabled()) << b->objectName().toStdString();
    }
    QAccessibleInterface* scale = QAccessible::queryAccessibleInterface(C().xScale);
    EXPECT_TRUE(scale->state().checked);
    // These show something rather than take input. Only an empty name fails, so their wording can
    // change freely.
    for (QWidget* w : QList<QWidget*>{C().Label1, C().Label2, C().Status, C().iPic}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    }
}

TEST_F(Composition, ExitClosesTheWindow) {
    Start();
    // click() runs the button's handler before it returns, so the window can be checked without
    // waiting.
    C().bExit->click();
    EXPECT_FALSE(W().isVisible());
}

}  // namespace
