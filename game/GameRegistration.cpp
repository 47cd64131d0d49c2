#include "GameRegistration.h"

#include <QDir>
#include <QFileInfo>
#include <yaml-cpp/yaml.h>

#include "KeyValues.h"
#include "SmallFile.h"
#include "WinePrefix.h"
#include "settings/SettingsAccess.h"

namespace game {
namespace {

constexpr char kSteamApp[] = "205710";
constexpr std::size_t kLargestListing = std::size_t(1) << 20;

// Adds folder once, by where it really is.
void AddOnce(QStringList& list, const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    const QString real = QFileInfo(folder).canonicalFilePath();
    for (const QString& known : list)
        if (QFileInfo(known).canonicalFilePath() == real) return;
    list << QDir::cleanPath(folder);
}

std::optional<std::vector<KeyValue>> ReadKeyValues(const QString& path) {
    const auto text = ReadSmallFile(path, kLargestListing);
    if (!text) return std::nullopt;
    return ParseKeyValues(std::string_view(text->constData(), std::size_t(text->size())));
}

QStringList SteamRoots(const QString& home) {
    QStringList roots;
    for (const char* root : {"/.steam/steam", "/.local/share/Steam", "/.var/app/com.valvesoftware.Steam/.local/share/Steam",
                             "/.var/app/com.valvesoftware.Steam/data/Steam"})
        AddOnce(roots, home + QString::fromLatin1(root));
    return roots;
}

QStringList LutrisPrefixes(const QString& home) {
    QStringList prefixes;
    for (const char* folder : {"/.config/lutris/games", "/.local/share/lutris/games"}) {
        const QDir games(home + QString::fromLatin1(folder));
        for (const QString& name : games.entryList({QStringLiteral("*.yml")}, QDir::Files, QDir::Name)) {
            const auto text = ReadSmallFile(games.filePath(name), kLargestListing);
            if (!text) continue;
            try {
                const YAML::Node game = YAML::Load(text->toStdString())["game"];
                if (game && game["prefix"] && game["prefix"].IsScalar())
                    AddOnce(prefixes, QString::fromStdString(game["prefix"].as<std::string>()));
            } catch (const std::exception&) {
                // Not Lutris's format after all: nothing to learn from it.
            }
        }
    }
    return prefixes;
}

QStringList Bottles(const QString& home) {
    QStringList bottles;
    for (const char* folder : {"/.local/share/bottles/bottles", "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        const QDir dir(home + QString::fromLatin1(folder));
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) AddOnce(bottles, dir.filePath(name));
    }
    return bottles;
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
    QStringList libraries;
    for (const QString& root : SteamRoots(home)) {
        AddOnce(libraries, root);
        const auto listing = ReadKeyValues(root + QStringLiteral("/steamapps/libraryfolders.vdf"));
        if (!listing) continue;
        for (const KeyValue& top : *listing) {
            for (const KeyValue& entry : top.children) {
                // Today's files hold a block with a "path"; older ones the path itself.
                if (entry.block) {
                    if (const KeyValue* path = entry.Find("path"); path && !path->block)
                        AddOnce(libraries, QString::fromStdString(path->value));
                } else if (!entry.value.empty() && entry.value[0] == '/') {
                    AddOnce(libraries, QString::fromStdString(entry.value));
                }
            }
        }
    }
    return libraries;
}

GameRegistration FindGameRegistration() {
    GameRegistration r;
    r.ownHive = settings::ReadGameRegistration();
    if (r.ownHive && !r.ownHive->isEmpty()) r.found << *r.ownHive;

    const QString home = QDir::homePath();
    const QStringList libraries = SteamLibraries(home);
    const QString named = qEnvironmentVariable("WINEPREFIX");
    if (QDir::isAbsolutePath(named)) AddOnce(r.prefixes, named);
    AddOnce(r.prefixes, home + QStringLiteral("/.wine"));
    for (const QString& library : libraries)
        AddOnce(r.prefixes, library + QStringLiteral("/steamapps/compatdata/") + kSteamApp + QStringLiteral("/pfx"));
    for (const QString& prefix : LutrisPrefixes(home)) AddOnce(r.prefixes, prefix);
    for (const QString& bottle : Bottles(home)) AddOnce(r.prefixes, bottle);

    for (const QString& prefix : r.prefixes) {
        const auto registered = ReadPrefixGamePath(prefix);
        if (!registered) continue;
        if (const auto folder = MapWindowsPath(prefix, *registered)) r.found << *folder;
    }
    for (const QString& library : libraries)
        if (const auto folder = SteamInstall(library)) r.found << *folder;
    return r;
}

}  // namespace game
