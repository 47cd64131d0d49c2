// Relative base-directory variables are ignored, by the program and by the
// libraries that read them for themselves.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

#include "platform/registry/Registry.h"
#include "platform/desktop/Trash.h"
#include "platform/system/UserHome.h"
#include "platform/system/XdgFolders.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Keeps unset (nullopt) apart from set but empty (""), which the rows below expect to stay
// different. The value is copied because a later setenv or unsetenv may invalidate the pointer
// getenv returned.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// The inverse of Variable: nullopt removes the variable instead of leaving it empty, so a saved
// state goes back exactly.
void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Every variable of the rule, given back as it was.
class ScopedXdgVariables {
public:
    ScopedXdgVariables() {
        for (const char* name : kNames) before_.emplace_back(name, Variable(name));
    }
    // Runs on an early return from a failed ASSERT too, so later tests in this process see the
    // environment as it was.
    ~ScopedXdgVariables() {
        for (const auto& [name, value] : before_) SetVariable(name, value);
    }
    ScopedXdgVariables(const ScopedXdgVariables&) = delete;
    ScopedXdgVariables& operator=(const ScopedXdgVariables&) = delete;
    // A variable that a test here changes in this process must be listed, or its change outlives
    // the test.
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                                             "XDG_RUNTIME_DIR", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> before_;
};

TEST(XdgFolders, ARelativeFolderIsIgnoredAsIfUnset) {
    ScopedXdgVariables kept;
    const struct {
        const char* variable;
        // What is set before the call, and what must be left in the environment after it.
        std::optional<std::string> value, after;
    } rows[] = {
        {"XDG_CONFIG_HOME", "config", std::nullopt},
        {"XDG_DATA_HOME", "rel", std::nullopt},
        {"XDG_STATE_HOME", "./state", std::nullopt},
        {"XDG_CACHE_HOME", "~/.cache", std::nullopt},  // no shell expands it here
        {"XDG_RUNTIME_DIR", "run/user/1000", std::nullopt},
        {"XDG_DATA_HOME", "/srv/data", "/srv/data"},
        {"XDG_CACHE_HOME", "", ""},  // empty is unset already, to every reader
        {"XDG_CONFIG_HOME", std::nullopt, std::nullopt},
        {"XDG_DATA_DIRS", "share:/usr/share:./local::/usr/local/share", "/usr/share:/usr/local/share"},
        {"XDG_DATA_DIRS", "/usr/share:/opt/share", "/usr/share:/opt/share"},
        {"XDG_CONFIG_DIRS", "etc/xdg", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.variable) + "=" + row.value.value_or("<unset>"));
        SetVariable(row.variable, row.value);
        // Only the first character counts, even for the lists: "share:/usr/share:..." must read as
        // empty, while "/usr/share:/opt/share" comes back whole.
        const bool absolute = row.value && !row.value->empty() && row.value->front() == '/';
        // Asked before the environment is cleaned, so XdgFolder has to turn a relative value away
        // by itself.
        EXPECT_EQ(platform::XdgFolder(row.variable), absolute ? *row.value : std::string());
        platform::ForgetRelativeXdgFolders();
        EXPECT_EQ(Variable(row.variable), row.after);
    }
}

TEST(XdgFolders, ARelativeConfigurationFolderLeavesTheSettingsInTheHome) {
    ScopedXdgVariables kept;
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    // ForgetRelativeXdgFolders is not called first: RegistryFolder must fall back to .config in
    // the home while the variable still says "config".
    EXPECT_EQ(platform::RegistryFolder(),
              QFile::decodeName(QByteArray::fromStdString(platform::UserHome())) + "/.config/Tessivar/Vantrel");
}

// GIO reads XDG_DATA_HOME for itself, once a process, and makes its Trash
// there: a relative one would be a Trash in the folder the program started in.
TEST(XdgFolders, GioNeverSeesARelativeDataFolder) {
    testsupport::ScopedUserFolders folders;
    const QByteArray probe = QFile::encodeName(folders.Root() + "/probe-data");
    // Children of this process learn their data folder afresh: nothing here has asked yet.
    ASSERT_EQ(testsupport::RunInChild([&] {
                  ::setenv("XDG_DATA_HOME", probe.constData(), 1);
                  // GLib keeps the first answer for the life of the process. Had this process
                  // asked already, the child would inherit that answer, the probe would not match,
                  // and the check in the second child would prove nothing.
                  return probe == g_get_user_data_dir() ? 0 : 1;
              }),
              0);
    const QString started = folders.Root() + "/started-here";
    QDir().mkpath(started);
    const QByteArray picture = QFile::encodeName(folders.Root() + "/eq1.bmp");
    QFile file(QFile::decodeName(picture));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The working folder and the variable change in the child alone. Its exit code says which step
    // failed; 9 means it could not enter the starting folder.
    const int code = testsupport::RunInChild([&] {
        if (::chdir(QFile::encodeName(started).constData()) != 0) return 9;
        ::setenv("XDG_DATA_HOME", "rel", 1);
        // Has to come before MoveToTrash, since GLib would otherwise read "rel" and hold on to it.
        platform::ForgetRelativeXdgFolders();
        if (platform::MoveToTrash(picture) != platform::TrashResult::Trashed) return 1;
        // "rel" would resolve against the working folder, so a Trash made from it would show up
        // here.
        if (QFileInfo::exists(started + "/rel")) return 2;
        const QString data = QFile::decodeName(g_get_user_data_dir());
        if (!QDir::isAbsolutePath(data) || !QFileInfo::exists(data + "/Trash/files/eq1.bmp")) return 3;
        return 0;
    });
    EXPECT_EQ(code, 0) << "1: not trashed, 2: a Trash in the working folder, 3: not in the home's Trash";
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(picture)));
}

}  // namespace
