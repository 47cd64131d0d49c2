// Reading one key of a hive that is not ours, such as a Wine prefix's.
#include <QStringList>
#include <cstring>

#include "RegHive.h"
#include "RegText.h"

namespace platform {

using namespace regtext;

namespace {

// The section line at [from, to) names wanted (folded, normalised).
bool SectionNames(const QByteArray& bytes, qsizetype from, qsizetype to, const QString& wanted,
                  QString& spelled) {
    if (from >= to || bytes[from] != '[') return false;
    const QString line = QString::fromUtf8(bytes.constData() + from, to - from);
    Line in{line, 1};
    const auto name = ReadEscaped(in, u']');
    if (!name || Fold(NormalisePath(*name)) != wanted) return false;
    spelled = NormalisePath(*name);
    return true;
}

// Where the lines of the wanted key's values begin, or -1. A whole prefix
// hive is megabytes of other keys, so when the key's last level is plain
// ASCII only the section lines that end in it are decoded.
qsizetype FindSection(const QByteArray& bytes, const QString& wanted, QString& spelled) {
    const QString last = wanted.section(u'\\', -1);
    bool plain = !last.isEmpty();
    for (QChar c : last) plain = plain && c.unicode() > 32 && c.unicode() < 127 && c != u'\\' && c != u'[' && c != u']';
    if (!plain) {
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype end = LineEnd(bytes, at);
            if (SectionNames(bytes, at, end, wanted, spelled)) return end + 1;
            at = end + 1;
        }
        return -1;
    }
    // A section line ends "...\\Everquest.exe] <time>": the bytes before its
    // last "]" are compared first, and only a line that passes is decoded.
    const QByteArray needle = last.toLatin1();
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    // From section line to section line, over the value lines between.
    const char* const data = bytes.constData();
    const char* const stop = data + bytes.size();
    for (const char* line = data; line < stop;) {
        // A "[" that begins a line begins a section; memchr finds the next one fastest.
        while (line < stop && !(*line == '[' && (line == data || line[-1] == '\n'))) {
            const void* next = std::memchr(line + 1, '[', std::size_t(stop - line - 1));
            line = next ? static_cast<const char*>(next) : stop;
        }
        if (line >= stop) break;
        const void* newline = std::memchr(line, '\n', std::size_t(stop - line));
        const char* end = newline ? static_cast<const char*>(newline) : stop;
        const char* close = end;
        while (close > line && *close != ']') --close;
        bool same = close - line > needle.size();
        for (qsizetype k = 0; same && k < needle.size(); ++k) same = lower(close[k - needle.size()]) == needle[k];
        if (same && SectionNames(bytes, line - data, end - data, wanted, spelled)) return end - data + 1;
        line = end + 1;
    }
    return -1;
}

// Whether a value line may name wanted (folded, plain ASCII): its name is
// compared as bytes, and only a name with escapes in it must be decoded to tell.
bool MayName(QByteArrayView line, const QByteArray& wanted) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '@') return wanted.isEmpty();
    if (i >= line.size() || line[i] != '"') return false;
    ++i;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    for (qsizetype k = 0;; ++k, ++i) {
        if (i >= line.size()) return false;
        if (line[i] == '\\') return true;
        if (k == wanted.size()) return line[i] == '"';
        if (lower(line[i]) != wanted[k]) return false;
    }
}

bool PlainAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 32 || c.unicode() > 126 || c == u'"' || c == u'\\') return false;
    return true;
}

}  // namespace

std::optional<RegKey> RegHive::ReadOneKey(const QByteArray& bytes, const QString& path, const QString& wanted) {
    QString spelled;
    const qsizetype at = FindSection(bytes, Fold(NormalisePath(path)), spelled);
    if (at < 0) return std::nullopt;
    RegKey key(spelled);
    const bool plain = PlainAscii(wanted);
    const QByteArray folded = wanted.toLower().toLatin1();
    HiveLines lines(bytes, at);
    while (!lines.AtEnd()) {
        const QByteArrayView next = lines.PeekRaw();
        if (next.startsWith('[')) break;  // the next key
        // A continued hex line never begins with a quote, so passing over lines keeps in step.
        if (plain && !MayName(next, folded)) {
            lines.Skip();
            continue;
        }
        lines.Next();
        RegValue value;
        // A comment, a #time line or anything else unknown is passed over.
        switch (ReadValueLine(lines.Text(), value)) {
            case ValueLine::Value:
                if (Fold(value.name) == Fold(wanted)) key.Set(std::move(value));
                break;
            case ValueLine::Deleted: key.Remove(value.name); break;
            case ValueLine::Unknown: break;
        }
    }
    return key;
}

}  // namespace platform
