/*
 * Folds the chosen options into one flag word, asks the platform's folder picker with a request
 * built from it, and keeps the answer until the next Execute.
 */
#include "FolderDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include "platform/widgets/Dialogs.h"

namespace components {

std::uint32_t FlagOf(TBrowseForFolderDialogOption option) {
    switch (option) {
        case bfoDriveServerOnly: return BIF_RETURNFSANCESTORS;
        case bfoDriveOnly: return BIF_RETURNONLYFSDIRS;
        case bfoDontGoBelowDomain: return BIF_DONTGOBELOWDOMAIN;
        case bfoComputerOnly: return BIF_BROWSEFORCOMPUTER;
        case bfoPrinterOnly: return BIF_BROWSEFORPRINTER;
        case bfoStatusText: return BIF_STATUSTEXT;
    }
    return 0;
}

TBrowseForFolderDialog::TBrowseForFolderDialog(QObject* owner) : QObject(owner) {}

std::uint32_t TBrowseForFolderDialog::Flags() const {
    std::uint32_t flags = 0;
    // Each option owns a separate bit: bfoDriveOnly with bfoStatusText gives 0x0001 | 0x0004 =
    // 0x0005.
    for (auto option : Options) flags |= FlagOf(option);
    return flags;
}

void TBrowseForFolderDialog::Execute(const QString& startFolder) {
    platform::FolderRequest request;
    QWidget* ownerWidget = qobject_cast<QWidget*>(parent());
    // A parent that is no widget, or none at all, leaves the request without an owner window.
    request.owner = ownerWidget ? ownerWidget->window() : nullptr;
    request.title = Title;
    request.fileSystemOnly = (Flags() & BIF_RETURNONLYFSDIRS) != 0;
    request.startFolder = startFolder;
    const auto picked = platform::Dialogs().PickFolder(request);
    // A cancel also clears an earlier pick. cleanPath drops a trailing slash, after which fileName
    // would be empty: "/a/b/" becomes "/a/b", named "b".
    FFolder = picked ? QDir::cleanPath(*picked) : QString();
    FDisplayName = picked ? QFileInfo(FFolder).fileName() : QString();
}

}  // namespace components
