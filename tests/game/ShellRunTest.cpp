#include <QDir>
#include <QFile>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>

#include "game/ShellRun.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(ShellRun, HandsTheDesktopOpenerThePathAsOneArgumentAndRunsNothingElse) {
    testsupport::ScopedUserFolders folders;
    const QString bin = folders.Root() + "/bin";
    const QString record = folders.Root() + "/arguments";
    const QString pwned = folders.Root() + "/pwned";
    QDir().mkpath(bin);
    {
        QFile opener(bin + "/xdg-open");
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" +
                      record + "'\n").toUtf8());
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin) + ":" + oldPath);
    const QString file = folders.Root() + "/eq 1 \"q\" 'a'; $(touch " + pwned + ") `touch " + pwned + "`.bmp";
    const int result = game::ShellRun(nullptr, "edit", file, QString(), folders.Root(), 1);
    qputenv("PATH", oldPath);
    EXPECT_GT(result, 32);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!QFile::exists(record) && std::chrono::steady_clock::now() < deadline) QThread::msleep(10);
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the opener never ran";
    const QList<QByteArray> parts = f.readAll().split('\0');
    ASSERT_GE(parts.size(), 2);
    EXPECT_EQ(parts[0], "1");
    EXPECT_EQ(QFile::decodeName(parts[1]), file);
    EXPECT_FALSE(QFile::exists(pwned));
}

TEST(ShellRun, NoOpenerIsReportedOnlyInTheResult) {
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    const int result = game::ShellRun(nullptr, "edit", "/tmp/x.bmp", QString(), "/tmp", 1);
    qputenv("PATH", oldPath);
    EXPECT_LE(result, 32);
}

}  // namespace
