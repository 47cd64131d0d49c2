#include "ThumbnailCache.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "../system/AtomicFile.h"
#include "../system/RegularFile.h"
#include "../system/XdgFolders.h"
#include "ThumbnailPng.h"

namespace platform {
namespace {

// Bounds on what another program's thumbnail may make us read and decode:
// the standard's sizes are 256 a side and a few tens of kilobytes.
constexpr std::size_t kMostFileBytes = std::size_t(1) << 20;
constexpr int kMostSide = 1024;

// The key of this program's own: the standard's keys let a file replaced
// within the second keep its old thumbnail.
constexpr char kStampKey[] = "X-Lumivale::Stamp";
constexpr char kUriKey[] = "Thumb::URI";
constexpr char kMTimeKey[] = "Thumb::MTime";
constexpr char kSizeKey[] = "Thumb::Size";

const char* FlavourFolder(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Large ? "large" : "normal"; }

// Whether a thumbnail's Thumb::MTime says modified: its whole seconds in
// decimal, as the standard writes them, or with a fraction after them, as
// tumbler (Thunar's thumbnailer) writes "1714566896.789123". Nothing else:
// no sign, no leading zero, no other trailing text.
bool MTimeSays(QByteArrayView text, long long modified) {
    const QByteArray whole = QByteArray::number(modified);
    if (!text.startsWith(whole)) return false;
    const QByteArrayView rest = text.sliced(whole.size());
    if (rest.isEmpty()) return true;
    if (rest.size() < 2 || rest.front() != '.') return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The path a URI is made from: the file's own name in its folder as the file
// system has it (no "//", "." or link on the way), so that the thumbnail is
// the one a file manager there names, however the folder was reached. A
// folder that cannot be resolved keeps the path as given.
QByteArray InCanonicalFolder(const QByteArray& absolutePath) {
    const qsizetype slash = absolutePath.lastIndexOf('/');
    if (slash < 0) return absolutePath;
    const QByteArray folder = slash == 0 ? QByteArray("/") : absolutePath.left(slash);
    char* resolved = ::realpath(folder.constData(), nullptr);
    if (resolved == nullptr) return absolutePath;
    QByteArray canonical(resolved);
    std::free(resolved);
    if (!canonical.endsWith('/')) canonical += '/';
    return canonical + absolutePath.mid(slash + 1);
}

// The bytes GLib leaves as they are in a file URI's path; all others are %XX.
bool KeptInUri(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '.': case '_': case '~': case '/':
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case '=':
        case ':': case '@':
            return true;
        default:
            return false;
    }
}

std::optional<QByteArray> ReadSmallFile(const std::string& path) {
    QByteArray bytes;
    const bool ok = ReadRegularFileInto(path.c_str(), kMostFileBytes, [&bytes](std::size_t n) {
        bytes.resize(qsizetype(n));
        return bytes.data();
    });
    if (!ok) return std::nullopt;
    return bytes;
}

// Whether the PNG in bytes says, by its header, a picture no larger than the
// standard allows.
bool SmallEnough(const QByteArray& bytes) {
    const std::optional<QSize> size = PngHeaderSize(bytes);
    return size && size->width() <= kMostSide && size->height() <= kMostSide;
}

// The thumbnail in bytes when its keys say it shows source as it stands. Its
// size is judged by its header before it is decoded; its keys after (Qt
// gives the standard's keys, which hold colons, only with the picture), a
// cost the bounds keep small.
std::optional<QImage> FreshImage(const QByteArray& bytes, const ThumbnailSource& source) {
    if (!SmallEnough(bytes)) return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes, "PNG") || image.isNull()) return std::nullopt;
    const auto text = [&image](const char* key) { return image.text(QString::fromLatin1(key)).toLatin1(); };
    const ThumbnailKeys keys{text(kUriKey), text(kMTimeKey), text(kSizeKey), text(kStampKey)};
    if (!KeysSayFresh(keys, source)) return std::nullopt;
    return image;
}

std::optional<QImage> ReadFresh(const std::string& path, const ThumbnailSource& source) {
    const std::optional<QByteArray> bytes = ReadSmallFile(path);
    if (!bytes) return std::nullopt;
    return FreshImage(*bytes, source);
}

// The keys in texts; nothing when they lack one of the two every thumbnail
// has (another program's may hold them compressed, where only a decoder
// finds them).
std::optional<ThumbnailKeys> KeysIn(const PngTexts& texts) {
    const QByteArray* uri = nullptr;
    const QByteArray* mtime = nullptr;
    ThumbnailKeys keys;
    for (const auto& [key, value] : texts) {
        if (key == kUriKey) uri = &value;
        else if (key == kMTimeKey) mtime = &value;
        else if (key == kSizeKey) keys.size = value;
        else if (key == kStampKey) keys.stamp = value;
    }
    if (uri == nullptr || mtime == nullptr) return std::nullopt;
    keys.uri = *uri;
    keys.mtime = *mtime;
    return keys;
}

PngTexts KeysOf(const ThumbnailSource& source, const QByteArray& software) {
    return {{kUriKey, source.uri},
            {kMTimeKey, QByteArray::number(source.modified)},
            {kSizeKey, QByteArray::number(source.size)},
            {kStampKey, StampText(source.stamp)},
            {"Software", software}};
}

bool WritePng(const std::string& path, const QByteArray& png) {
    if (png.isEmpty()) return false;
    ReplaceOptions options;
    // The times of now (the file's own, not the picture's).
    options.attributes = FileAttributes{0600, {0, UTIME_NOW}, {0, UTIME_NOW}};
    options.durable = false;
    return ReplaceFileWith(
        path, [&png](int fd) { return WriteAll(fd, png.constData(), std::size_t(png.size())); }, options);
}

}  // namespace

bool KeysSayFresh(const ThumbnailKeys& keys, const ThumbnailSource& source) {
    if (keys.uri != source.uri || !MTimeSays(keys.mtime, source.modified)) return false;
    // Size is the standard's optional key: one that is there must agree.
    if (!keys.size.isEmpty() && keys.size != QByteArray::number(source.size)) return false;
    // Ours say the file in full; another program's are judged by the standard's keys.
    return keys.stamp.isEmpty() || keys.stamp == StampText(source.stamp);
}

int LongestSide(ThumbnailFlavour flavour) { return flavour == ThumbnailFlavour::Large ? 256 : 128; }

std::optional<ThumbnailSource> ThumbnailSource::Of(const QByteArray& absolutePath) {
    const int fd = OpenRegularFile(absolutePath.constData());
    if (fd < 0) return std::nullopt;
    const FileStamp stamp = StampOf(fd);
    ::close(fd);
    if (!stamp.Exists()) return std::nullopt;
    return ThumbnailSource{absolutePath, ThumbnailUri(InCanonicalFolder(absolutePath)), stamp.ModifiedSeconds(),
                           stamp.size, stamp};
}

QByteArray StampText(const FileStamp& stamp) {
    return QByteArray::number(stamp.device) + ':' + QByteArray::number(stamp.inode) + ':' +
           QByteArray::number(stamp.size) + ':' + QByteArray::number(stamp.modifiedNs) + ':' +
           QByteArray::number(stamp.changedNs);
}

FileStamp ThumbnailStampOf(const QByteArray& path) {
    const FileStatus status = StatusOf(path.constData());
    return status.Is(FileKind::Regular) ? status.stamp : FileStamp{};
}

QByteArray ThumbnailUri(const QByteArray& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char ch : absolutePath) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInUri(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

QByteArray ThumbnailName(const QByteArray& uri) {
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
}

ThumbnailCache ThumbnailCache::ForUser() {
    // Only this user may change what is here (OwnFolder): a folder another
    // can write lets them plant thumbnails (or links) that we would show.
    const std::string cacheHome = UserCacheHome();
    return ThumbnailCache(cacheHome.empty() ? std::string() : cacheHome + "/thumbnails");
}

ThumbnailCache::ThumbnailCache(std::string root, QByteArray software)
    : root_(std::move(root)), software_(std::move(software)) {}

QByteArray ThumbnailCache::DefaultSoftware() { return QByteArrayLiteral("Lumivale " LUMIVALE_PROJECT_VERSION); }

void ThumbnailCache::Open() {
    usable_ = false;
    refusal_.clear();
    if (root_.empty()) {
        refusal_ = "thumbnails are not shared with the desktop: no cache folder (neither XDG_CACHE_HOME nor a home)";
        return;
    }
    if (root_[0] != '/' || software_.isEmpty()) {
        refusal_ = "thumbnails are not shared with the desktop: " + root_ + " is not an absolute path";
        return;
    }
    // The folder that holds the cache is made as the base-directory rules
    // say (0700) when missing, and must be as private as the cache itself.
    std::vector<std::string> folders{FolderOf(root_), root_};
    for (const char* folder : {"large", "normal", "fail"}) folders.push_back(root_ + "/" + folder);
    folders.push_back(FailureFolder());
    for (const std::string& folder : folders) {
        const std::string why = WhyNotMadeOwnFolder(folder);
        if (!why.empty()) {
            refusal_ = "thumbnails are not shared with the desktop: " + why;
            return;
        }
    }
    usable_ = true;
}

std::string ThumbnailCache::PathOf(const ThumbnailSource& source, ThumbnailFlavour flavour) const {
    return root_ + "/" + FlavourFolder(flavour) + "/" + ThumbnailName(source.uri).toStdString();
}

std::string ThumbnailCache::FailureFolder() const {
    // The standard's fail/<name-version>/: "Lumivale 1.3" becomes "lumivale-1.3".
    return root_ + "/fail/" + software_.toLower().replace(' ', '-').toStdString();
}

std::string ThumbnailCache::FailurePathOf(const ThumbnailSource& source) const {
    return FailureFolder() + "/" + ThumbnailName(source.uri).toStdString();
}

std::optional<QImage> ThumbnailCache::Read(const ThumbnailSource& source, ThumbnailFlavour flavour) const {
    if (!usable_) return std::nullopt;
    return ReadFresh(PathOf(source, flavour), source);
}

bool ThumbnailCache::HasFresh(const ThumbnailSource& source, ThumbnailFlavour flavour) const {
    if (!usable_) return false;
    const std::optional<QByteArray> bytes = ReadSmallFile(PathOf(source, flavour));
    if (!bytes) return false;
    if (!SmallEnough(*bytes)) return false;
    if (const std::optional<ThumbnailKeys> keys = KeysIn(PngLeadingTexts(*bytes))) return KeysSayFresh(*keys, source);
    return FreshImage(*bytes, source).has_value();
}

bool ThumbnailCache::Write(const ThumbnailSource& source, ThumbnailFlavour flavour, const QImage& thumbnail,
                           QSize pictureSize) const {
    if (!usable_ || thumbnail.isNull()) return false;
    PngTexts texts = KeysOf(source, software_);
    texts.emplace_back("Thumb::Image::Width", QByteArray::number(pictureSize.width()));
    texts.emplace_back("Thumb::Image::Height", QByteArray::number(pictureSize.height()));
    texts.emplace_back("Thumb::Mimetype", "image/bmp");
    return WritePng(PathOf(source, flavour), EncodePng(thumbnail, texts));
}

bool ThumbnailCache::HasFailure(const ThumbnailSource& source) const {
    return usable_ && ReadFresh(FailurePathOf(source), source).has_value();
}

bool ThumbnailCache::WriteFailure(const ThumbnailSource& source) const {
    if (!usable_) return false;
    // The standard's failure entry: a PNG with the keys, its picture beside the point.
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    return WritePng(FailurePathOf(source), EncodePng(dot, KeysOf(source, software_)));
}

}  // namespace platform
