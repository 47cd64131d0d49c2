#include "WindowFixture.h"

#include <QDir>
#include <QFile>

#include "game/LaunchOptions.h"
#include "platform/ui/Application.h"
#include "tests/support/MakeBmp.h"
#include "tests/support/StoreHelpers.h"

namespace testsupport {

WindowFixture::WindowFixture() {
    platform::SetApplicationTitle("Lumivale");  // as the start sequence does
    FGame = MakeGameFolder(folders.Root() + "/EverQuest");
}

WindowFixture::~WindowFixture() { Stop(); }

void WindowFixture::AddPictures(const std::vector<Shot>& shots) {
    for (const Shot& s : shots) {
        BmpSpec spec;
        spec.width = s.width;
        spec.height = s.height;
        WriteBytes(QFile::encodeName(PicDir() + s.name).toStdString(), MakeBmp(spec));
    }
}

void WindowFixture::AddFile(const QString& name, const QByteArray& bytes) {
    QFile f(PicDir() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void WindowFixture::Start(bool withGameFolder) {
    game::LaunchMode = withGameFolder ? game::lmPath : game::lmDefault;
    game::LaunchPath = withGameFolder ? FGame : QString();
    FWindow = std::make_unique<main_window::TfMain>();
    FWindow->Showing();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
}

void WindowFixture::StartAt(const QString& launchPath) {
    game::LaunchMode = game::lmPath;
    game::LaunchPath = launchPath;
    FWindow = std::make_unique<main_window::TfMain>();
    FWindow->Showing();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
}

void WindowFixture::Stop() {
    if (FWindow) FWindow->close();
    FWindow.reset();
    game::LaunchMode = game::lmDefault;
    game::LaunchPath.clear();
}

QString WindowFixture::Label2() const { return FWindow->Label2->text(); }

std::vector<bool> WindowFixture::PictureCommands() {
    auto& w = *FWindow;
    std::vector<bool> states;
    for (QPushButton* b : {w.bFirst, w.bBack, w.bNext, w.bLast, w.bView, w.bEdit, w.bCopy, w.bMove, w.bDelete})
        states.push_back(b->isEnabled());
    for (QAction* a : {w.First1, w.Back1, w.Next1, w.Last1, w.View1, w.Edit1, w.Copyto1, w.Moveto1, w.Delete1})
        states.push_back(a->isEnabled());
    return states;
}

void WindowFixture::ClickListRow(int row) {
    auto* list = FWindow->cFile;
    const QRect r = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

}  // namespace testsupport
