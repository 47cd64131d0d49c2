// The window's life: what its creation restores, what its first activation
// finds and shows, and what its close keeps.
#include <QCoreApplication>
#include <QCursor>

#include "Composition.h"
#include "Placement.h"
#include "PictureDocument.h"
#include "TfMain.h"
#include "game/GameFolder.h"
#include "game/LaunchOptions.h"
#include "platform/desktop/FrameGeometry.h"
#include "platform/system/PathBytes.h"
#include "platform/system/FileMask.h"
#include "platform/widgets/Application.h"
#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"

namespace main_window {

namespace {
// Kept as the original wrote it: it is only ever listed when the first
// activation fails before deriving the real picture folder.
const QByteArray kDefaultPicDir = QByteArrayLiteral("C:\\Program Files\\EverQuest\\Screenshots\\");

QString PictureFolder(const QString& gameFolder) { return game::AddBackslash(gameFolder) + QStringLiteral("Screenshots/"); }
}  // namespace

void TfMain::FormCreate() {
    FFirstActivate = true;
    FPicDir = kDefaultPicDir;
    zLim->SetMinWidth(static_cast<std::uint16_t>(OuterWidth()));
    zLim->SetMinHeight(static_cast<std::uint16_t>(OuterHeight()));
    settings::RecordProgram();
    // Each stored value takes effect as it is read: one of the wrong type ends
    // this handler there, and what came before it stays.
    settings::ReadPlacement({
        .left = [this](int left) { SetPosition(platform::TPosition::Designed), move(left, y()); },
        .top = [this](int top) { move(x(), top); },
        .width = [this](int w) { SetOuterSize({w, OuterHeight()}); },
        .height = [this](int h) { SetOuterSize({OuterWidth(), h}); },
        .centred = [this] { SetPosition(platform::TPosition::ScreenCenter); },
        .maximised = [this](bool maximised) { SetShowMaximized(maximised); },
    });
    platform::SetCursorSlot(1, QCursor(Qt::OpenHandCursor));
    platform::SetCursorSlot(2, QCursor(Qt::ClosedHandCursor));
}

QString TfMain::LocateGameFolder() {
    auto [folder, code] = game::GetGameFolder(dPath);
    if (code == game::gwPathFolder) {
        Status->SetSimpleText(QStringLiteral(" WARNING: Specified directory (") + platform::PathForDisplay(game::LaunchPath) +
                              QStringLiteral(") not found!"));
    } else if (code == game::gwTestFolder) {
        Status->SetSimpleText(QStringLiteral(" WARNING: EverQuest Test directory not found!"));
    }
    if (!folder.isEmpty()) {
        folder = game::AddBackslash(folder);
        if (game::BadGameFolder(folder)) SayGameFolderNotValid();
    } else {
        const QString error = QStringLiteral(" ERROR: EverQuest directory not found!");
        Status->SetSimpleText(error, platform::TStatusBar::Kind::Alert);
        game::ErrorBox(error);
        // Beyond the window's design: the picker was cancelled, and once its
        // box is gone the line says how to mend that without a restart.
        Status->SetSimpleText(error + QStringLiteral(" Ctrl+O chooses the game folder."),
                              platform::TStatusBar::Kind::Alert);
    }
    return folder;
}

QByteArray TfMain::ExpectedPictureFolder() {
    const QString folder = game::GetGameFolder(nullptr).folder;
    if (folder.isEmpty() || game::BadGameFolder(folder)) return {};
    return platform::PathToBytes(PictureFolder(game::AddBackslash(folder)));
}

QByteArray TfMain::FirstPictureIn(const QByteArray& pictureFolder) {
    const QByteArray first = platform::FirstMatchingName(pictureFolder, kDefaultMask);
    return first.isEmpty() ? QByteArray() : pictureFolder + first;
}

void TfMain::FormActivate() {
    if (FFirstActivate) {
        setWindowTitle(windowTitle() + u' ' + settings::kVersionText);
        FDragX = -1;
        FDragY = -1;
        const QString gameFolder = LocateGameFolder();
        UseGameFolder(gameFolder);
        settings::RegisterProgramLocation(QCoreApplication::applicationFilePath());
        if (const auto scaleOn = settings::ReadScaleOn()) xScale->setChecked(*scaleOn);
        FollowNew1->setChecked(settings::ReadFollowNew());
        ListPictureFolder();
        FFirstActivate = false;
        if (document_->ShownName().isEmpty()) document_->Ahead().Drop();  // the start's picture, if any, was not the one listed
    }
    cFile->update();
    cFile->setFocus();
}

void TfMain::SayGameFolderNotValid() {
    const QString error = QStringLiteral(" ERROR: EverQuest directory is not valid!");
    Status->SetSimpleText(error, platform::TStatusBar::Kind::Alert);
    game::ErrorBox(error);
}

void TfMain::UseGameFolder(const QString& gameFolder) {
    // The game folder is text that holds any bytes (it came from a dialog or
    // the settings); its picture folder is held as the bytes the system has.
    const QString pictures = PictureFolder(gameFolder);
    FPicDir = platform::PathToBytes(pictures);
    dSave.InitialDir = pictures;
}

void TfMain::ListPictureFolder() {
    const QString mask = platform::PathFromBytes(FPicDir) + QString::fromLatin1(kDefaultMask);
    if (cFile->Mask() == mask) {
        cFile->Reread();
    } else {
        cFile->SetMask(mask);
    }
    WatchPictureFolder();
    ReadGameLogs();
    const QString shown = platform::PathForDisplay(platform::PathFromBytes(FPicDir));
    Label2->setToolTip(platform::PlainToolTip(shown));
    // A screen reader reads the description as it stands: the text, not the tooltip's markup.
    Label2->setAccessibleDescription(shown);
    if (cFile->Count() > 0) {
        cFile->SetItemIndex(0);
        cFileChange();
        // The window system is still mapping the window: the first frame finds the preview made.
        iPic->ScaleForView();
    }
}

void TfMain::ChooseGameFolder() {
    // Beyond the window's design: a wrong pick at the first start is mended
    // without a restart. The picker opens at the folder in use.
    const QString current =
        platform::PathFromBytes(FPicDir.left(FPicDir.size() - platform::PathToBytes(PictureFolder(QString())).size()));
    dPath->Execute(platform::IsFolder(current) ? current : QString());
    const QString picked = dPath->Folder();
    if (picked.isEmpty()) return;
    settings::StorePickedGameFolder(picked);
    const QString folder = game::AddBackslash(picked);
    // A good folder ends what was said about the one before it.
    if (game::BadGameFolder(folder))
        SayGameFolderNotValid();
    else
        Status->SetSimpleText(QString::fromLatin1(kMakerNotice));
    UseGameFolder(folder);
    ListPictureFolder();
}

void TfMain::FormClose() {
    settings::ClosingPlacement p;
    p.maximised = Maximized();
    // A place the window was never told is not stored over one it was.
    if (platform::PlaceReported()) {
        const QPoint at = pos();
        p.left = AtLeastOne(at.x());
        p.top = AtLeastOne(at.y());
    }
    p.width = OuterWidth();
    p.height = OuterHeight();
    settings::SavePlacement(p);
}

}  // namespace main_window
