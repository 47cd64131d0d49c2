#include "GameRegistration.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <set>
#include <yaml-cpp/yaml.h>

#include "KeyValues.h"
#include "platform/system/BoundedFile.h"
#include "platform/system/FileStamp.h"
#include "WinePrefix.h"
#include "platform/system/PathBytes.h"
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
    explicit FolderSet(qsizetype most = kMostSearched) : most_(most) {}
    bool Full() const { return list_.size() >= most_; }
    void Add(const QString& folder) {
        if (Full() || folder.isEmpty()) return;
        // Where a folder really is: its device and inode, through any links.
        const platform::FileStatus status = platform::StatusOf(platform::PathToBytes(folder).constData());
        if (!status.Is(platform::FileKind::Folder)) return;
        if (!real_.insert({status.stamp.device, status.stamp.inode}).second) return;
        list_ << QDir::cleanPath(folder);
    }
    const QStringList& List() const { return list_; }

private:
    qsizetype most_;
    QStringList list_;
    std::set<std::pair<unsigned long long, unsigned long long>> real_;
};

// The first entries of folder that pass filters, read no further than most:
// sorted among themselves, so the answer does not hang on the folder's order
// in any folder of a sane size.
QStringList FirstEntries(const QString& folder, const std::function<bool(const QString& name)>& wanted) {
    QStringList found;
    // Names read past the bound would only be passed over: a folder of a
    // million costs no more than one of a few hundred.
    for (const QString& name : platform::FolderEntries(folder, 4 * kMostSearched))
        if (found.size() < kMostSearched && wanted(name)) found << name;
    found.sort();
    return found;
}

std::optional<std::vector<KeyValue>> ReadKeyValues(const QString& path) {
    const auto text = platform::ReadBoundedFile(path, kLargestListing);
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
        const QString games = home + QString::fromLatin1(folder) + u'/';
        const auto isGame = [&](const QString& name) {
            return name.endsWith(QStringLiteral(".yml")) && platform::IsRegularFile(games + name);
        };
        for (const QString& name : FirstEntries(games, isGame)) {
            if (prefixes.Full()) return;
            const auto text = platform::ReadBoundedFile(games + name, kLargestListing);
            if (!text) continue;
            try {
                const YAML::Node game = YAML::Load(text->toStdString())["game"];
                if (game && game["prefix"] && game["prefix"].IsScalar())
                    prefixes.Add(platform::PathFromBytes(game["prefix"].as<std::string>()));
            } catch (const std::exception&) {
                // Not Lutris's format after all: nothing to learn from it.
            }
        }
    }
}

void AddBottles(const QString& home, FolderSet& prefixes) {
    for (const char* folder : {"/.local/share/bottles/bottles", "/.var/app/com.usebottles.bottles/data/bottles/bottles"}) {
        const QString dir = home + QString::fromLatin1(folder) + u'/';
        for (const QString& name : FirstEntries(dir, [&](const QString& n) { return platform::IsFolder(dir + n); }))
            prefixes.Add(dir + name);
    }
}

// Steam's own record: steamapps/common/<installdir> of the library holding the manifest.
std::optional<QString> SteamInstall(const QString& library) {
    const auto manifest = ReadKeyValues(library + QStringLiteral("/steamapps/appmanifest_") + kSteamApp + ".acf");
    if (!manifest) return std::nullopt;
    for (const KeyValue& top : *manifest) {
        const KeyValue* dir = top.block ? top.Find("installdir") : nullptr;
        if (dir == nullptr || dir->block) continue;
        const QString name = platform::PathFromBytes(dir->value);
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
                        libraries.Add(platform::PathFromBytes(path->value));
                } else if (!entry.value.empty() && entry.value[0] == '/') {
                    libraries.Add(platform::PathFromBytes(entry.value));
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

    // No home: nothing of the user's to look in, and never the root folder instead.
    const QString home = platform::PathFromBytes(platform::UserHome());
    const QStringList libraries = SteamLibraries(home);
    FolderSet prefixes;
    const QString named = platform::PathFromBytes(qgetenv("WINEPREFIX"));
    if (QDir::isAbsolutePath(named)) prefixes.Add(named);
    if (!home.isEmpty()) {
        prefixes.Add(home + QStringLiteral("/.wine"));
        for (const QString& library : libraries)
            prefixes.Add(library + QStringLiteral("/steamapps/compatdata/") + kSteamApp + QStringLiteral("/pfx"));
        AddLutrisPrefixes(home, prefixes);
        AddBottles(home, prefixes);
    }
    r.prefixes = prefixes.List();

    // Our own hive's word comes first. A Windows path there (C:\...) names a
    // folder inside a prefix, never one below the current folder.
    if (r.ownHive && !r.ownHive->isEmpty()) {
        if (!LooksLikeDrivePath(*r.ownHive)) {
            r.found << *r.ownHive;
        } else {
            for (const QString& prefix : r.prefixes)
                if (const auto folder = MapWindowsPath(prefix, *r.ownHive)) r.found << *folder;
        }
    }

    for (const QString& prefix : r.prefixes)
        for (const QString& registered : settings::ReadPrefixGameRegistration(prefix))
            if (const auto folder = MapWindowsPath(prefix, registered)) r.found << *folder;
    for (const QString& library : libraries)
        if (const auto folder = SteamInstall(library)) r.found << *folder;
    return r;
}

}  // namespace game
