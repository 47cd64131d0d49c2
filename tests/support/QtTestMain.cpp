// The main of every test program: a Qt application on the offscreen platform
// (unless a display is asked for), with settings kept away from the user's.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <glib.h>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir isolation;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(isolation.path() + "/config"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(isolation.path()));
    // GLib learns the home folder once a process, at its first question, and
    // tests change HOME as they go: it is asked here, so that its Trash (in
    // the run's own data folder) never hangs on a test's home that is gone.
    // The data folder is left to be learnt when first used: children that
    // build a desktop database of their own set it first.
    QDir().mkpath(isolation.path() + "/home");
    qputenv("HOME", QFile::encodeName(isolation.path() + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(isolation.path() + "/data"));
    g_get_home_dir();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    testsupport::RemoveTree(isolation.path());
    return result;
}
