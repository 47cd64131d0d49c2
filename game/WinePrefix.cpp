/*
 * Translates a Windows path into a folder of a Wine prefix. MapWindowsPath finds the drive under
 * dosdevices, then walks the path part by part, with MatchEntry supplying the spelling on disk
 * because Windows names ignore case. The result need not exist.
 */
#include "WinePrefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/system/PathBytes.h"

namespace game {
namespace {

// The entry of folder whose name matches name without regard to case.
std::optional<QString> MatchEntry(const QString& folder, const QString& name) {
    // An exact match wins over one differing in case, and spares listing the folder.
    if (platform::IsFolder(folder + u'/' + name) || platform::IsRegularFile(folder + u'/' + name)) return name;
    // A Windows folder of a game holds thousands of entries at most.
    for (const QString& entry : platform::FolderEntries(folder, 1000000))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return std::nullopt;
}

}  // namespace

namespace {

QString Unquoted(const QString& windowsPath) {
    QString path = windowsPath.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) path = path.mid(1, path.size() - 2);
    return path;
}

}  // namespace

bool LooksLikeDrivePath(const QString& windowsPath) {
    const QString path = Unquoted(windowsPath);
    // The limit of 127 leaves only A to Z and a to z as drive letters.
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() <= 127;
}

std::optional<QString> MapWindowsPath(const QString& prefix, const QString& windowsPath) {
    const QString path = Unquoted(windowsPath);
    if (!LooksLikeDrivePath(path)) return std::nullopt;
    const QString device = prefix + QStringLiteral("/dosdevices/") + path[0].toLower() + u':';
    QString folder;
    if (platform::IsSymbolicLink(device)) {
        const auto target = platform::LinkTarget(device);
        if (!target) return std::nullopt;
        folder = *target;
    } else if (platform::IsFolder(device)) {
        folder = device;
    } else {
        return std::nullopt;
    }
    bool onDisk = platform::IsFolder(folder);
    for (const QString& part : path.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts)) {
        if (part == u"." ) continue;
        if (part == u"..") return std::nullopt;  // no way out of the drive
        // After the first part not found, the rest is appended as written without searching: if
        // Games exists but EQ does not, C:\games\EQ\Live ends in Games/EQ/Live.
        const auto entry = onDisk ? MatchEntry(folder, part) : std::nullopt;
        onDisk = entry.has_value();
        folder += u'/' + (entry ? *entry : part);
    }
    return QDir::cleanPath(folder);
}

}  // namespace game
