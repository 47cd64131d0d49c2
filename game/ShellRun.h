#pragma once
// Asking the desktop to act on a file, as the shell's verbs do.
#include <QByteArray>
#include <QString>

namespace game {

// Performs the verb on file (bytes, as the file system has them) with folder
// as the working folder. "edit" starts the desktop's bitmap editor, never a
// viewer and never this program (platform/desktop/DesktopEditor.h); no other
// verb is known. The path goes to the program as one argument, never through
// a shell. True when a program started.
bool ShellRun(const QString& verb, const QByteArray& file, const QString& folder);

// Tests put a recorder in place of the desktop; nullptr restores it.
using ShellRunner = bool (*)(const QString& verb, const QByteArray& file, const QString& folder);
void SetShellRunner(ShellRunner runner);

// This program's own desktop entry, which Edit must never start.
extern const char kOwnDesktopId[];

}  // namespace game
