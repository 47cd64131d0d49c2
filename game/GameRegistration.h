#pragma once
// Where the game has registered itself. On this platform it runs under Wine
// or Steam's Proton, so its registration lives in their files, not in ours.
// Every place is read, never written.
//
// In order: our own machine hive; the App Paths entry (64- and 32-bit views)
// in the system.reg of each Wine prefix ($WINEPREFIX, ~/.wine, Proton's prefix
// of Steam app 205710 in every Steam library, the prefixes Lutris lists, each
// bottle of Bottles); then Steam's manifest of app 205710.
#include <QString>
#include <QStringList>
#include <optional>

namespace game {

// How many Wine prefixes, and how many Steam libraries, one search looks at:
// far beyond any real machine, and a bound on the time a crowded home costs.
inline constexpr qsizetype kMostSearched = 256;

struct GameRegistration {
    // What our own hive says, as the store read it; absent when its key is not there.
    std::optional<QString> ownHive;
    QStringList found;     // every folder the places name, in the order above
    QStringList prefixes;  // the Wine prefixes that exist, in the order above
};

// Reads HOME (else the password database's home) and WINEPREFIX. Errors of our own store travel on to the caller.
GameRegistration FindGameRegistration();

// The Steam libraries (each root's own and those libraryfolders.vdf lists).
QStringList SteamLibraries(const QString& home);

}  // namespace game
