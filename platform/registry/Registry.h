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

// Makes this thread's next block read each hive file anew, as a new process would.
void ForgetLoadedHives();

// The hives a thread's blocks have read, each kept while its file stays as it
// was. The process has one, which the window's thread uses; another thread
// that reads the settings (the start's search, beside the toolkit's start)
// reads them into a cache of its own and hands it over, so that no cache is
// ever used from two threads.
class HiveCache {
public:
    HiveCache();
    ~HiveCache();
    HiveCache(HiveCache&&) noexcept;
    HiveCache& operator=(HiveCache&&) noexcept;

    struct LoadedHive;
    struct Entries;

private:
    friend class ThreadHives;
    friend void AdoptHives(HiveCache cache);
    std::unique_ptr<Entries> entries_;
};

// While it lives, this thread's blocks read, remember and refuse hives in
// cache alone, never in the process's.
class ThreadHives {
public:
    explicit ThreadHives(HiveCache& cache);
    ~ThreadHives();
    ThreadHives(const ThreadHives&) = delete;
    ThreadHives& operator=(const ThreadHives&) = delete;

private:
    HiveCache::Entries* previous_;
};

// Takes what another thread read into cache into this thread's cache (once
// that thread is done with it), so that the hives it parsed are not parsed again.
void AdoptHives(HiveCache cache);

// Whether this thread's cache holds root's hive; for tests.
bool HiveCachedForTests(RegRoot root);

// Reads a decimal 32-bit number the way the store's readers do: leading
// blanks and a sign allowed, anything else (empty, "abc", out of range) is 0.
int ReadNumber(const QString& text);

}  // namespace platform
