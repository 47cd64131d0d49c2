// The gallery in the window: Ctrl+G and the menu show it in place of the
// controls, without moving or sizing the window; the ways back; the list and
// the gallery agreeing on the selection both ways; the window's commands
// still reached from it; its thumbnails, and a picture that has none; the
// whole folder's thumbnails made into the cache while it shows.
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <utime.h>
#include <QScrollBar>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "WindowFixture.h"
#include "main_window/GalleryThumbs.h"
#include "platform/picture/ThumbnailCache.h"
#include "platform/picture/ThumbnailWorker.h"
#include "platform/widgets/GalleryView.h"
#include "tests/platform/ThumbnailFixture.h"
#include "tools/bmpwriter/MakeBmp.h"

namespace {

using platform::GalleryPictures;
using platform::GalleryView;
using platform::MessageButton;

constexpr int kDeadlineMs = 20000;

class Gallery : public testsupport::WindowFixture {
protected:
    // The folder's sweep runs whatever else loads the machine the tests run on.
    testsupport::SweepUnhindered unhindered_;

    void StartWith(int count) {
        std::vector<testsupport::Shot> shots;
        for (int i = 0; i < count; ++i) shots.push_back({QStringLiteral("eq%1.bmp").arg(i, 6, 10, QChar(u'0')), 64, 48});
        AddPictures(shots);
        Start();
    }
    GalleryView* G() { return W().GalleryForTests(); }
    void CtrlG() { QTest::keyClick(&W(), Qt::Key_G, Qt::ControlModifier); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(QApplication::focusWidget(), key, modifiers); }
    // The list follows the gallery once the gallery's own handling is over.
    bool ListAt(int row) { return QTest::qWaitFor([&] { return C().cFile->ItemIndex() == row; }, kDeadlineMs); }
    bool ControlsShown() { return C().Panel2->isVisible() && C().Panel4->isVisible() && C().Panel5->isVisible(); }
    bool ControlsHidden() { return !C().Panel2->isVisible() && !C().Panel4->isVisible() && !C().Panel5->isVisible(); }
};

TEST_F(Gallery, ShowsInPlaceOfTheControlsAndEachWayBackShowsTheEntryChosenThere) {
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"Ctrl+G", [this] { CtrlG(); }},
        {"Escape", [this] { Key(Qt::Key_Escape); }},
        {"Enter", [this] { Key(Qt::Key_Return); }},
        {"the menu's item", [this] { C().Gallery1->trigger(); }},
        {"a double click",
         [this] {
             const QRect cell = G()->visualRect(G()->model()->index(3, 0));
             QTest::mouseDClick(G()->viewport(), Qt::LeftButton, {}, cell.center());
         }},
    };
    StartWith(30);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        C().cFile->setFocus();
        C().cFile->SetItemIndex(2);
        W().cFileChange();
        const QRect placed = W().geometry();
        CtrlG();
        ASSERT_TRUE(W().GalleryShown());
        EXPECT_TRUE(C().Gallery1->isChecked());
        EXPECT_TRUE(ControlsHidden());
        EXPECT_TRUE(C().Status->isVisible());
        EXPECT_EQ(W().geometry(), placed);
        EXPECT_EQ(G()->geometry(), QRect(0, 0, W().width(), W().height() - C().Status->height()));
        EXPECT_EQ(QApplication::focusWidget(), G());
        EXPECT_EQ(G()->currentIndex().row(), 2);
        // The designed window shows at least 4 x 3 whole thumbnails.
        EXPECT_GE(G()->Grid().Columns(), 4);
        EXPECT_GE(G()->Grid().RowsShown(), 3);
        Key(Qt::Key_Right);
        ASSERT_TRUE(ListAt(3));
        way.leave();
        EXPECT_FALSE(W().GalleryShown());
        EXPECT_FALSE(C().Gallery1->isChecked());
        EXPECT_TRUE(ControlsShown());
        EXPECT_EQ(W().geometry(), placed);
        EXPECT_EQ(C().cFile->ItemIndex(), 3);
        EXPECT_EQ(C().iPic->accessibleName(), QStringLiteral("eq000003.bmp"));
        EXPECT_TRUE(C().iPic->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), C().cFile) << "back where the keys were";
    }
    // From the context menu, as from the key; the window's size follows.
    C().Gallery1->trigger();
    ASSERT_TRUE(W().GalleryShown());
    const int columns = G()->Grid().Columns();
    W().resize(1200, 900);
    EXPECT_EQ(G()->geometry(), QRect(0, 0, W().width(), W().height() - C().Status->height()));
    EXPECT_GT(G()->Grid().Columns(), columns);
}

TEST_F(Gallery, TheListAndTheGalleryAgreeOnTheSelectionBothWays) {
    StartWith(20);
    CtrlG();
    ASSERT_TRUE(W().GalleryShown());
    EXPECT_EQ(G()->currentIndex().row(), 0);
    // The gallery leads: a click, a key.
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, {}, G()->visualRect(G()->model()->index(5, 0)).center());
    ASSERT_TRUE(ListAt(5));
    EXPECT_TRUE(C().Label2->text().startsWith(QStringLiteral("Preview: eq000005.bmp"))) << C().Label2->text().toStdString();
    Key(Qt::Key_Down);
    const int below = 5 + G()->Grid().Columns();
    ASSERT_TRUE(ListAt(below));
    // The list leads: a command that moves its selection (the menu's Last).
    C().Last1->trigger();
    EXPECT_EQ(C().cFile->ItemIndex(), 19);
    EXPECT_EQ(G()->currentIndex().row(), 19);
    EXPECT_EQ(G()->SelectedRows(), std::vector<int>{19});
    // Several selected: the list holds the current one, the names come in the list's order.
    C().First1->trigger();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(ListAt(2));
    EXPECT_EQ(W().GallerySelectedNames(), (std::vector<QByteArray>{"eq000000.bmp", "eq000001.bmp", "eq000002.bmp"}));
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      G()->visualRect(G()->model()->index(9, 0)).center());
    ASSERT_TRUE(ListAt(9));
    EXPECT_EQ(W().GallerySelectedNames(),
              (std::vector<QByteArray>{"eq000000.bmp", "eq000001.bmp", "eq000002.bmp", "eq000009.bmp"}));
    EXPECT_EQ(C().cFile->selectionModel()->selectedRows().size(), 1) << "the list keeps its one entry";
    CtrlG();
    EXPECT_EQ(W().GallerySelectedNames(), std::vector<QByteArray>{"eq000009.bmp"}) << "outside, the one entry";
}

TEST_F(Gallery, DeleteAndTheMenusFileCommandsReachTheWindow) {
    StartWith(6);
    CtrlG();
    Key(Qt::Key_Right);
    ASSERT_TRUE(ListAt(1));
    dialogs.messageAnswers = {MessageButton::No};
    Key(Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Delete eq000001.bmp?"));
    dialogs.messageAnswers = {MessageButton::Yes};
    C().Delete1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(C().cFile->Count(), 5);
    // The gallery shows what the list does, with the entry after the deleted one current.
    EXPECT_EQ(G()->model()->rowCount(), 5);
    EXPECT_EQ(C().cFile->ItemName(1), QByteArray("eq000002.bmp"));
    EXPECT_EQ(G()->currentIndex().row(), 1);
    EXPECT_TRUE(W().GalleryShown());
    // The context menu opens over the gallery, with the window's items.
    EXPECT_EQ(G()->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(Gallery, SeveralSelectedAreWhatItsFileCommandsActOnAndOneIsTheListsEntry) {
    StartWith(6);
    CtrlG();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(W().GallerySelectedNames().size(), 3u);
    // However the command is given: the Delete key, the menu's items.
    dialogs.messageAnswers = {MessageButton::No};
    Key(Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Delete 3 screenshots?"));
    EXPECT_EQ(C().cFile->Count(), 6) << "No deletes nothing";
    dialogs.folderAnswers = {std::nullopt, std::nullopt};
    C().Copyto1->trigger();
    C().Moveto1->trigger();
    ASSERT_EQ(dialogs.folders.size(), 2u) << "a folder asked for, not a file's name";
    EXPECT_TRUE(dialogs.folders[0].title.startsWith(QStringLiteral("Copy 3 screenshots"))) << dialogs.folders[0].title.toStdString();
    EXPECT_TRUE(dialogs.folders[1].title.startsWith(QStringLiteral("Move 3 screenshots"))) << dialogs.folders[1].title.toStdString();
    EXPECT_TRUE(dialogs.saves.empty());
    dialogs.messageAnswers = {MessageButton::Yes};
    C().Delete1->trigger();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Delete 3 screenshots?"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return C().cFile->Count() == 3; }, kDeadlineMs));
    // One chosen again (a plain arrow): the command is the one entry's.
    Key(Qt::Key_Right);
    ASSERT_EQ(W().GallerySelectedNames().size(), 1u);
    dialogs.messageAnswers = {MessageButton::No};
    Key(Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[2].text, QStringLiteral("Delete %1?").arg(QString::fromLatin1(W().GallerySelectedNames()[0])));
}

TEST_F(Gallery, AScreenReaderHearsTheGalleryAndEachThumbnailByItsFile) {
    StartWith(3);
    CtrlG();
    QAccessibleInterface* gallery = QAccessible::queryAccessibleInterface(G());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->role(), QAccessible::List);
    EXPECT_EQ(gallery->text(QAccessible::Name), QStringLiteral("Gallery"));
    ASSERT_EQ(gallery->childCount(), 3);
    EXPECT_EQ(gallery->child(1)->text(QAccessible::Name), QStringLiteral("eq000001.bmp"));
    EXPECT_TRUE(gallery->child(1)->text(QAccessible::Description).startsWith(QStringLiteral("64 × 48 · ")))
        << gallery->child(1)->text(QAccessible::Description).toStdString();
    EXPECT_TRUE(gallery->child(0)->state().focused);
}

TEST_F(Gallery, ThumbnailsComeThroughTheSharedCacheAndABrokenPictureGetsAPlaceholder) {
    AddPictures({{"eq000001.bmp", 640, 360}, {"eq000003.bmp", 300, 200}});
    AddFile("eq000002.bmp", QByteArray("BM this is not a bitmap at all, only its first two letters"));
    Start();
    dialogs.messages.clear();
    CtrlG();
    ASSERT_TRUE(W().GalleryShown());
    const GalleryPictures& pictures = *W().GalleryThumbsForTests();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pictures.PictureOf(0).state == GalleryPictures::State::Ready &&
                   pictures.PictureOf(1).state == GalleryPictures::State::Failed &&
                   pictures.PictureOf(2).state == GalleryPictures::State::Ready;
        },
        kDeadlineMs));
    EXPECT_EQ(pictures.PictureOf(0).image->size(), QSize(128, 72));
    EXPECT_EQ(pictures.PictureOf(2).image->size(), QSize(128, 85));
    EXPECT_TRUE(dialogs.messages.empty()) << "never an error box";
    // Written where file managers look for them.
    const platform::ThumbnailCache cache = platform::ThumbnailCache::ForUser();
    const auto source = platform::ThumbnailSource::Of(QFile::encodeName(PicDir() + "eq000001.bmp"));
    ASSERT_TRUE(source.has_value());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(cache.PathOf(*source, platform::ThumbnailFlavour::Normal))));
    EXPECT_TRUE(QString::fromStdString(cache.Root()).startsWith(folders.Home()));
}

TEST_F(Gallery, ItFollowsTheFolderAsTheListDoesItsScrollPlaceHeld) {
    StartWith(80);
    CtrlG();
    ASSERT_TRUE(W().GalleryShown());
    // Somewhere in the middle, the current entry elsewhere.
    G()->verticalScrollBar()->setValue(G()->verticalScrollBar()->maximum() / 2);
    const int place = G()->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    const int shownFirst = G()->Grid().FirstShown(0, place);
    // One arrives above the place, one leaves below it, one arrives at the end.
    AddPictures({{"eq000001a.bmp"}, {"eq000999.bmp"}});
    ASSERT_TRUE(QFile::remove(PicDir() + QStringLiteral("eq000079.bmp")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return G()->model()->rowCount() == 81 && C().cFile->IndexOf("eq000079.bmp") < 0; },
                                kDeadlineMs));
    EXPECT_EQ(G()->verticalScrollBar()->value(), place);
    EXPECT_EQ(G()->Grid().FirstShown(0, place), shownFirst);
    EXPECT_EQ(G()->model()->index(2, 0).data().toString(), QStringLiteral("eq000001a.bmp"));
    EXPECT_EQ(G()->model()->index(80, 0).data().toString(), QStringLiteral("eq000999.bmp"));
    // The entry selected stays the current one, by its name.
    EXPECT_EQ(C().cFile->ItemName(C().cFile->ItemIndex()), QByteArray("eq000000.bmp"));
    EXPECT_EQ(G()->currentIndex().row(), C().cFile->ItemIndex());
    // Following new screenshots, the one that arrives is current in both.
    C().FollowNew1->setChecked(true);
    AddPictures({{"eq001000.bmp"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return C().cFile->ItemName(C().cFile->ItemIndex()) == "eq001000.bmp"; }, kDeadlineMs));
    EXPECT_EQ(G()->currentIndex().row(), C().cFile->ItemIndex());
    EXPECT_EQ(G()->SelectedRows(), std::vector<int>{C().cFile->ItemIndex()});
    EXPECT_TRUE(G()->viewport()->rect().intersects(G()->visualRect(G()->currentIndex())));
}

TEST_F(Gallery, WhileItShowsEveryPictureOfTheFolderGetsItsThumbnailWithNothingScrolled) {
    StartWith(150);
    CtrlG();
    ASSERT_TRUE(W().GalleryShown());
    const platform::ThumbnailCache cache = platform::ThumbnailCache::ForUser();
    const auto cached = [&](const QString& name) {
        const auto source = platform::ThumbnailSource::Of(QFile::encodeName(PicDir() + name));
        if (!source) return false;
        for (const auto flavour : {platform::ThumbnailFlavour::Normal, platform::ThumbnailFlavour::Large})
            if (QFile::exists(QString::fromStdString(cache.PathOf(*source, flavour)))) return true;
        return false;
    };
    const auto allCached = [&] {
        for (int row = 0; row < G()->model()->rowCount(); ++row)
            if (!cached(G()->model()->index(row, 0).data().toString())) return false;
        return true;
    };
    ASSERT_GT(150, 3 * G()->Grid().Columns() * G()->Grid().RowsShown()) << "more than a few screens";
    ASSERT_TRUE(QTest::qWaitFor(allCached, kDeadlineMs));
    EXPECT_EQ(G()->verticalScrollBar()->value(), 0);
    // Of the rest only the cache holds them: the shelf keeps what shows.
    platform::ThumbnailShelf& shelf = W().GalleryThumbsForTests()->Shelf();
    EXPECT_LT(shelf.Count(), 150u);
    EXPECT_LE(shelf.Bytes(), platform::ThumbnailShelf::kDefaultBudget);
    // The sweep follows the folder: one that arrives far below is made too.
    AddPictures({{"eq000999.bmp", 64, 48}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return G()->model()->rowCount() == 151; }, kDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cached(QStringLiteral("eq000999.bmp")); }, kDeadlineMs));
    EXPECT_EQ(G()->verticalScrollBar()->value(), 0);
}

TEST_F(Gallery, APictureReplacedWhileItShowsGetsItsNewThumbnailHeldAndShared) {
    // Saved as an editor saves it after Edit: written aside and renamed over
    // the name, the same size; later, or within the same second as before
    // (where the shared keys, whole seconds and a size, cannot tell).
    for (const bool sameSecond : {false, true}) {
        SCOPED_TRACE(sameSecond ? "within the same second" : "a later time");
        const auto bmp = [](std::uint32_t colour) {
            bmpwriter::BmpSpec spec;
            spec.width = 64;
            spec.height = 48;
            spec.pixel = [colour](int, int) { return colour; };
            return bmpwriter::MakeBmp(spec);
        };
        const QByteArray path = QFile::encodeName(PicDir() + "eq000001.bmp");
        bmpwriter::WriteBytes(path.toStdString(), bmp(0xff0000));
        AddPictures({{"eq000002.bmp"}});
        Start();
        CtrlG();
        ASSERT_TRUE(W().GalleryShown());
        const GalleryPictures& pictures = *W().GalleryThumbsForTests();
        const auto colour = [&] {
            const GalleryPictures::Picture picture = pictures.PictureOf(C().cFile->IndexOf("eq000001.bmp"));
            return picture.image != nullptr ? picture.image->pixelColor(10, 10) : QColor();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return colour() == QColor(0xff, 0, 0); }, kDeadlineMs));

        struct stat before {};
        ASSERT_EQ(::stat(path.constData(), &before), 0);
        const QByteArray aside = QFile::encodeName(PicDir() + ".eq000001.bmp.saving");
        bmpwriter::WriteBytes(aside.toStdString(), bmp(0x00ff00));
        if (sameSecond) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, aside.constData(), times, 0), 0);
        }
        ASSERT_EQ(::rename(aside.constData(), path.constData()), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return colour() == QColor(0, 0xff, 0); }, kDeadlineMs));
        // The shared cache holds the new one too: what another program (or the next run) finds.
        const platform::ThumbnailCache cache = platform::ThumbnailCache::ForUser();
        const auto source = platform::ThumbnailSource::Of(path);
        ASSERT_TRUE(source.has_value());
        QImage shared;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return shared.load(QString::fromStdString(cache.PathOf(*source, platform::ThumbnailFlavour::Normal))) &&
                       shared.pixelColor(10, 10) == QColor(0, 0xff, 0);
            },
            kDeadlineMs));
        Stop();
        for (const QString& name : QDir(PicDir()).entryList(QDir::Files)) QFile::remove(PicDir() + name);
    }
}

TEST_F(Gallery, ItsLettersCopyMoveAndDeleteActOnTheThumbnailsSelected) {
    StartWith(6);
    CtrlG();
    ASSERT_TRUE(W().GalleryShown());
    ASSERT_FALSE(C().bCopy->isVisible()) << "the buttons, and their letters, are hidden here";
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    dialogs.folderAnswers = {std::nullopt, std::nullopt};
    dialogs.messageAnswers = {MessageButton::No};
    QTest::keyClick(G(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(G(), Qt::Key_M, Qt::AltModifier);
    QTest::keyClick(G(), Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(dialogs.folders.size(), 2u);
    EXPECT_TRUE(dialogs.folders[0].title.startsWith(QStringLiteral("Copy 3 screenshots"))) << dialogs.folders[0].title.toStdString();
    EXPECT_TRUE(dialogs.folders[1].title.startsWith(QStringLiteral("Move 3 screenshots"))) << dialogs.folders[1].title.toStdString();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("Delete 3 screenshots?"));
    EXPECT_TRUE(dialogs.saves.empty());
    // One chosen: the one entry's commands, as the buttons run them.
    Key(Qt::Key_Right);
    QTest::keyClick(G(), Qt::Key_C, Qt::AltModifier);
    QTest::keyClick(G(), Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(dialogs.saves.size(), 1u);
    EXPECT_EQ(dialogs.saves[0].title, QStringLiteral("Copy to"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Delete eq000003.bmp?"));
    // Back in the window the buttons' own letters, once each.
    CtrlG();
    ASSERT_TRUE(C().bCopy->isVisible());
    QTest::keyClick(&W(), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(C().cFile->Count(), 6) << "every question was answered No";
}

TEST_F(Gallery, CtrlCOfSeveralOffersTheirFilesAndADragCarriesThemAll) {
    StartWith(5);
    CtrlG();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::mouseClick(G()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      G()->visualRect(G()->model()->index(4, 0)).center());
    ASSERT_TRUE(ListAt(4));
    const QString folder = QDir(PicDir()).absolutePath();
    const QList<QUrl> three{QUrl::fromLocalFile(folder + "/eq000001.bmp"), QUrl::fromLocalFile(folder + "/eq000002.bmp"),
                            QUrl::fromLocalFile(folder + "/eq000004.bmp")};
    QApplication::clipboard()->clear();
    QTest::keyClick(G(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), three);
    EXPECT_EQ(copied->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + three[0].toEncoded() + "\n" + three[1].toEncoded() + "\n" + three[2].toEncoded());
    EXPECT_FALSE(copied->hasImage()) << "no one picture stands for three";
    EXPECT_EQ(C().Status->SimpleText(), QStringLiteral(" Copied 3 screenshots to the clipboard."));
    std::unique_ptr<QMimeData> dragged(G()->DragData());
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->urls(), three);
    // One: the shown picture, as an image and as its file, as in the window.
    Key(Qt::Key_Left);
    ASSERT_TRUE(ListAt(3));
    QTest::keyClick(G(), Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(folder + "/eq000003.bmp")});
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage());
    dragged.reset(G()->DragData());
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(folder + "/eq000003.bmp")});
}

TEST_F(Gallery, AScreenReaderIsToldSeveralCanBeSelectedThereAndNotInTheList) {
    StartWith(3);
    CtrlG();
    QAccessibleInterface* gallery = QAccessible::queryAccessibleInterface(G());
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->state().multiSelectable);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(C().cFile);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->state().multiSelectable);
}

TEST_F(Gallery, EachThumbnailShowsTheDayItsFileWasWrittenUnderItsName) {
    AddPictures({{"eq000001.bmp", 64, 48}, {"eq000002.bmp", 64, 48}});
    // Noon, so that no time zone moves it to another day.
    const QDateTime written(QDate(2024, 3, 9), QTime(12, 0));
    const utimbuf times{written.toSecsSinceEpoch(), written.toSecsSinceEpoch()};
    ASSERT_EQ(::utime(QFile::encodeName(PicDir() + "eq000002.bmp").constData(), &times), 0);
    Start();
    CtrlG();
    ASSERT_TRUE(G()->DateOf);
    EXPECT_EQ(G()->DateOf(1), QLocale().toString(QDate(2024, 3, 9), QLocale::ShortFormat));
    // Drawn on a line of its own under the name, inside the thumbnail's cell:
    // what the view draws without it differs there and nowhere else.
    const QRect cell = G()->visualRect(G()->model()->index(1, 0));
    const int line = G()->fontMetrics().height();
    const auto dates = G()->DateOf;
    G()->DateOf = [dates](int row) { return row == 1 ? dates(row) : QString(); };
    const QImage with = G()->viewport()->grab().toImage();
    G()->DateOf = nullptr;
    const QImage without = G()->viewport()->grab().toImage();
    G()->DateOf = dates;
    ASSERT_EQ(with.size(), without.size());
    QRect changed;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    ASSERT_FALSE(changed.isEmpty()) << "no date drawn";
    EXPECT_TRUE(cell.contains(changed)) << "beyond its cell";
    EXPECT_GE(changed.top(), cell.bottom() - 6 - line) << "over the name";
}

TEST_F(Gallery, AThumbnailsDayIsLookedAtOnceAndAgainWhenTheFolderSaysItsFileChanged) {
    AddPictures({{"eq000001.bmp", 64, 48}, {"eq000002.bmp", 64, 48}});
    const QByteArray path = QFile::encodeName(PicDir() + "eq000002.bmp");
    // Noon, so that no time zone moves it to another day.
    const auto writtenOn = [&](QDate day) {
        const QDateTime noon(day, QTime(12, 0));
        const utimbuf times{noon.toSecsSinceEpoch(), noon.toSecsSinceEpoch()};
        return ::utime(path.constData(), &times) == 0;
    };
    const auto shown = [](QDate day) { return QLocale().toString(day, QLocale::ShortFormat); };
    ASSERT_TRUE(writtenOn(QDate(2024, 3, 9)));
    Start();
    CtrlG();
    const GalleryPictures& pictures = *W().GalleryThumbsForTests();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pictures.PictureOf(0).state == GalleryPictures::State::Ready &&
               pictures.PictureOf(1).state == GalleryPictures::State::Ready;
    }, kDeadlineMs)) << "the gallery settled";
    // The line under the thumbnail's name, where its day is drawn.
    const QRect cell = G()->visualRect(G()->model()->index(1, 0));
    const int line = G()->fontMetrics().height();
    const QRect day(cell.left(), cell.bottom() - 6 - line, cell.width(), line + 6);
    const auto drawn = [&] { return G()->viewport()->grab(day).toImage(); };
    ASSERT_EQ(G()->DateOf(1), shown(QDate(2024, 3, 9)));
    const QImage first = drawn();
    // Its times set again, which the folder tells no one of: drawn again,
    // the cell shows the day it was first seen with, the file not looked at.
    ASSERT_TRUE(writtenOn(QDate(2021, 7, 4)));
    EXPECT_EQ(G()->DateOf(1), shown(QDate(2024, 3, 9)));
    EXPECT_TRUE(drawn() == first) << "drawn from the file again";
    // Written anew, as the folder does tell: the day it has now.
    bmpwriter::BmpSpec spec;
    spec.width = 64;
    spec.height = 48;
    bmpwriter::WriteBytes(path.toStdString(), bmpwriter::MakeBmp(spec));
    ASSERT_TRUE(writtenOn(QDate(2022, 2, 2)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return G()->DateOf(1) == shown(QDate(2022, 2, 2)); }, kDeadlineMs))
        << G()->DateOf(1).toStdString();
    EXPECT_TRUE(drawn() != first) << "not drawn anew";
    EXPECT_EQ(G()->DateOf(0), shown(QFileInfo(PicDir() + "eq000001.bmp").lastModified().date()));
}

}  // namespace
