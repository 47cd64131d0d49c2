#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <set>
#include <unistd.h>

#include "../system/AtomicFile.h"
#include "../system/RegularFile.h"
#include "../system/UserHome.h"

namespace platform {
namespace {

QString RootComment(RegRoot root) {
    return root == RegRoot::Machine ? QStringLiteral("\\\\Machine") : QStringLiteral("\\\\User\\\\S-1-5-21-0-0-0-1000");
}

bool CanWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// A hive that is a symbolic link is saved by replacing the file it points to,
// so the link stays a link.
QString SaveTarget(const QString& hive) {
    const QFileInfo info(hive);
    if (!info.isSymLink()) return hive;
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? info.symLinkTarget() : real;
}

// Hives that exist but could not be read this run. Saving one would replace
// values the user still has with nothing, so its root stays refused.
std::set<QString>& Unreadable() {
    static std::set<QString> hives;
    return hives;
}

// Full access: the hive must be replaceable, which needs its folder writable
// and, when it exists, the file itself.
bool FullAccess(RegRoot root) {
    const QString folder = RegistryFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    if (!CanWrite(folder)) return false;
    const QString hive = HivePath(root);
    if (Unreadable().count(hive) != 0) return false;
    const QString target = SaveTarget(hive);
    if (target != hive && !CanWrite(QFileInfo(target).absolutePath())) return false;
    return !QFileInfo::exists(target) || CanWrite(target);
}

// The program writes a few hundred bytes to each hive. One far larger is not
// ours to parse whole: it would hold the window for seconds and gigabytes.
constexpr std::size_t kLargestOwnHive = std::size_t(16) << 20;

// The hive's bytes; empty optional when it exists and cannot be read, or is
// larger than any hive of ours.
std::optional<QByteArray> ReadHiveFile(const QString& path) {
    const auto bytes = ReadRegularFile(QFile::encodeName(path).constData(), kLargestOwnHive);
    if (!bytes) return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    return QByteArray::fromStdString(*bytes);
}

std::optional<RegHive> LoadHive(RegRoot root) {
    const QString path = HivePath(root);
    const std::optional<QByteArray> bytes = ReadHiveFile(path);
    if (!bytes) {
        Unreadable().insert(path);
        return std::nullopt;
    }
    if (bytes->isEmpty() && !QFileInfo::exists(path)) return RegHive();
    if (auto hive = RegHive::Parse(*bytes)) return hive;
    // Never overwrite what we cannot read: the user may want it back.
    KeepAside(QFile::encodeName(path).toStdString(), "damaged");
    return RegHive();
}

}  // namespace

QString RegistryFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const std::string home = UserHome();
        if (home.empty()) return {};  // no home: nothing to remember in
        base = QFile::decodeName(QByteArray::fromStdString(home)) + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Tessivar/Vantrel");
}

QString HivePath(RegRoot root) {
    const QString folder = RegistryFolder();
    if (folder.isEmpty()) return {};
    return folder + (root == RegRoot::Machine ? QStringLiteral("/system.reg") : QStringLiteral("/user.reg"));
}

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(RegRoot root) {
    CloseKey();
    FRoot = root;
}

bool TRegistry::OpenKey(const QString& path, bool canCreate) {
    CloseKey();
    if (!FullAccess(FRoot)) return false;
    std::optional<RegHive> loaded = LoadHive(FRoot);
    if (!loaded) return false;
    RegHive& hive = *loaded;
    if (!hive.Exists(path)) {
        if (!canCreate) return false;
        hive.Create(path);
        FHive = std::move(hive);
        if (!Save()) {
            FHive.reset();
            return false;
        }
    } else {
        FHive = std::move(hive);
    }
    FCurrentKey = path;
    FOpen = true;
    return true;
}

void TRegistry::CloseKey() {
    FOpen = false;
    FHive.reset();
    FCurrentKey.clear();
}

QString TRegistry::ReadString(const QString& name) {
    if (!FOpen) return QString();
    const RegKey* key = FHive->Find(FCurrentKey);
    const RegValue* v = key ? key->Find(name) : nullptr;
    if (v == nullptr || v->data.isEmpty()) return QString();
    if (v->type != kRegSz && v->type != kRegExpandSz)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return RegDataToText(v->data);
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    WriteRaw(name, kRegSz, TextToRegData(value));
}

void TRegistry::WriteRaw(const QString& name, std::uint32_t type, const QByteArray& data) {
    if (!FOpen) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    FHive->Create(FCurrentKey).Set(RegValue{name, type, data, {}});
    if (!Save()) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

bool TRegistry::Save() {
    const QByteArray text = FHive->Serialise(RootComment(FRoot));
    const QString target = SaveTarget(HivePath(FRoot));
    if (!ReplaceFileContents(QFile::encodeName(target).toStdString(),
                             std::string_view(text.constData(), std::size_t(text.size()))))
        return false;
    // Only one copy of the program runs, so an hour-old temporary is a killed save's leftover.
    RemoveStaleTemporaries(QFile::encodeName(QFileInfo(target).absolutePath()).toStdString(), kStaleTemporaryAge);
    return true;
}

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
