// Delete, Copy to, Move to and Edit on the selected picture.
#include <QFileInfo>

#include "TfMain.h"
#include "game/FileTransfer.h"
#include "game/ShellRun.h"
#include "platform/ui/Dialogs.h"

namespace main_window {

namespace {
constexpr int kShowNormal = 1;
}

void TfMain::RereadAndSelect(int index) {
    cFile->Update();
    cFile->SetItemIndex(index < cFile->Count() ? index : cFile->Count() - 1);
    cFileChange();
}

void TfMain::bDeleteClick() {
    const int i = cFile->ItemIndex();
    if (i < 0) return;
    platform::MessageRequest ask;
    ask.owner = this;
    ask.caption = QStringLiteral("Confirm");
    ask.text = QStringLiteral("Delete ") + cFile->Item(i) + u'?';
    ask.icon = platform::TMsgIcon::Question;
    ask.buttons = {platform::TMsgButton::Yes, platform::TMsgButton::No};
    ask.defaultButton = platform::TMsgButton::Yes;
    ask.escapeButton = platform::TMsgButton::No;
    ask.centreOnScreen = true;
    if (platform::Dialogs().Message(ask) != platform::TMsgButton::Yes) return;
    game::DeleteFile(FPicDir + cFile->Item(i));
    RereadAndSelect(i);
}

bool TfMain::ChooseTarget(const QString& title, int index) {
    dSave.Title = title;
    dSave.FileName = cFile->Item(index);
    if (!dSave.Execute()) return false;
    // The next copy or move starts where this one went.
    dSave.InitialDir = QFileInfo(dSave.FileName).absolutePath();
    return true;
}

void TfMain::bCopyClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !ChooseTarget(QStringLiteral("Copy to"), i)) return;
    game::CopyFileTo(FPicDir + cFile->Item(i), dSave.FileName, false);
}

void TfMain::bMoveClick() {
    const int i = cFile->ItemIndex();
    if (i < 0 || !ChooseTarget(QStringLiteral("Move to"), i)) return;
    const QString source = FPicDir + cFile->Item(i);
    if (game::CopyFileTo(source, dSave.FileName, false)) game::DeleteFile(source);
    RereadAndSelect(i);
}

void TfMain::bEditClick() {
    const int i = cFile->ItemIndex();
    if (i < 0) return;
    game::ShellRun(this, QStringLiteral("edit"), FPicDir + cFile->Item(i), QString(), FPicDir, kShowNormal);
}

}  // namespace main_window
