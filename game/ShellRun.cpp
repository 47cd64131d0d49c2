/*
 * Hands a verb on a file to the runner set by SetShellRunner, or else to the desktop's bitmap
 * editor.
 */
#include "ShellRun.h"

#include "platform/desktop/DesktopEditor.h"
#include "platform/system/PathBytes.h"
#include "settings/ProgramIdentity.h"

namespace game {

const char kOwnDesktopId[] = LUMIVALE_DESKTOP_ID ".desktop";

namespace {
ShellRunner gRunner = nullptr;
}

void SetShellRunner(ShellRunner runner) { gRunner = runner; }

bool ShellRun(const QString& verb, const QByteArray& file, const QString& folder) {
    // The runner comes before the verb check, so it also receives verbs the desktop path refuses.
    if (gRunner != nullptr) return gRunner(verb, file, folder);
    // The only verb the program asks for.
    if (verb.compare(QStringLiteral("edit"), Qt::CaseInsensitive) != 0) return false;
    return platform::LaunchBitmapEditor(file.toStdString(), platform::PathToBytes(folder).toStdString(), kOwnDesktopId);
}

}  // namespace game
