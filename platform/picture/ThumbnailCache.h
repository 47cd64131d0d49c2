#pragma once
// The thumbnails shared with the desktop: the freedesktop thumbnail cache
// ($XDG_CACHE_HOME/thumbnails), where file managers find ours and we find
// theirs. A thumbnail is named after the MD5 of its picture's URI and says in
// its PNG text which file it shows (Thumb::URI) and as of when (Thumb::MTime,
// Thumb::Size); one that no longer says so is stale and made anew.
//
// The cache is other programs' input and other programs' output. What is read
// from it is bounded and checked before it is decoded; a cache folder that
// another user could change is not used at all, and the thumbnails are then
// only the caller's to keep; Refusal says why, for the caller to tell. A
// thumbnail that cannot be read or written is simply made again.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>
#include <string>

#include "../system/FileStamp.h"

namespace platform {

// The standard's two sizes: the longest side of a thumbnail in each folder.
enum class ThumbnailFlavour { Normal, Large };
int LongestSide(ThumbnailFlavour flavour);

// A file as it stands, in full (FileStamp): a file replaced (renamed over
// its name) or written again within the same second has another, where the
// shared keys (whole seconds and a size) may not tell.
// As the thumbnails this program writes say it (X-Lumivale::Stamp).
QByteArray StampText(const FileStamp& stamp);
// The regular file at path now, without opening it; an empty stamp for anything else.
FileStamp ThumbnailStampOf(const QByteArray& path);

// The picture a thumbnail stands for, as of one moment.
struct ThumbnailSource {
    QByteArray path;           // absolute, the name's bytes
    QByteArray uri;            // ThumbnailUri of path, its folder canonical
    long long modified = 0;    // whole seconds, as Thumb::MTime says them
    long long size = 0;        // bytes
    FileStamp stamp;           // the whole of it
    // The file at path as it stands; empty when it is not a regular file (a
    // FIFO is refused before anything waits on it).
    static std::optional<ThumbnailSource> Of(const QByteArray& absolutePath);
};

// What a thumbnail's PNG text says of the picture it shows, each key's text
// as written; a key that is not there is empty.
struct ThumbnailKeys {
    QByteArray uri;    // Thumb::URI
    QByteArray mtime;  // Thumb::MTime
    QByteArray size;   // Thumb::Size, which the standard leaves optional
    QByteArray stamp;  // X-Lumivale::Stamp, on the thumbnails this program writes
};
// Whether keys say source as it stands, the one rule every read of the cache
// judges by: the URI that of source, the MTime its whole seconds (a fraction
// after them allowed, as tumbler writes them), the size and the stamp those of
// source where the thumbnail says them.
bool KeysSayFresh(const ThumbnailKeys& keys, const ThumbnailSource& source);

// The file URI of a path by its bytes, escaped as the desktop's own library
// (GLib) escapes it: the cache's names are the MD5 of this text, so a single
// character escaped otherwise would miss every thumbnail a file manager made.
QByteArray ThumbnailUri(const QByteArray& absolutePath);
// The thumbnail's file name: the MD5 of the URI in hex, and ".png".
QByteArray ThumbnailName(const QByteArray& uri);

class ThumbnailCache {
public:
    // The cache under $XDG_CACHE_HOME (absolute only), else the home's .cache.
    static ThumbnailCache ForUser();
    // The cache in root (the folder that holds large/, normal/ and fail/);
    // software names this program in Software and in fail/ (letters, digits,
    // dots and dashes).
    explicit ThumbnailCache(std::string root, QByteArray software = DefaultSoftware());
    static QByteArray DefaultSoftware();

    // Makes the folders that are missing (mode 0700) and decides whether the
    // cache may be used: every folder of it a real folder of this user that
    // no one else may write. Until then, and when it may not, the cache is
    // unused: Read finds nothing and Write and WriteFailure keep nothing.
    // Call it once, before the cache is shared between threads.
    void Open();
    bool Usable() const { return usable_; }
    // Why Open found the cache unusable, in one line for the user ("thumbnails
    // are not shared with the desktop: ... may be changed by other users");
    // empty when it is usable or was never opened.
    const std::string& Refusal() const { return refusal_; }

    // The thumbnail of source in flavour's folder when one is there, fresh as
    // KeysSayFresh judges, and no larger than the standard allows.
    std::optional<QImage> Read(const ThumbnailSource& source, ThumbnailFlavour flavour) const;
    // Whether flavour's folder holds a fresh thumbnail of source, judged by
    // the keys a thumbnail carries before its pixels when it does (the
    // pixels go undecoded: for thumbnails only written, never shown), else
    // as Read judges.
    bool HasFresh(const ThumbnailSource& source, ThumbnailFlavour flavour) const;
    // Writes the thumbnail of source (a temporary renamed into place, mode
    // 0600); pictureSize is the full picture's, for file managers to show.
    // False when nothing was written.
    bool Write(const ThumbnailSource& source, ThumbnailFlavour flavour, const QImage& thumbnail,
               QSize pictureSize) const;
    // Whether this program found source undecodable before, as it stands now.
    bool HasFailure(const ThumbnailSource& source) const;
    // Records that source could not be decoded, under fail/<software>/.
    bool WriteFailure(const ThumbnailSource& source) const;

    // Where things are, for tests and benchmarks.
    std::string Root() const { return root_; }
    std::string PathOf(const ThumbnailSource& source, ThumbnailFlavour flavour) const;
    std::string FailurePathOf(const ThumbnailSource& source) const;

private:
    std::string FailureFolder() const;

    std::string root_;
    QByteArray software_;
    bool usable_ = false;
    std::string refusal_;
};

}  // namespace platform
