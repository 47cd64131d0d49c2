// What the program says when the toolkit cannot start: a missing Wayland
// plugin is named as what is missing, not taken for a missing display.
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace {

// A copy of the program beside a qt.conf that gives it a plugin folder of the
// test's own, holding only the platform plugins named (linked from the
// toolkit's own folder): the variables QT_PLUGIN_PATH and
// QT_QPA_PLATFORM_PLUGIN_PATH only add folders, they hide none.
QString ProgramWithPlatforms(const QString& folder, const QStringList& plugins) {
    QDir().mkpath(folder + "/plugins/platforms");
    for (const QString& plugin : plugins) {
        const QString installed = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms/" + plugin;
        if (!QFile::exists(installed)) throw std::runtime_error("this test needs " + installed.toStdString());
        QFile::link(installed, folder + "/plugins/platforms/" + plugin);
    }
    QFile conf(folder + "/qt.conf");
    if (!conf.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write qt.conf");
    conf.write("[Paths]\nPlugins=" + QFile::encodeName(folder + "/plugins") + "\n");
    return testsupport::CopyForEveryone(LUMIVALE_VANTREL, folder);
}

TEST(NoDisplay, AMissingWaylandPluginIsSaidAsSuch) {
    const char* const missing =
        "vantrel: Qt's Wayland platform plugin is not installed (Debian's package qt6-wayland), so it cannot start "
        "on Wayland (";
    const char* const noDisplay = "vantrel: cannot connect to a display (";
    const struct {
        const char* name;
        QStringList plugins;  // the platform plugins the toolkit can find
        const char* platform;  // QT_QPA_PLATFORM, unset when null
        const char* wayland;   // WAYLAND_DISPLAY, unset when null
        const char* said;      // how the one line begins
        const char* tried;     // and what it says was tried
    } rows[] = {
        {"AskedForWayland", {}, "wayland", "lumivale-none", missing,
         "platform wayland, DISPLAY unset, WAYLAND_DISPLAY lumivale-none)"},
        {"AskedForWaylandWithEgl", {}, "wayland-egl", "lumivale-none", missing,
         "platform wayland-egl, DISPLAY unset, WAYLAND_DISPLAY lumivale-none)"},
        {"AWaylandDisplayIsTheOnlyOne", {}, nullptr, "lumivale-none", missing,
         "the default platform, DISPLAY unset, WAYLAND_DISPLAY lumivale-none)"},
        // The plugin is there; the compositor is not: that is no display.
        {"PluginThereButNoCompositor", {"libqwayland-generic.so"}, "wayland", "lumivale-none", noDisplay,
         "platform wayland, DISPLAY unset, WAYLAND_DISPLAY lumivale-none)"},
        // Nothing asked for Wayland: its absence is not the reason.
        {"NoDisplayAtAll", {"libqxcb.so"}, nullptr, nullptr, noDisplay, "the default platform, DISPLAY unset)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        testsupport::ScopedUserFolders folders;
        const QString program = ProgramWithPlatforms(folders.Root() + "/bin", r.plugins);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "QT_PLUGIN_PATH",
                                 "QT_QPA_PLATFORM_PLUGIN_PATH"})
            env.remove(name);
        if (r.platform) env.insert("QT_QPA_PLATFORM", r.platform);
        if (r.wayland) env.insert("WAYLAND_DISPLAY", r.wayland);
        env.insert("XDG_CONFIG_HOME", folders.Config());
        env.insert("XDG_RUNTIME_DIR", folders.Runtime());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {"-p", folders.Root()});
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 1) << "(0 with nothing said: a copy of the program already runs as this user)";
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        EXPECT_TRUE(said.startsWith(r.said)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QString(r.tried) + "\n")) << said.toStdString();
    }
}

}  // namespace
