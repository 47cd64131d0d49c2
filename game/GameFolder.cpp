/*
 * Looks for a folder that holds the game by trying sources in turn, each only while the folder so
 * far fails the check for its two files. Settings follow the launch path, then come the
 * registration and the picker, whose answer is stored for later runs. A warning set early stays in
 * the result even when a later source succeeds, and the folder returned may still be unusable, so
 * callers have to check it.
 */
#include "GameFolder.h"

#include <QDir>
#include <QFileInfo>

#include "GameRegistration.h"
#include "LaunchOptions.h"
#include "platform/system/PathBytes.h"
#include "platform/widgets/Dialogs.h"
#include "settings/SettingsAccess.h"

namespace game {
namespace {

// A game folder holds a few dozen entries; a folder of far more is not one.
constexpr qsizetype kMostGameFolderEntries = 100000;

// Tries the exact spelling first, which costs one look; the folder is listed only when that fails.
// The folder must already end in a slash, since names are joined to it directly.
bool HasFile(const QString& folder, const QString& name) {
    if (platform::IsRegularFile(folder + name)) return true;
    for (const QString& entry : platform::FolderEntries(folder, kMostGameFolderEntries))
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && platform::IsRegularFile(folder + entry)) return true;
    return false;
}

bool Usable(const QString& folder) { return !folder.isEmpty() && !BadGameFolder(folder); }

}  // namespace

QString AddBackslash(const QString& text) {
    if (text.endsWith(u'/')) return text;
    return text + u'/';
}

bool BadGameFolder(const QString& folder) {
    const QString f = AddBackslash(folder);
    return !(HasFile(f, QStringLiteral("EverQuest.exe")) && HasFile(f, QStringLiteral("eqclient.ini")));
}

void ErrorBox(const QString& message) {
    platform::MessageRequest box;
    box.caption = QStringLiteral("Error");
    box.text = message.left(255);
    box.icon = platform::MessageIcon::Error;
    platform::Dialogs().Message(box);
}

GameFolderResult GetGameFolder(FolderPicker* picker) {
    GameFolderResult r;
    if (LaunchMode == lmPath) {
        r.folder = LaunchPath;
        if (Usable(r.folder)) return r;
        r.warning = gwPathFolder;
    }
    {
        settings::FamilyKeyReader family;
        if (family.Opened()) {
            if (LaunchMode == lmTest) r.folder = family.TestGamePath();
            if (!Usable(r.folder)) {
                if (LaunchMode == lmTest) r.warning = gwTestFolder;
                // Replaces even a launch path that failed; if the settings did not open, that path
                // stays in the result instead.
                r.folder = family.GamePath();
            }
        }
    }
    if (!Usable(r.folder)) {
        const GameRegistration registration = FindGameRegistration();
        if (const auto registered = RegisteredGameFolder(registration)) r.folder = *registered;
        if (!Usable(r.folder) && picker != nullptr) {
            picker->Execute(PickerStartFolder(registration));
            // An empty answer leaves the earlier folder as it was and stores nothing.
            if (!picker->Folder().isEmpty()) {
                r.folder = picker->Folder();
                settings::StorePickedGameFolder(r.folder);
            }
        }
    }
    return r;
}

std::optional<QString> RegisteredGameFolder(const GameRegistration& registration) {
    for (const QString& folder : registration.found)
        if (Usable(folder)) return folder;
    return registration.ownHive;
}

QString PickerStartFolder(const GameRegistration& registration) {
    for (QString folder : registration.found) {
        if (Usable(folder)) continue;
        // Absolute and clean, so that cutting at the last slash always climbs one level and ends
        // at "/". With "/EQ" missing, the last slash is at 0 and the minimum length of 1 yields
        // "/", not an empty text.
        folder = QDir::cleanPath(QDir(folder).absolutePath());
        while (!platform::IsFolder(folder) && folder != u"/") folder = folder.left(std::max<qsizetype>(1, folder.lastIndexOf(u'/')));
        return folder;
    }
    for (const QString& prefix : registration.prefixes)
        if (platform::IsFolder(prefix + QStringLiteral("/drive_c"))) return prefix + QStringLiteral("/drive_c");
    return {};
}

}  // namespace game
