#include "WinePrefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/system/BoundedFile.h"
#include "platform/registry/RegHive.h"
#include "platform/system/PathBytes.h"
#include "settings/SettingsLayout.h"

namespace game {
namespace {

// The entry of folder whose name matches name without regard to case.
std::optional<QString> MatchEntry(const QString& folder, const QString& name) {
    if (platform::IsFolder(folder + u'/' + name) || platform::IsRegularFile(folder + u'/' + name)) return name;
    // A Windows folder of a game holds thousands of entries at most.
    for (const QString& entry : platform::FolderEntries(folder, 1000000))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
    return std::nullopt;
}

}  // namespace

std::optional<QString> MapWindowsPath(const QString& prefix, const QString& windowsPath) {
    QString path = windowsPath.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) path = path.mid(1, path.size() - 2);
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter() || path[0].unicode() > 127) return std::nullopt;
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
        const auto entry = onDisk ? MatchEntry(folder, part) : std::nullopt;
        onDisk = entry.has_value();
        folder += u'/' + (entry ? *entry : part);
    }
    return QDir::cleanPath(folder);
}

QStringList ReadPrefixGamePaths(const QString& prefix) {
    // A whole prefix hive is a few megabytes; anything far larger is not one.
    constexpr std::size_t kLargestHive = std::size_t(256) << 20;
    const auto text = platform::ReadBoundedFile(prefix + QStringLiteral("/system.reg"), kLargestHive);
    if (!text) return {};
    QStringList paths;
    for (const QString& key : {settings::kGameAppPathsKey, settings::kGameAppPathsKey32}) {
        const auto found = platform::RegHive::ReadOneKey(*text, key, settings::kAppPathValue);
        const platform::RegValue* v = found ? found->Find(settings::kAppPathValue) : nullptr;
        if (v == nullptr || (v->type != platform::kRegSz && v->type != platform::kRegExpandSz)) continue;
        const QString path = platform::RegDataToText(v->data);
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

}  // namespace game
