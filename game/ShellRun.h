#pragma once
// Asking the desktop to act on a file, as the shell's verbs do.
#include <QString>

class QWidget;

namespace game {

// Starts the desktop's opener for file, detached, with the path as one
// argument and never through a shell. The result follows the shell's
// convention: above 32 when the opener started.
int ShellRun(QWidget* owner, const QString& verb, const QString& file, const QString& parameters,
             const QString& folder, int showMode);

}  // namespace game
