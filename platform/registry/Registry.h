#pragma once
// The settings store, used exactly as the program's blocks of access use it:
// make a handle, pick a root, open one key, read or write text values, close,
// release. Each root is one hive file in the user's configuration folder.
//
// Keys are always opened for full access: a hive (or its folder) that cannot be
// written makes the open fail, and the caller skips its block.
#include <QString>
#include <memory>
#include <optional>

#include "../Exception.h"
#include "RegHive.h"

namespace platform {

enum class RegRoot { Machine, User };

class RegistryError : public Exception {
public:
    using Exception::Exception;
};

// The folder holding system.reg and user.reg.
QString RegistryFolder();
QString HivePath(RegRoot root);

class RegistryStore {
public:
    RegistryStore();
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Selecting a root closes an open key.
    void SetRootKey(RegRoot root);
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();

    // An absent or empty value reads as "". A text ends at its first zero
    // character. Other types raise "Invalid data type for '%s'".
    QString ReadString(const QString& name);
    // Saves the hive at once; a rejected save raises "Failed to set data for '%s'".
    void WriteString(const QString& name, const QString& value);
    // For tools and tests that must plant values of other types.
    void WriteRaw(const QString& name, std::uint32_t type, const QByteArray& data);

private:
    bool Save();

    RegRoot root_ = RegRoot::User;
    std::shared_ptr<RegHive> hive_;  // shared with the next block while the file stays as it is
    QString currentKey_;
    bool open_ = false;
};

// Makes the next block read each hive file anew, as a new process would.
void ForgetLoadedHives();

// Reads a decimal 32-bit number the way the store's readers do: leading
// blanks and a sign allowed, anything else (empty, "abc", out of range) is 0.
int ReadNumber(const QString& text);

}  // namespace platform
