// What the settings cost a start and a close: the program records itself,
// reads its placement and the Scale choice, registers where it lives, and at
// close writes the placement back, moved since the start. Against the same
// with empty settings, and with user hives that another tool filled with
// 3,000, 30,000 and 300,000 values in the placement key: the cost must grow
// with the hive's size and no faster (ten times the values, ten times the time).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "BenchSupport.h"
#include "settings/SettingsAccess.h"

namespace {

std::map<std::string, QString> gConfigs;  // by benchmark name

void StartAndClose(benchmark::State& state, const std::string& config) {
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(gConfigs.at(config)).constData(), 1);
    int seen = 0, moved = 0;
    const settings::PlacementSteps steps{
        [&](int v) { seen += v; }, [&](int v) { seen += v; }, [&](int v) { seen += v; }, [&](int v) { seen += v; },
        [&] { ++seen; },           [&](bool m) { seen += m; }};
    for (auto _ : state) {
        // Each round a start of its own: nothing read by the last one is known.
        platform::ForgetLoadedHives();
        settings::RecordProgram();
        settings::ReadPlacement(steps);
        settings::RegisterProgramLocation(QStringLiteral("/usr/bin/vantrel"));
        benchmark::DoNotOptimize(settings::ReadScaleOn());
        settings::SavePlacement({false, 120 + (++moved & 1), 80, 700, 520});
    }
    benchmark::DoNotOptimize(seen);
}

QString MakeConfig(const QString& root, const char* name, int values) {
    const QString config = root + "/" + name;
    QDir().mkpath(config + "/Tessivar/Vantrel");
    if (values > 0) {
        QByteArray reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
                         "[Software\\\\Tessivar\\\\Skarvel\\\\Vantrel] 1700000000\n";
        for (int i = 0; i < values; ++i) reg += "\"Note" + QByteArray::number(i) + "\"=\"some text of a tool\"\n";
        QFile f(config + "/Tessivar/Vantrel/user.reg");
        f.open(QIODevice::WriteOnly);
        f.write(reg);
    }
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir root;
    gConfigs["empty_settings"] = MakeConfig(root.path(), "empty", 0);
    gConfigs["user_hive_3000_values"] = MakeConfig(root.path(), "crowded3k", 3000);
    gConfigs["user_hive_30000_values"] = MakeConfig(root.path(), "crowded30k", 30000);
    gConfigs["user_hive_300000_values"] = MakeConfig(root.path(), "crowded300k", 300000);
    for (const auto& [name, path] : gConfigs)
        benchmark::RegisterBenchmark((name + "/start_and_close").c_str(), StartAndClose, name)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios("empty_settings", "The settings of a start and a close");
    reporter.PrintRatios("user_hive_3000_values", "The same against the hive of 3,000 values");
    return 0;
}
