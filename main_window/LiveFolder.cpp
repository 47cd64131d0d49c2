// Beyond the window's design: the picture folder is followed while the
// program runs, so a screenshot the game writes shows in the list at once,
// and one another program removes leaves it. Nothing else changes: the
// selection, the shown picture, the scroll positions and the commands stay
// as they are; only First, Back, Next and Last follow the new count. The
// status line names a screenshot that arrives, and one is shown at once
// when the user asked to follow them.
#include <algorithm>

#include "CommandRules.h"
#include "GalleryController.h"
#include "PictureDocument.h"
#include "TfMain.h"
#include "platform/desktop/FolderWatch.h"
#include "platform/widgets/FullScreenView.h"
#include "platform/system/FileMask.h"
#include "platform/widgets/Application.h"

namespace main_window {

void TfMain::WatchPictureFolder() {
    if (!document_->Watching()) {
        platform::FolderWatch* watch = &document_->Watch();
        connect(watch, &platform::FolderWatch::Changed, this, [this] { platform::Guard([this] { FolderChanged(); }); });
        cFile->BeingWritten = [watch](std::string_view name) { return watch->BeingWritten(name); };
        cFile->BeforeReading = [watch] { watch->CatchUp(); };
    }
    if (document_->Watch().Watch(FPicDir) == platform::FolderWatch::Mode::Polling)
        Status->ShowNote(QStringLiteral(" The system's file watches are all in use: the list looks at the "
                                             "folder once a second."));
}

void TfMain::FolderChanged() {
    const platform::FolderWatch::Changes changes = document_->Watch().Take();
    const std::vector<QByteArray> arrived = cFile->Follow(changes.names, changes.whole);
    UpdateCommands(CommandGroup::Steps);
    gallery_->FollowList();  // a folder read whole emptied the gallery's selection
    gallery_->FolderChanged(changes.names, changes.whole);
    if (!arrived.empty()) {
        ReadGameLogs();  // the game logs as it writes: the new one is named with the zone the log says now
        Arrived(arrived);
    }
}

void TfMain::Arrived(const std::vector<QByteArray>& names) {
    // Of a burst, the newest: the game's names sort in the order it writes them.
    const QByteArray& newest = *std::max_element(names.begin(), names.end(), platform::BytesSortBefore);
    const int at = cFile->IndexOf(platform::BytesView(newest));
    if (at < 0) return;
    Status->ShowNote(QStringLiteral(" New screenshot: ") + cFile->Item(at));
    if (!FollowNew1->isChecked() || at == cFile->ItemIndex()) return;
    cFile->SetItemIndex(at);
    cFileChange();
    // Full screen shows the window's picture: following a new one there too,
    // it would otherwise go on showing the one before while the list moved on.
    if (fullScreen_ && fullScreen_->isVisible()) ShowInFullScreen();
}

}  // namespace main_window
