/*
 * Turns path bytes into QString text and back without loss, and asks the file system about paths
 * held that way. Decoding takes one well-formed UTF-8 sequence at a time and keeps each other byte
 * as an escape, which encoding turns back into that byte. The queries that take a QString path
 * encode it just before the system call, and names or link targets read from the system are
 * decoded on the way out.
 */
#include "PathBytes.h"

#include <QDir>
#include <dirent.h>
#include <unistd.h>

#include "FileStamp.h"

namespace platform {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at s[i], or 0.
int SequenceAt(QByteArrayView s, qsizetype i, char32_t& cp) {
    const auto b = [&](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) return cp = lead, 1;
    int n = 0;
    char32_t min = 0;
    // The lead byte gives the length and the top bits; min is the smallest code point that needs
    // that length. C3 A9 starts with cp 3 and ends as 3 * 64 + 0x29 = U+00E9, while C0 AF gives
    // 0x2F, below 0x80, and is refused.
    if ((lead & 0xE0) == 0xC0) n = 2, cp = lead & 0x1F, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) n = 3, cp = lead & 0x0F, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) n = 4, cp = lead & 0x07, min = 0x10000;
    else return 0;
    // A sequence cut off by the end is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    for (int k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not text.
    if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    // What passes encodes back to the same bytes. Were surrogates let through, ED B3 A9 would
    // become U+DCE9, which PathToBytes writes as the single byte E9.
    return n;
}

// ASCII bytes always decode, so escapes start at U+DC80: a lone byte E9 is held as U+DCE9.
bool IsEscape(char16_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

FileKind KindOf(const QString& path, Links links = Links::Follow) {
    return StatusOf(PathToBytes(path).constData(), links).kind;
}

}  // namespace

QString PathFromBytes(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int n = SequenceAt(bytes, i, cp);
        if (n == 0) {
            out += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
            // Only the one byte is passed over, so in E2 28 the "(" after the stray E2 is still
            // read as text.
            ++i;
            continue;
        }
        if (cp < 0x10000) {
            out += QChar(char16_t(cp));
        } else {
            out += QChar(QChar::highSurrogate(cp));
            out += QChar(QChar::lowSurrogate(cp));
        }
        i += n;
    }
    return out;
}

QByteArray PathToBytes(QStringView path) {
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        if (IsEscape(c)) {
            out += char(c - kEscapeBase);
            continue;
        }
        qsizetype n = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) n = 2;
        out += path.mid(i, n).toUtf8();
        // Steps over the low half of a pair, which can look like an escape: U+1F480 is D83D DC80,
        // and its second unit must not become a byte 80.
        i += n - 1;
    }
    return out;
}

namespace {

QString Displayed(QStringView path, bool pictureControls) {
    QString out;
    out.reserve(path.size());
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (IsEscape(u)) {
            out += QChar(0xFFFD);
        } else if (pictureControls && u < 0x20) {
            out += QChar(char16_t(0x2400 + u));  // ␀ … ␟: the control pictures
        } else if (pictureControls && u == 0x7F) {
            out += QChar(0x2421);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QString PathForDisplay(QStringView path) { return Displayed(path, true); }

QString NameForDisplay(QByteArrayView name) { return Displayed(PathFromBytes(name), false); }

QUrl FileUrl(const QByteArray& absolutePath) {
    // Slashes stay as separators; a byte such as E9 becomes %E9 whether or not it is text.
    return QUrl::fromEncoded("file://" + absolutePath.toPercentEncoding("/"));
}

bool IsFolder(const QString& path) { return KindOf(path) == FileKind::Folder; }

bool IsRegularFile(const QString& path) { return KindOf(path) == FileKind::Regular; }

bool IsSymbolicLink(const QString& path) { return KindOf(path, Links::Own) == FileKind::Link; }

std::optional<QString> LinkTarget(const QString& path) {
    const QByteArray bytes = PathToBytes(path);
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(bytes.constData(), target.data(), std::size_t(target.size()));
    // readlink cuts a long target without an error, so one that fills the whole buffer may be
    // incomplete and is refused; 4095 bytes is the longest taken.
    if (n < 0 || n >= target.size()) return std::nullopt;
    target.truncate(n);
    QString to = PathFromBytes(target);
    // For a link /a/b/l to ../c this gives /a/b/../c, which cleanPath shortens to /a/c by its text
    // alone.
    if (!to.startsWith(u'/')) to = path.left(path.lastIndexOf(u'/') + 1) + to;
    return QDir::cleanPath(to);
}

bool IsFileCommandTarget(const QByteArray& folder, QByteArrayView name) {
    if (name.empty() || name == "." || name == ".." || name.contains('/')) return false;
    // An empty folder means the current one; joined as it is, the path would start at the root.
    QByteArray path = (folder.isEmpty() ? QByteArray(".") : folder) + '/';
    path.append(name);
    // The link itself is what Delete and Move act on; what it reaches must still be a file.
    const FileKind kind = StatusOf(path.constData(), Links::Own).kind;
    return kind == FileKind::Regular || (kind == FileKind::Link && StatusOf(path.constData()).Is(FileKind::Regular));
}

QStringList FolderEntries(const QString& folder, qsizetype most) {
    QStringList names;
    DIR* dir = ::opendir(PathToBytes(folder).constData());
    if (dir == nullptr) return names;
    // The bound is checked before each read, so most = 0 gives no names. A failed read ends the
    // list like the folder's end, keeping the names already found.
    while (names.size() < most) {
        const dirent* e = ::readdir(dir);
        if (e == nullptr) break;
        const QByteArrayView name(e->d_name);
        if (name == "." || name == "..") continue;
        names << PathFromBytes(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace platform
