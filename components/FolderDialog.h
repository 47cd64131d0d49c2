#pragma once
// TBrowseForFolderDialog: the folder picker as a non-visual component. It
// shows Title above the folder tree and yields the picked folder's path, or
// an empty Folder when the user cancels.
#include <QObject>
#include <QString>
#include <cstdint>
#include <set>

#include "game/GameFolder.h"

namespace components {

// In this order; each sets the flag of the shell's picker named beside it.
enum TBrowseForFolderDialogOption {
    bfoDriveServerOnly,    // BIF_RETURNFSANCESTORS
    bfoDriveOnly,          // BIF_RETURNONLYFSDIRS
    bfoDontGoBelowDomain,  // BIF_DONTGOBELOWDOMAIN
    bfoComputerOnly,       // BIF_BROWSEFORCOMPUTER
    bfoPrinterOnly,        // BIF_BROWSEFORPRINTER
    bfoStatusText,         // BIF_STATUSTEXT
};

inline constexpr std::uint32_t BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr std::uint32_t BIF_DONTGOBELOWDOMAIN = 0x0002;
inline constexpr std::uint32_t BIF_STATUSTEXT = 0x0004;
inline constexpr std::uint32_t BIF_RETURNFSANCESTORS = 0x0008;
inline constexpr std::uint32_t BIF_BROWSEFORCOMPUTER = 0x1000;
inline constexpr std::uint32_t BIF_BROWSEFORPRINTER = 0x2000;

std::uint32_t FlagOf(TBrowseForFolderDialogOption option);

using TBrowseForFolderDialogOptions = std::set<TBrowseForFolderDialogOption>;

class TBrowseForFolderDialog : public QObject, public game::FolderPicker {
    Q_OBJECT
public:
    explicit TBrowseForFolderDialog(QObject* owner);

    QString Title;
    TBrowseForFolderDialogOptions Options;

    std::uint32_t Flags() const;
    void Execute(const QString& startFolder = {}) override;
    QString Folder() const override { return FFolder; }
    QString DisplayName() const { return FDisplayName; }

private:
    QString FFolder;
    QString FDisplayName;
};

}  // namespace components
