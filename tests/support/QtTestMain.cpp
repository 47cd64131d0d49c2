// The main of every test program: a Qt application on the offscreen platform
// (unless a display is asked for), with settings kept away from the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir isolation;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(isolation.path() + "/config"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(isolation.path()));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
