// Beyond the window's design: the picture folder is followed while the
// program runs, so a screenshot the game writes shows in the list at once,
// and one another program removes leaves it. Nothing else changes: the
// selection, the shown picture, the scroll positions and the commands stay
// as they are; only First, Back, Next and Last follow the new count.
#include "CommandRules.h"
#include "TfMain.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Application.h"

namespace main_window {

void TfMain::WatchPictureFolder() {
    if (FWatch == nullptr) {
        FWatch = new platform::FolderWatch(this);
        connect(FWatch, &platform::FolderWatch::Changed, this, [this] { platform::Guard([this] { FolderChanged(); }); });
        cFile->BeingWritten = [this](std::string_view name) { return FWatch->BeingWritten(name); };
    }
    if (FWatch->Watch(platform::PathToBytes(FPicDir).toStdString()) == platform::FolderWatch::Mode::Polling)
        Status->SetSimpleText(QStringLiteral(" The system's file watches are all in use: the list looks at the "
                                             "folder once a second."));
}

void TfMain::FolderChanged() {
    const platform::FolderWatch::Changes changes = FWatch->Take();
    cFile->Follow(changes.names, changes.whole);
    SetCommandStates(CommandsFor(cFile->ItemIndex(), cFile->Count(), bView->isEnabled()), CommandGroup::Steps);
}

}  // namespace main_window
