#include "GameRegistration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <yaml-cpp/yaml.h>

#include "KeyValues.h"
#include "SmallFile.h"
#include "WinePrefix.h"
#include "platform/system/UserHome.h"
#include "settings/SettingsAccess.h"

namespace game {
namespace {

constexpr char kSteamApp[] = "205710";
constexpr std::size_t kLargestListing = std::size_t(1) << 20;

// Folders, each once by where it really is, and no more than most of them: a
// home with thousands of bottles or libraries must not hold up the start.
class FolderSet {
public:
    explicit FolderSet(qsizetype most = kMostSearched) : FMost(most) {}
    bool Full() const { return FList.size() >= FMost; }
    void Add(const QString& folder) {
        if (Full() || folder.isEmpty()) return;
        const QFileInfo info(folder);
        if (!info.isDir()) return;
        const QString real = info.canonicalFilePath();
        if (FReal.contains(real)) return;
        FReal.insert(real);
        FList << QDir::cleanPath(folder);
    }
    const QStringList& List() const { return FList; }

private:
    qsizetype FMost;
    QStringList FList;
    QSet<QString> FReal;
};

// The first entries of folder that pass filters, read no further than most:
// sorted among themselves, so the answer does not hang on the folder's order
// in any folder of a sane size.
QStringList FirstEntries(const QString& folder, const QStringList& names, QDir::Filters filters) {
    QStringList found;
    QDirIterator it(folder, names, filters);
    while (found.size() < kMostSearched && it.hasNext()) found << it.nextFileInfo().fileName();
    found.sort();
    return found;
}

std::optional<std::vector<KeyValue>> ReadKeyValues(const QString& path) {
    const auto text = ReadSmallFile(path, kLargestListing);
    if (!text) return std::nullopt;
    return ParseKeyValues(std::string_view(text->constData(), std::size_t(text->size())));
}

QStringList SteamRoots(const QString& home) {
    FolderSet roots;
    for (const char* root : {"/.steam/steam", "/.local/share/Steam", "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
                             "/.var/app/com.valvesoftware.Steam/data/Steam"})
        roots.Add(home + QString::fromLatin1(root));
    return roots.List();
}

void AddLutrisPrefixes(const QString& home, FolderSet& prefixes) {
    for (const char* folder : {"/.config/lutris/games", "/.local/share/lutris/games"}) {
        const QDir games(home + QString::fromLatin1(folder));
        for (const QString& name : FirstEntries(games.path(), {QStringLiteral("*.yml")}, QDir::Files)) {
            if (prefixes.Full()) return;
            const auto text = ReadSmallFile(games.filePath(name), kLargestListing);
            if (!text) continue;
            try {
                const YAML::Node game = YAML::Load(text->toStdString())["game"];
                if (game && game["prefix"] && game["prefix"].IsScalar())
                    prefixes.Add(QString::fromStdString(game["prefix"].as<std::string>()));
            } catch (const std::exception&) {
                // Not Lutris's format after all: nothing to learn from it.
            }
        }
    }
}

void AddBottles(const QString& home, FolderSet& prefixes) {
    for (const char* folder : {"/.local/share/bottles/bottles", "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        const QDir dir(home + QString::fromLatin1(folder));
        for (const QString& name : FirstEntries(dir.path(), {}, QDir::Dirs | QDir::NoDotAndDotDot)) prefixes.Add(dir.filePath(name));
    }
}

// Steam's own record: steamapps/common/<installdir> of the library holding the manifest.
std::optional<QString> SteamInstall(const QString& library) {
    const auto manifest = ReadKeyValues(library + QStringLiteral("/steamapps/appmanifest_") + kSteamApp + ".acf");
    if (!manifest) return std::nullopt;
    for (const KeyValue& top : *manifest) {
        const KeyValue* dir = top.block ? top.Find("installdir") : nullptr;
        if (dir == nullptr || dir->block) continue;
        const QString name = QString::fromStdString(dir->value);
        if (name.isEmpty() || name.contains(u'/') || name == u".." || name == u".") return std::nullopt;
        return library + QStringLiteral("/steamapps/common/") + name;
    }
    return std::nullopt;
}

}  // namespace

QStringList SteamLibraries(const QString& home) {
    if (home.isEmpty()) return {};
    FolderSet libraries;
    for (const QString& root : SteamRoots(home)) {
        libraries.Add(root);
        const auto listing = ReadKeyValues(root + QStringLiteral("/steamapps/libraryfolders.vdf"));
        if (!listing) continue;
        for (const KeyValue& top : *listing) {
            for (const KeyValue& entry : top.children) {
                // Today's files hold a block with a "path"; older ones the path itself.
                if (entry.block) {
                    if (const KeyValue* path = entry.Find("path"); path && !path->block)
                        libraries.Add(QString::fromStdString(path->value));
                } else if (!entry.value.empty() && entry.value[0] == '/') {
                    libraries.Add(QString::fromStdString(entry.value));
                }
                if (libraries.Full()) return libraries.List();
            }
        }
    }
    return libraries.List();
}

GameRegistration FindGameRegistration() {
    GameRegistration r;
    r.ownHive = settings::ReadGameRegistration();
    if (r.ownHive && !r.ownHive->isEmpty()) r.found << *r.ownHive;

    // No home: nothing of the user's to look in, and never the root folder instead.
    const QString home = QFile::decodeName(QByteArray::fromStdString(platform::UserHome()));
    const QStringList libraries = SteamLibraries(home);
    FolderSet prefixes;
    const QString named = qEnvironmentVariable("WINEPREFIX");
    if (QDir::isAbsolutePath(named)) prefixes.Add(named);
    if (!home.isEmpty()) {
        prefixes.Add(home + QStringLiteral("/.wine"));
        for (const QString& library : libraries)
            prefixes.Add(library + QStringLiteral("/steamapps/compatdata/") + kSteamApp + QStringLiteral("/pfx"));
        AddLutrisPrefixes(home, prefixes);
        AddBottles(home, prefixes);
    }
    r.prefixes = prefixes.List();

    for (const QString& prefix : r.prefixes)
        for (const QString& registered : ReadPrefixGamePaths(prefix))
            if (const auto folder = MapWindowsPath(prefix, registered)) r.found << *folder;
    for (const QString& library : libraries)
        if (const auto folder = SteamInstall(library)) r.found << *folder;
    return r;
}

}  // namespace game
