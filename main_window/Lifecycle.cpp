// The window's life: what its creation restores, what its first activation
// finds and shows, and what its close keeps.
#include <QCoreApplication>
#include <QCursor>

#include "Composition.h"
#include "Placement.h"
#include "TfMain.h"
#include "game/GameFolder.h"
#include "game/LaunchOptions.h"
#include "platform/ui/Application.h"
#include "settings/SettingsAccess.h"
#include "settings/SettingsLayout.h"

namespace main_window {

namespace {
// Kept as the original wrote it: it is only ever listed when the first
// activation fails before deriving the real picture folder.
const QString kDefaultPicDir = QStringLiteral("C:\\Program Files\\EverQuest\\Screenshots\\");
}  // namespace

void TfMain::FormCreate() {
    FFirstActivate = true;
    FPicDir = kDefaultPicDir;
    zLim->SetMinWidth(static_cast<std::uint16_t>(width()));
    zLim->SetMinHeight(static_cast<std::uint16_t>(height()));
    settings::RecordProgram();
    if (const auto start = settings::ReadPlacement()) {
        if (start->centred) {
            SetPosition(platform::TPosition::ScreenCenter);
        } else {
            SetPosition(platform::TPosition::Designed);
        }
        if (start->left) move(*start->left, start->top.value_or(y()));
        if (start->width) resize(*start->width, height());
        if (start->height) resize(width(), *start->height);
        SetShowMaximized(start->maximised);
    }
    platform::SetCursorSlot(1, QCursor(Qt::OpenHandCursor));
    platform::SetCursorSlot(2, QCursor(Qt::ClosedHandCursor));
}

QString TfMain::LocateGameFolder() {
    auto [folder, code] = game::GetGameFolder(dPath);
    if (code == game::gwPathFolder) {
        Status->SetSimpleText(QStringLiteral(" WARNING: Specified directory (") + game::LaunchPath +
                              QStringLiteral(") not found!"));
    } else if (code == game::gwTestFolder) {
        Status->SetSimpleText(QStringLiteral(" WARNING: EverQuest Test directory not found!"));
    }
    if (!folder.isEmpty()) {
        folder = game::AddBackslash(folder);
        if (game::BadGameFolder(folder)) {
            Status->SetSimpleText(QStringLiteral(" ERROR: EverQuest directory is not valid!"));
            game::ErrorBox(Status->SimpleText());
        }
    } else {
        Status->SetSimpleText(QStringLiteral(" ERROR: EverQuest directory not found!"));
        game::ErrorBox(Status->SimpleText());
    }
    return folder;
}

void TfMain::FormActivate() {
    if (FFirstActivate) {
        setWindowTitle(windowTitle() + u' ' + settings::kVersionText);
        FDragX = -1;
        FDragY = -1;
        const QString gameFolder = LocateGameFolder();
        FPicDir = game::AddBackslash(gameFolder) + QStringLiteral("Screenshots/");
        dSave.InitialDir = FPicDir;
        settings::RegisterProgramLocation(QCoreApplication::applicationFilePath());
        if (const auto scaleOn = settings::ReadScaleOn()) xScale->setChecked(*scaleOn);
        cFile->SetMask(FPicDir + QString::fromLatin1(kDefaultMask));
        Label2->setToolTip(platform::PlainToolTip(FPicDir));
        if (cFile->Count() > 0) {
            cFile->SetItemIndex(0);
            cFileChange();
        }
        FFirstActivate = false;
    }
    cFile->update();
    cFile->setFocus();
}

void TfMain::FormClose() {
    settings::ClosingPlacement p;
    p.maximised = Maximized();
    const QPoint at = pos();
    p.left = AtLeastOne(at.x());
    p.top = AtLeastOne(at.y());
    p.width = width();
    p.height = height();
    settings::SavePlacement(p);
}

}  // namespace main_window
