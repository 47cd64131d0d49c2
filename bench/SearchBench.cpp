// The game folder search with the places a Linux player has: ten Wine prefixes
// of 2 MB hives (the game registered in the last) and three Steam libraries,
// against the floor of reading those hives' bytes once. The search runs at
// every first start, before the first picture shows.
//
// And homes that other programs have crowded: an App Paths key of 100,000
// values, 4,000 bottles, a Steam library listing of 3,000 folders, each
// against the search in an empty home: none may cost more than a few times
// that, however large it grows.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <map>

#include "BenchSupport.h"
#include "game/GameFolder.h"
#include "game/LaunchOptions.h"
#include "platform/system/RegularFile.h"
#include "tests/support/StoreHelpers.h"

namespace {

QString gHome;
// Filled by MakePrefix as it writes each hive, so ReadHives reads just the files made for gHome;
// the crowded homes' hive is not among them.
QStringList gHives;
// The key is both the first part of the benchmark's name and what SearchCrowded looks the home up
// by. The map is sorted, so bottles_4000 is registered before empty_home.
std::map<std::string, QString> gHomes;  // by benchmark group

void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

void MakePrefix(const QString& prefix, bool withGame) {
    QDir().mkpath(prefix + "/drive_c");
    QDir().mkpath(prefix + "/dosdevices");
    // The link's target is relative to dosdevices, so c: leads to this prefix's own drive_c
    // wherever the temporary folder lies.
    QFile::link("../drive_c", prefix + "/dosdevices/c:");
    QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
    // Filler keys up to 2,097,152 bytes. Each is named by the size reached so far, which grows
    // every round, so no key comes twice.
    while (reg.size() < (2 << 20))
        reg += "[Software\\\\Classes\\\\CLSID\\\\{" + QByteArray::number(reg.size()) +
               "}\\\\InprocServer32] 1700000000\n#time=1d9\n@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n"
               "\"ThreadingModel\"=\"Both\"\n\n";
    // The game's key goes after the filler, at the very end of the hive. It spells the folder
    // EverQuest while the directory made below is everquest, and Search accepts only a result
    // ending in the latter.
    if (withGame)
        reg += "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\Everquest.exe] 1700000000\n"
               "\"Path\"=\"C:\\\\EverQuest\"\n";
    Write(prefix + "/system.reg", reg);
    gHives << prefix + "/system.reg";
    if (withGame) testsupport::MakeGameFolder(prefix + "/drive_c/everquest");
}

// The ten prefixes are .wine, one under a Steam library's compatdata, seven bottles and
// lutris-pfx. Only bottle b6 has the game, so a search that finds it has found that one.
void MakeHome(const QString& home) {
    MakePrefix(home + "/.wine", false);
    QByteArray libraries = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < 3; ++i) {
        const QString library = home + "/disk" + QString::number(i) + "/SteamLibrary";
        QDir().mkpath(library + "/steamapps");
        libraries += "\"" + QByteArray::number(i) + "\" { \"path\" \"" + QFile::encodeName(library) + "\" }\n";
    }
    Write(home + "/.local/share/Steam/steamapps/libraryfolders.vdf", libraries + "}\n");
    MakePrefix(home + "/disk0/SteamLibrary/steamapps/compatdata/205710/pfx", false);
    for (int i = 0; i < 7; ++i) MakePrefix(home + "/.local/share/bottles/bottles/b" + QString::number(i), i == 6);
    Write(home + "/.config/lutris/games/eq.yml", "game:\n  prefix: " + QFile::encodeName(home) + "/lutris-pfx\n");
    MakePrefix(home + "/lutris-pfx", false);
}

// Sets the launch mode and HOME itself, since the crowded runs point HOME elsewhere and the result
// must not depend on which benchmark ran before. The folder is checked every round, so that a
// search that gave up early is not reported as a fast one.
void Search(benchmark::State& state) {
    game::LaunchMode = game::lmDefault;
    ::setenv("HOME", QFile::encodeName(gHome).constData(), 1);
    for (auto _ : state) {
        const game::GameFolderResult r = game::GetGameFolder(nullptr);
        if (!r.folder.endsWith("everquest")) state.SkipWithError("the search did not find the game");
        benchmark::DoNotOptimize(r);
    }
}

// Each home but the empty one is crowded in a single way, so a slow result points to its cause.
// None of them contains the game.
void MakeCrowdedHomes(const QString& root) {
    gHomes["empty_home"] = root + "/empty";
    QDir().mkpath(gHomes["empty_home"]);

    const QString valued = gHomes["key_100000_values"] = root + "/valued";
    QDir().mkpath(valued + "/.wine/drive_c");
    QDir().mkpath(valued + "/.wine/dosdevices");
    QFile::link("../drive_c", valued + "/.wine/dosdevices/c:");
    QByteArray reg = "WINE REGISTRY Version 2\n\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\"
                     "Everquest.exe] 1700000000\n";
    // The filler values come before Path, so a reader going through the key in order meets all
    // 100,000 before the one that counts.
    for (int i = 0; i < 100000; ++i) reg += "\"v" + QByteArray::number(i) + "\"=\"x\"\n";
    // No directory named nowhere is made in drive_c, so this entry leads to no game.
    reg += "\"Path\"=\"C:\\\\nowhere\"\n";
    Write(valued + "/.wine/system.reg", reg);

    const QString bottles = gHomes["bottles_4000"] = root + "/bottles";
    // The bottles are bare directories with no hive or drive_c: what is measured is their number,
    // not their contents.
    for (int i = 0; i < 4000; ++i) QDir().mkpath(bottles + "/.local/share/bottles/bottles/b" + QString::number(i));

    const QString libraries = gHomes["libraries_3000"] = root + "/libraries";
    QByteArray listing = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < 3000; ++i) {
        const QString library = libraries + "/disk/lib" + QString::number(i);
        // The listed folders exist but are empty, without the steamapps that MakeHome gives its
        // libraries.
        QDir().mkpath(library);
        listing += "\"" + QByteArray::number(i) + "\" { \"path\" \"" + QFile::encodeName(library) + "\" }\n";
    }
    Write(libraries + "/.local/share/Steam/steamapps/libraryfolders.vdf", listing + "}\n");
}

// The result is not checked as in Search, because there is no game to find here.
void SearchCrowded(benchmark::State& state, const std::string& home) {
    game::LaunchMode = game::lmDefault;
    ::setenv("HOME", QFile::encodeName(gHomes.at(home)).constData(), 1);
    for (auto _ : state) benchmark::DoNotOptimize(game::GetGameFolder(nullptr));
}

// A hive just over 2 MB takes eight full reads of 256 KB, a short ninth and a last one that
// returns 0 and ends the loop. The bytes are dropped unparsed, which makes this the floor.
void ReadHives(benchmark::State& state) {
    std::vector<char> buffer(std::size_t(256) << 10);
    for (auto _ : state) {
        for (const QString& hive : gHives) {
            const int fd = platform::OpenRegularFile(QFile::encodeName(hive).constData());
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
            ::close(fd);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // HOME and the configuration folder are temporary and WINEPREFIX is cleared, so the user's own
    // settings and prefixes do not enter the figures. The folders are removed when main returns,
    // after the last benchmark.
    QTemporaryDir home, config;
    gHome = home.path();
    ::setenv("HOME", QFile::encodeName(gHome).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
    ::unsetenv("WINEPREFIX");
    MakeHome(gHome);
    QTemporaryDir crowded;
    MakeCrowdedHomes(crowded.path());
    // The part of a name after the slash is shared by the benchmarks to be compared; the part
    // before it is what the PrintRatios calls below name.
    benchmark::RegisterBenchmark("search/ten_prefixes_three_libraries", Search)->Unit(benchmark::kMillisecond);
    for (const auto& [name, path] : gHomes)
        benchmark::RegisterBenchmark((name + "/crowded_home").c_str(), SearchCrowded, name)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("read_hives_once/ten_prefixes_three_libraries", ReadHives)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("search", "The game folder search");
    reporter.PrintRatios("empty_home", "The search in homes that other programs crowded");
    return 0;
}
