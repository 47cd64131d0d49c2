#include "Registry.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <sys/stat.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "../system/AtomicFile.h"
#include "../system/BoundedFile.h"
#include "../system/PathBytes.h"
#include "../system/UserHome.h"
#include "../system/FileStamp.h"
#include "../system/XdgFolders.h"

namespace platform {

// The last hive read or written at each path: a block that opens a file no
// one has touched since takes it as it is, so a start and a close parse each
// hive once, whatever its size. Anything that changes the file (another
// program, an editor, a new inode) changes its stamp and it is read anew.
struct HiveCache::LoadedHive {
    FileStamp stamp;  // what the file looked like when it was last read or written; empty: there was none
    std::shared_ptr<RegHive> hive;
};

struct HiveCache::Entries {
    std::map<QString, LoadedHive> loaded;
    // Hives that exist but could not be read this run. Saving one would replace
    // values the user still has with nothing, so its root stays refused.
    std::set<QString> unreadable;
};

namespace {

HiveCache::Entries& ProcessHives() {
    static HiveCache::Entries entries;
    return entries;
}

// The cache this thread's blocks use: its own while a ThreadHives lives on it.
thread_local HiveCache::Entries* ownHives = nullptr;
HiveCache::Entries& CurrentHives() { return ownHives != nullptr ? *ownHives : ProcessHives(); }

std::set<QString>& Unreadable() { return CurrentHives().unreadable; }
std::map<QString, HiveCache::LoadedHive>& Loaded() { return CurrentHives().loaded; }

QString RootComment(RegRoot root) {
    return root == RegRoot::Machine ? QStringLiteral("\\\\Machine") : QStringLiteral("\\\\User\\\\S-1-5-21-0-0-0-1000");
}

// Paths are asked of the system by their own bytes: a home or a
// configuration folder whose name is not text is still where the hives live.
bool CanWrite(const QString& path) { return ::access(platform::PathToBytes(path).constData(), W_OK) == 0; }
bool Exists(const QString& path) {
    struct stat st {};
    return ::stat(platform::PathToBytes(path).constData(), &st) == 0;
}
bool MakeFolders(const QString& folder) {
    std::error_code failed;
    const std::filesystem::path bytes(platform::PathToBytes(folder).toStdString());
    std::filesystem::create_directories(bytes, failed);
    return !failed && std::filesystem::is_directory(bytes, failed);
}

// A hive that is a symbolic link is saved by replacing the file it points to,
// so the link stays a link.
QString SaveTarget(const QString& hive) {
    if (!platform::IsSymbolicLink(hive)) return hive;
    char real[PATH_MAX];
    if (::realpath(platform::PathToBytes(hive).constData(), real) != nullptr) return platform::PathFromBytes(real);
    return platform::LinkTarget(hive).value_or(hive);  // a link to nothing yet: where it points
}

// Full access: the hive must be replaceable, which needs its folder writable
// and, when it exists, the file itself.
bool FullAccess(RegRoot root) {
    const QString folder = RegistryFolder();
    if (folder.isEmpty() || !MakeFolders(folder)) return false;
    if (!CanWrite(folder)) return false;
    const QString hive = HivePath(root);
    if (Unreadable().count(hive) != 0) return false;
    const QString target = SaveTarget(hive);
    if (target != hive && !CanWrite(QFileInfo(target).absolutePath())) return false;
    return !Exists(target) || CanWrite(target);
}

// The program writes a few hundred bytes to each hive. One far larger is not
// ours to parse whole: it would hold the window for seconds and gigabytes.
constexpr std::size_t kLargestOwnHive = std::size_t(16) << 20;

// The hive's bytes; empty optional when it exists and cannot be read, or is
// larger than any hive of ours.
std::optional<QByteArray> ReadHiveFile(const QString& path) {
    auto bytes = ReadBoundedFile(path, kLargestOwnHive);
    if (!bytes) return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    return bytes;
}

// None when the file is there but cannot be looked at.
std::optional<FileStamp> HiveStampOf(const QString& path) {
    const FileStamp stamp = StampOf(platform::PathToBytes(path).constData());
    if (!stamp.Exists() && errno != ENOENT) return std::nullopt;
    return stamp;
}

void Remember(const QString& path, const std::shared_ptr<RegHive>& hive) {
    if (const auto stamp = HiveStampOf(path)) {
        Loaded()[path] = {*stamp, hive};
    } else {
        Loaded().erase(path);
    }
}

std::shared_ptr<RegHive> LoadHive(RegRoot root) {
    const QString path = HivePath(root);
    const std::optional<FileStamp> stamp = HiveStampOf(path);
    if (const auto it = Loaded().find(path); stamp && it != Loaded().end() && it->second.stamp == *stamp)
        return it->second.hive;
    Loaded().erase(path);
    const std::optional<QByteArray> bytes = ReadHiveFile(path);
    if (!bytes) {
        Unreadable().insert(path);
        return nullptr;
    }
    std::shared_ptr<RegHive> hive;
    if (bytes->isEmpty() && !Exists(path)) {
        hive = std::make_shared<RegHive>();
    } else if (auto parsed = RegHive::Parse(*bytes)) {
        hive = std::make_shared<RegHive>(std::move(*parsed));
    } else {
        // Never overwrite what we cannot read: the user may want it back.
        KeepAside(platform::PathToBytes(path).toStdString(), "damaged");
        hive = std::make_shared<RegHive>();
        Remember(path, hive);
        return hive;
    }
    // The stamp from before the read: a file changed while it was read is read again next time.
    if (stamp) Loaded()[path] = {*stamp, hive};
    return hive;
}

}  // namespace

QString RegistryFolder() {
    QString base = platform::PathFromBytes(QByteArray::fromStdString(XdgFolder("XDG_CONFIG_HOME")));
    if (base.isEmpty()) {
        const std::string home = UserHome();
        if (home.empty()) return {};  // no home: nothing to remember in
        base = platform::PathFromBytes(QByteArray::fromStdString(home)) + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Tessivar/Vantrel");
}

QString HivePath(RegRoot root) {
    const QString folder = RegistryFolder();
    if (folder.isEmpty()) return {};
    return folder + (root == RegRoot::Machine ? QStringLiteral("/system.reg") : QStringLiteral("/user.reg"));
}

RegistryStore::RegistryStore() = default;
RegistryStore::~RegistryStore() { CloseKey(); }

void RegistryStore::SetRootKey(RegRoot root) {
    CloseKey();
    root_ = root;
}

bool RegistryStore::OpenKey(const QString& path, bool canCreate) {
    CloseKey();
    if (!FullAccess(root_)) return false;
    hive_ = LoadHive(root_);
    if (!hive_) return false;
    if (!hive_->Exists(path)) {
        if (!canCreate) {
            hive_.reset();
            return false;
        }
        hive_->Create(path);
        if (!Save()) {
            hive_.reset();
            return false;
        }
    }
    currentKey_ = path;
    open_ = true;
    return true;
}

void RegistryStore::CloseKey() {
    open_ = false;
    hive_.reset();
    currentKey_.clear();
}

QString RegistryStore::ReadString(const QString& name) {
    if (!open_) return QString();
    const RegKey* key = hive_->Find(currentKey_);
    const RegValue* v = key ? key->Find(name) : nullptr;
    if (v == nullptr || v->data.isEmpty()) return QString();
    if (v->type != kRegSz && v->type != kRegExpandSz)
        throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return RegDataToText(v->data);
}

void RegistryStore::WriteString(const QString& name, const QString& value) {
    WriteRaw(name, kRegSz, TextToRegData(value));
}

void RegistryStore::WriteRaw(const QString& name, std::uint32_t type, const QByteArray& data) {
    if (!open_) throw RegistryError(QStringLiteral("Failed to set data for '%1'").arg(name));
    RegKey& key = hive_->Create(currentKey_);
    // The same value again changes nothing on disk: every start records the
    // program and every close its placement, mostly as they already stand.
    if (const RegValue* old = key.Find(name); old != nullptr && old->type == type && old->data == data) return;
    key.Set(RegValue{name, type, data, {}});
    if (!Save()) throw RegistryError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

bool RegistryStore::Save() {
    const QByteArray text = hive_->Serialise(RootComment(root_));
    const QString hive = HivePath(root_);
    const QString target = SaveTarget(hive);
    if (!ReplaceFileContents(platform::PathToBytes(target).toStdString(),
                             std::string_view(text.constData(), std::size_t(text.size())))) {
        // What is in memory now differs from the file: the next block reads the file.
        Loaded().erase(hive);
        return false;
    }
    Remember(hive, hive_);
    // Only one copy of the program runs, so an hour-old temporary is a killed save's leftover.
    RemoveStaleTemporaries(platform::PathToBytes(QFileInfo(target).absolutePath()).toStdString(), kStaleTemporaryAge);
    return true;
}

void ForgetLoadedHives() { Loaded().clear(); }

HiveCache::HiveCache() : entries_(std::make_unique<Entries>()) {}
HiveCache::~HiveCache() = default;
HiveCache::HiveCache(HiveCache&&) noexcept = default;
HiveCache& HiveCache::operator=(HiveCache&&) noexcept = default;

ThreadHives::ThreadHives(HiveCache& cache) : previous_(ownHives) { ownHives = cache.entries_.get(); }
ThreadHives::~ThreadHives() { ownHives = previous_; }

void AdoptHives(HiveCache cache) {
    if (!cache.entries_) return;
    // A hive this thread read meanwhile is the newer reading.
    Loaded().merge(cache.entries_->loaded);
    Unreadable().merge(cache.entries_->unreadable);
}

bool HiveCachedForTests(RegRoot root) { return Loaded().count(HivePath(root)) != 0; }

int ReadNumber(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i >= text.size()) return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return 0;
        value = value * 10 + (text[i].unicode() - '0');
        if (value > 1LL + INT_MAX) return 0;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return 0;
    return static_cast<int>(value);
}

}  // namespace platform
