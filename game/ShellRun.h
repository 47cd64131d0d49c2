#pragma once
// Asking the desktop to act on a file, as the shell's verbs do.
#include <QByteArray>
#include <QString>

class QWidget;

namespace game {

// Performs the verb on file (bytes, as the file system has them) with folder
// as the working folder. "edit" starts the desktop's bitmap editor, never a
// viewer and never this program (platform/system/DesktopEditor.h). The path
// goes to the program as one argument, never through a shell. The result
// follows the shell's convention: above 32 when the program started.
int ShellRun(QWidget* owner, const QString& verb, const QByteArray& file, const QString& parameters,
             const QString& folder, int showMode);

// Tests put a recorder in place of the desktop; nullptr restores it.
using ShellRunner = int (*)(const QString& verb, const QByteArray& file, const QString& folder);
void SetShellRunner(ShellRunner runner);

// This program's own desktop entry, which Edit must never start.
inline constexpr char kOwnDesktopId[] = "net.tessivar.Lumivale.desktop";

}  // namespace game
