// The context menu for the keyboard and a screen reader: Shift+F10 (and the
// Menu key, which reaches a control as a keyboard context menu event) opens
// it from wherever the focus is, on its first command that can run; each
// item has a letter of its own; with several thumbnails selected in the
// gallery its file commands say how many; and while it shows, a screen
// reader finds it among the application's children and presses its items.
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

#include "WindowFixture.h"

namespace {

// Drives the window's popup menu through key events, a hand-made context menu event, a direct
// popup() and the accessibility tree, and checks what the window did in return. Each test begins
// with StartWith, which fills the picture folder before the window starts. Opening, closing and
// commands are waited for by running the event loop until a condition holds, so a slow machine
// delays a test rather than failing it, up to this limit of 20 seconds.
constexpr int kDeadlineMs = 20000;

class ContextMenu : public testsupport::WindowFixture {
protected:
    void StartWith(int count) {
        std::vector<testsupport::Shot> shots;
        // The number is padded to six digits, so 2 gives eq000002.bmp and the names sort in the
        // order of their numbers.
        for (int i = 0; i < count; ++i) shots.push_back({QStringLiteral("eq%1.bmp").arg(i, 6, 10, QChar(u'0'))});
        AddPictures(shots);
        Start();
    }
    QMenu* Menu() { return C().PopupMenu1; }
    bool MenuShown() { return QTest::qWaitFor([&] { return Menu()->isVisible(); }, kDeadlineMs); }
    // A failed ASSERT returns from this helper only; the calling test is marked failed but runs
    // on.
    void Close() {
        Menu()->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Menu()->isVisible(); }, kDeadlineMs));
    }
    // Reads the captions while the menu is open, so a text set as it opens is seen, and closes it
    // again for the next call. The check inside is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QStringList FileCommandTexts() {
        Menu()->popup(W().mapToGlobal(QPoint(10, 10)));
        EXPECT_TRUE(MenuShown());
        QStringList texts{C().Copyto1->text(), C().Moveto1->text(), C().Delete1->text()};
        Close();
        return texts;
    }
    // Goes to whichever widget has the focus, so a test must have put the focus somewhere first.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(QApplication::focusWidget(), key, modifiers); }
};

TEST_F(ContextMenu, EachItemHasALetterOfItsOwnAndTheWindowsOwnKeepTheirs) {
    StartWith(2);
    std::map<QChar, QString> letters;
    for (QAction* item : Menu()->actions()) {
        if (item->isSeparator()) continue;
        const QString text = item->text();
        const qsizetype amp = text.indexOf(u'&');
        // Without an ampersand indexOf gives -1, and the line below would take the first character
        // for the letter. In "Go to &Next Picture" the ampersand is at 6 and the letter N at 7.
        ASSERT_GE(amp, 0) << text.toStdString() << " has no letter";
        const QChar letter = text.at(amp + 1).toUpper();
        // emplace leaves an existing entry alone, so on a clash the message can name the item that
        // had the letter first. Upper case makes n and N the same letter.
        const auto [at, fresh] = letters.emplace(letter, text);
        EXPECT_TRUE(fresh) << text.toStdString() << " shares " << QString(letter).toStdString() << " with "
                           << at->second.toStdString();
    }
    EXPECT_EQ(C().Next1->text(), QStringLiteral("Go to &Next Picture"));
    EXPECT_EQ(C().Copyto1->text(), QStringLiteral("&Copy Picture to Folder"));
    EXPECT_EQ(C().Gallery1->text(), QStringLiteral("Show &Gallery"));
}

TEST_F(ContextMenu, ShiftF10AndTheMenuKeyOpenItOnItsFirstCommandThatCanRun) {
    StartWith(3);
    // At the first picture First and Back are off: the keys are on Next.
    const struct {
        const char* from;
        std::function<void()> open;
    } ways[] = {
        {"Shift+F10 in the list", [this] { C().cFile->setFocus(); Key(Qt::Key_F10, Qt::ShiftModifier); }},
        {"Shift+F10 on a button", [this] { C().bNext->setFocus(); Key(Qt::Key_F10, Qt::ShiftModifier); }},
        {"the Menu key on a button",
         [this] {
             C().bExit->setFocus();
             // The Keyboard reason is what marks this as the Menu key rather than a right click.
             QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, C().bExit->rect().center(),
                                       C().bExit->mapToGlobal(C().bExit->rect().center()));
             QApplication::sendEvent(C().bExit, &menuKey);
         }},
        {"Shift+F10 in the gallery",
         [this] {
             // Stays the last way in the table: nothing closes the gallery again, so the steps
             // after the loop also start from there.
             QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
             Key(Qt::Key_F10, Qt::ShiftModifier);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.from);
        way.open();
        ASSERT_TRUE(MenuShown());
        EXPECT_EQ(Menu()->activeAction(), C().Next1);
        Close();
    }
    // Its item runs the command from there.
    Key(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(MenuShown());
    // Sent to the menu itself, not through Key. Return runs the active item, Next, which takes the
    // list from entry 0 to 1.
    QTest::keyClick(Menu(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 1; }, kDeadlineMs));
}

TEST_F(ContextMenu, WithSeveralThumbnailsSelectedTheFileCommandsSayHowMany) {
    StartWith(6);
    const QStringList designed{"&Copy Picture to Folder", "&Move Picture to Folder", "&Delete Picture"};
    EXPECT_EQ(FileCommandTexts(), designed) << "in the window";
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(W().GalleryShown());
    EXPECT_EQ(FileCommandTexts(), designed) << "one thumbnail";
    // Each Shift+Right adds one thumbnail to the one already selected, giving the 3 in the
    // captions below.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(FileCommandTexts(),
              (QStringList{"&Copy 3 Pictures to Folder", "&Move 3 Pictures to Folder", "&Delete 3 Pictures"}));
    // Without Shift the arrow drops the selection to a single thumbnail.
    Key(Qt::Key_Right);
    EXPECT_EQ(FileCommandTexts(), designed) << "one again";
    // Selects two thumbnails before leaving the gallery, so the last check shows that a selection
    // left behind there does not count in the window.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(FileCommandTexts(), designed) << "back in the window";
}

TEST_F(ContextMenu, WhileItShowsAScreenReaderFindsItAmongTheApplicationsChildrenAndPressesItsItems) {
    StartWith(3);
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(app, nullptr);
    // Counted before the menu opens, as the base for the checks that it adds exactly one child and
    // takes it away again.
    const int windows = app->childCount();
    // Searches afresh on each call, because the menu is a child only while it shows; null when
    // there is none.
    const auto menuOf = [&]() -> QAccessibleInterface* {
        for (int i = 0; i < app->childCount(); ++i)
            if (app->child(i) != nullptr && app->child(i)->role() == QAccessible::PopupMenu) return app->child(i);
        return nullptr;
    };
    EXPECT_EQ(menuOf(), nullptr) << "no menu while it is closed";
    Menu()->popup(W().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(MenuShown());
    EXPECT_EQ(app->childCount(), windows + 1);
    QAccessibleInterface* menu = menuOf();
    ASSERT_NE(menu, nullptr);
    // Indexes start at 0, so the menu comes after the children counted before: with one window it
    // is child 1 of 2.
    EXPECT_EQ(app->indexOfChild(menu), windows);
    EXPECT_EQ(menu->parent(), app) << "the menu's parent holds it";
    QAccessibleInterface* last = nullptr;
    QStringList names;
    for (int i = 0; i < menu->childCount(); ++i) {
        names << menu->child(i)->text(QAccessible::Name);
        // The accessible name has no ampersand, unlike the action's text.
        if (menu->child(i)->text(QAccessible::Name) == QStringLiteral("Go to Last Picture")) last = menu->child(i);
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Delete Picture"))) << names.join(u',').toStdString();
    ASSERT_NE(last, nullptr) << names.join(u',').toStdString();
    ASSERT_NE(last->actionInterface(), nullptr);
    last->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The last of three pictures is entry 2, which is also the one the Delete question names
    // further down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemIndex() == 2; }, kDeadlineMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Menu()->isVisible(); }, kDeadlineMs));
    EXPECT_EQ(app->childCount(), windows) << "gone with the menu";
    // A command that asks in a box of its own: the press is answered first,
    // the question comes after it, while the screen reader is not waiting.
    Menu()->popup(W().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(MenuShown());
    QAccessibleInterface* del = nullptr;
    for (int i = 0; i < menuOf()->childCount(); ++i)
        if (menuOf()->child(i)->text(QAccessible::Name) == QStringLiteral("Delete Picture")) del = menuOf()->child(i);
    ASSERT_NE(del, nullptr);
    del->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // No events are processed between the press and this check, so a question here could only have
    // been asked inside doAction itself.
    EXPECT_TRUE(dialogs.messages.empty()) << "asked before the press was answered";
    EXPECT_FALSE(Menu()->isVisible());
    // Waiting runs the event loop, which lets the postponed command ask its question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() == 1; }, kDeadlineMs));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Delete eq000002.bmp?"));
}

}  // namespace
