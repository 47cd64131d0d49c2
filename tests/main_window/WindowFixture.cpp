/*
 * Builds a game folder for each test, fills it with generated pictures and runs the real main
 * window over it. The folder's path is kept in game_, which Start and StartWithFirstAhead copy
 * into the global launch options before they make the window. A test therefore places the folder
 * first, then fills it, then starts. Stop closes the window and resets those globals, and the
 * destructor calls it too.
 */
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "game/LaunchOptions.h"
#include "platform/widgets/Application.h"
#include "tools/bmpwriter/MakeBmp.h"
#include "tests/support/StoreHelpers.h"

namespace testsupport {

WindowFixture::WindowFixture() {
    platform::SetApplicationTitle("Lumivale");  // as the start sequence does
    game_ = MakeGameFolder(folders.Root() + "/EverQuest");
}

WindowFixture::~WindowFixture() { Stop(); }

// The assertions return from this method only, so after a failure game_ still names the folder
// made by the constructor and the test goes on unless it checks for a fatal failure.
void WindowFixture::PlaceGameOnTmpfs(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct statfs fs {};
    ASSERT_EQ(::statfs(path.constData(), &fs), 0) << folder.toStdString();
    ASSERT_EQ(fs.f_type, TMPFS_MAGIC) << folder.toStdString() << " must be on a tmpfs";
    struct stat there {}, home {}, temporary {};
    ASSERT_EQ(::stat(path.constData(), &there), 0);
    ASSERT_EQ(::stat(qgetenv("HOME").constData(), &home), 0);
    ASSERT_EQ(::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary), 0);
    // On the home's disk the home's Trash would take the files: nothing would be proven.
    ASSERT_NE(there.st_dev, home.st_dev) << "the tests' home must lie on another disk than " << folder.toStdString();
    ASSERT_NE(there.st_dev, temporary.st_dev) << "the tests' temporary folder must lie on another disk than "
                                              << folder.toStdString();
    // From here PicDir() points into the new folder; pictures added earlier stay behind in the old
    // one.
    game_ = MakeGameFolder(folder + "/EverQuest");
}

void WindowFixture::AddPictures(const std::vector<Shot>& shots) {
    for (const Shot& s : shots) {
        bmpwriter::BmpSpec spec;
        spec.width = s.width;
        spec.height = s.height;
        bmpwriter::WriteBytes(QFile::encodeName(PicDir() + s.name).toStdString(), bmpwriter::MakeBmp(spec));
    }
}

void WindowFixture::AddFile(const QString& name, const QByteArray& bytes) {
    QFile f(PicDir() + name);
    // WriteOnly truncates, so a name used twice keeps only the later bytes.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void WindowFixture::Start(bool withGameFolder) {
    game::LaunchMode = withGameFolder ? game::lmPath : game::lmDefault;
    game::LaunchPath = withGameFolder ? game_ : QString();
    window_ = std::make_unique<main_window::TfMain>();
    window_->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

void WindowFixture::StartAt(const QString& launchPath) {
    game::LaunchMode = game::lmPath;
    game::LaunchPath = launchPath;
    window_ = std::make_unique<main_window::TfMain>();
    window_->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

void WindowFixture::StartWithFirstAhead(std::function<QByteArray()> locate,
                                        std::function<QByteArray(const QByteArray&)> first) {
    game::LaunchMode = game::lmPath;
    game::LaunchPath = game_;
    main_window::StartWork start({std::move(locate), std::move(first)});
    // WaitForSearch returns once the folder is located, which may be before the first picture's
    // listing has ended, so a slow or blocked "first" can still be running while the window is
    // made.
    window_ = std::make_unique<main_window::TfMain>(std::move(start).WaitForSearch());
    window_->ShowPlaced();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
}

void WindowFixture::Stop() {
    // The pointer is null if no start method ran or Stop was already called, as when a test stops
    // its window before the destructor does.
    if (window_) window_->close();
    window_.reset();
    // The launch options are globals that outlive the fixture; left set, they would carry this
    // test's folder into the next test of the process.
    game::LaunchMode = game::lmDefault;
    game::LaunchPath.clear();
}

QString WindowFixture::Label2() const { return window_->ControlsForTests().Label2->text(); }

std::vector<bool> WindowFixture::PictureCommands() {
    auto& w = *window_;
    std::vector<bool> states;
    for (QPushButton* b : {w.ControlsForTests().bFirst, w.ControlsForTests().bBack, w.ControlsForTests().bNext, w.ControlsForTests().bLast, w.ControlsForTests().bView, w.ControlsForTests().bEdit, w.ControlsForTests().bCopy, w.ControlsForTests().bMove, w.ControlsForTests().bDelete})
        states.push_back(b->isEnabled());
    // Same order as the nine buttons, so the menu item for entry i is at i + 9: bCopy is at 6 and
    // Copyto1 at 15.
    for (QAction* a : {w.ControlsForTests().First1, w.ControlsForTests().Back1, w.ControlsForTests().Next1, w.ControlsForTests().Last1, w.ControlsForTests().View1, w.ControlsForTests().Edit1, w.ControlsForTests().Copyto1, w.ControlsForTests().Moveto1, w.ControlsForTests().Delete1})
        states.push_back(a->isEnabled());
    return states;
}

void WindowFixture::ClickListRow(int row) {
    auto* list = window_->ControlsForTests().cFile;
    // visualRect is in the viewport's coordinates, hence the click on the viewport; a row scrolled
    // out of view would be missed.
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace testsupport
