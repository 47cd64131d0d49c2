#include "ShellRun.h"

#include <QFile>

#include "platform/system/DesktopEditor.h"
#include "platform/system/PathBytes.h"

namespace game {

namespace {
ShellRunner gRunner = nullptr;
}

void SetShellRunner(ShellRunner runner) { gRunner = runner; }

int ShellRun(QWidget*, const QString& verb, const QByteArray& file, const QString& parameters, const QString& folder,
             int) {
    if (gRunner != nullptr) return gRunner(verb, file, folder);
    constexpr int kStarted = 42, kNoAssociation = 31;
    // The only verb the program asks for; an editor takes no parameters of ours.
    if (verb.compare(QStringLiteral("edit"), Qt::CaseInsensitive) != 0 || !parameters.isEmpty())
        return kNoAssociation;
    const bool started =
        platform::LaunchBitmapEditor(file.toStdString(), platform::PathToBytes(folder).toStdString(), kOwnDesktopId);
    return started ? kStarted : kNoAssociation;
}

}  // namespace game
