#include "RegHive.h"

#include <QStringList>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

QString Fold(const QString& s) { return s.toCaseFolded(); }

QString NormalisePath(const QString& path) {
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// A cursor over one line of the file.
struct Line {
    const QString& s;
    qsizetype i = 0;
    bool AtEnd() const { return i >= s.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : s[i]; }
    bool Eat(QStringView word) {
        if (!QStringView(s).mid(i).startsWith(word)) return false;
        i += word.size();
        return true;
    }
};

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

// Reads an escaped text up to the closing delimiter; the cursor must sit just
// after the opening one.
std::optional<QString> ReadEscaped(Line& in, QChar close) {
    QString out;
    while (!in.AtEnd()) {
        QChar c = in.s[in.i++];
        if (c == close) return out;
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (in.AtEnd()) return std::nullopt;
        c = in.s[in.i++];
        switch (c.unicode()) {
            case 'a': out += QChar(7); break;
            case 'b': out += QChar(8); break;
            case 'e': out += QChar(27); break;
            case 'f': out += QChar(12); break;
            case 'n': out += QChar(10); break;
            case 'r': out += QChar(13); break;
            case 't': out += QChar(9); break;
            case 'v': out += QChar(11); break;
            case 'x': {
                int v = 0, n = 0;
                while (n < 4 && !in.AtEnd() && HexDigit(in.Peek()) >= 0) v = v * 16 + HexDigit(in.s[in.i++]), ++n;
                if (n == 0) return std::nullopt;
                out += QChar(char16_t(v));
                break;
            }
            default:
                if (c >= u'0' && c <= u'7') {
                    int v = c.unicode() - '0', n = 1;
                    while (n < 3 && !in.AtEnd() && in.Peek() >= u'0' && in.Peek() <= u'7')
                        v = v * 8 + (in.s[in.i++].unicode() - '0'), ++n;
                    out += QChar(char16_t(v));
                } else {
                    out += c;  // \\, \", \] and any other character stand for themselves
                }
        }
    }
    return std::nullopt;
}

QString Escape(const QString& s, QChar delimiter) {
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (c == u'\\' || c == delimiter || (delimiter == u']' && c == u'[')) {
            out += u'\\';
            out += c;
        } else if (u == '\n') {
            out += u"\\n";
        } else if (u == '\r') {
            out += u"\\r";
        } else if (u == '\t') {
            out += u"\\t";
        } else if (u < 32) {
            out += QStringLiteral("\\%1").arg(u, 3, 8, QChar(u'0'));  // three digits: never eats a digit after it
        } else if (u >= 127) {
            out += QStringLiteral("\\x%1").arg(u, 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QByteArray> ReadHexBytes(QString text) {
    QByteArray out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (t.isEmpty()) continue;
        bool ok = false;
        const uint v = t.toUInt(&ok, 16);
        if (!ok || v > 255) return std::nullopt;
        out += char(v);
    }
    return out;
}

std::optional<RegValue> ReadData(const QString& rest, QString name) {
    RegValue v;
    v.name = std::move(name);
    Line in{rest};
    if (in.Eat(u"\"")) {
        auto text = ReadEscaped(in, u'"');
        if (!text) return std::nullopt;
        v.type = kRegSz;
        v.data = TextToRegData(*text);
        return v;
    }
    if (in.Eat(u"str(")) {
        const qsizetype close = rest.indexOf(u')', in.i);
        if (close < 0) return std::nullopt;
        bool ok = false;
        v.type = rest.mid(in.i, close - in.i).toUInt(&ok, 16);
        in.i = close + 1;
        if (!ok || !in.Eat(u":\"")) return std::nullopt;
        auto text = ReadEscaped(in, u'"');
        if (!text) return std::nullopt;
        v.data = TextToRegData(*text);
        return v;
    }
    if (in.Eat(u"dword:")) {
        bool ok = false;
        const uint d = rest.mid(in.i).trimmed().toUInt(&ok, 16);
        if (!ok) return std::nullopt;
        v.type = kRegDword;
        v.data = QByteArray(4, '\0');
        for (int b = 0; b < 4; ++b) v.data[b] = char((d >> (8 * b)) & 0xFF);
        return v;
    }
    if (in.Eat(u"hex")) {
        v.type = kRegBinary;
        if (in.Eat(u"(")) {
            const qsizetype close = rest.indexOf(u')', in.i);
            if (close < 0) return std::nullopt;
            bool ok = false;
            v.type = rest.mid(in.i, close - in.i).toUInt(&ok, 16);
            if (!ok) return std::nullopt;
            in.i = close + 1;
        }
        if (!in.Eat(u":")) return std::nullopt;
        auto bytes = ReadHexBytes(rest.mid(in.i));
        if (!bytes) return std::nullopt;
        v.data = *bytes;
        return v;
    }
    return std::nullopt;
}

QString WriteData(const RegValue& v) {
    const bool textType = v.type == kRegSz || v.type == kRegExpandSz || v.type == kRegMultiSz;
    const QByteArray& d = v.data;
    // A text is written as text only when its bytes come back identical.
    if (textType && d.size() >= 2 && d.size() % 2 == 0 && d.endsWith(QByteArray(2, '\0'))) {
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData()), d.size() / 2 - 1);
        if (TextToRegData(text) == d) {
            const QString quoted = u'"' + Escape(text, u'"') + u'"';
            return v.type == kRegSz ? quoted : QStringLiteral("str(%1):").arg(v.type) + quoted;
        }
    }
    if (v.type == kRegDword && d.size() == 4) {
        std::uint32_t x = 0;
        for (int b = 0; b < 4; ++b) x |= std::uint32_t(std::uint8_t(d[b])) << (8 * b);
        return QStringLiteral("dword:%1").arg(x, 8, 16, QChar(u'0'));
    }
    QString out = v.type == kRegBinary ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type, 0, 16);
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (i) out += u',';
        out += QStringLiteral("%1").arg(uint(std::uint8_t(d[i])), 2, 16, QChar(u'0'));
    }
    return out;
}

enum class ValueLine { Value, Deleted, Unknown };

// One value line: "name"=data or @=data; "=-" marks a deleted value.
ValueLine ReadValueLine(const QString& line, RegValue& out) {
    Line in{line};
    while (!in.AtEnd() && in.Peek().isSpace()) ++in.i;
    QString name;
    if (in.Eat(u"\"")) {
        auto parsed = ReadEscaped(in, u'"');
        if (!parsed) return ValueLine::Unknown;
        name = *parsed;
    } else if (!in.Eat(u"@")) {
        return ValueLine::Unknown;
    }
    if (!in.Eat(u"=")) return ValueLine::Unknown;
    const QString rest = line.mid(in.i);
    if (rest.trimmed() == u"-") return ValueLine::Deleted;
    auto value = ReadData(rest, std::move(name));
    if (!value) return ValueLine::Unknown;
    out = std::move(*value);
    return ValueLine::Value;
}

}  // namespace

QByteArray TextToRegData(const QString& text) {
    QByteArray out(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    out.append(2, '\0');
    return out;
}

QString RegDataToText(const QByteArray& data) {
    const auto* units = reinterpret_cast<const char16_t*>(data.constData());
    qsizetype n = data.size() / 2, len = 0;
    while (len < n && units[len] != 0) ++len;
    return QString::fromUtf16(units, len);
}

const RegValue* RegKey::Find(const QString& name) const {
    for (const RegValue& v : values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) return &v;
    return nullptr;
}

void RegKey::Set(RegValue value) {
    for (RegValue& v : values) {
        if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
            value.name = v.name;
            v = std::move(value);
            return;
        }
    }
    values.push_back(std::move(value));
}

const RegKey* RegHive::Find(const QString& path) const {
    const auto it = FKeys.find(Fold(NormalisePath(path)));
    return it == FKeys.end() ? nullptr : &it->second;
}

bool RegHive::HasSubkeys(const QString& folded) const {
    const QString prefix = folded + u'\\';
    const auto it = FKeys.lower_bound(prefix);
    return it != FKeys.end() && it->first.startsWith(prefix);
}

bool RegHive::Exists(const QString& path) const {
    const QString folded = Fold(NormalisePath(path));
    return FKeys.count(folded) != 0 || HasSubkeys(folded);
}

RegKey& RegHive::Create(const QString& path) {
    const QString normal = NormalisePath(path);
    auto [it, added] = FKeys.try_emplace(Fold(normal));
    if (added) it->second.path = normal;
    return it->second;
}

std::optional<RegHive> RegHive::Parse(const QByteArray& bytes) {
    RegHive hive;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.isEmpty() || lines[0].trimmed() != u"WINE REGISTRY Version 2") return std::nullopt;
    RegKey* key = nullptr;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[')) {
            Line in{trimmed, 1};
            auto path = ReadEscaped(in, u']');
            if (!path) return std::nullopt;
            key = &hive.Create(*path);
            continue;
        }
        if (key == nullptr) return std::nullopt;
        // Long binary values go on over several lines, each ending in "\".
        while (line.endsWith(u'\\') && line.contains(u"hex") && n + 1 < lines.size()) {
            line.chop(1);
            QString next = lines[++n];
            if (next.endsWith(u'\r')) next.chop(1);
            line += next.trimmed();
        }
        RegValue value;
        switch (ReadValueLine(line, value)) {
            case ValueLine::Value: key->Set(std::move(value)); break;
            case ValueLine::Deleted: break;
            case ValueLine::Unknown: return std::nullopt;
        }
    }
    return hive;
}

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

qsizetype LineEnd(const QByteArray& bytes, qsizetype from) {
    const qsizetype end = bytes.indexOf('\n', from);
    return end < 0 ? bytes.size() : end;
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

}  // namespace

std::optional<RegKey> RegHive::ReadOneKey(const QByteArray& bytes, const QString& path) {
    QString spelled;
    qsizetype at = FindSection(bytes, Fold(NormalisePath(path)), spelled);
    if (at < 0) return std::nullopt;
    RegKey key{spelled, {}};
    while (at < bytes.size()) {
        qsizetype end = LineEnd(bytes, at);
        QString line = QString::fromUtf8(bytes.constData() + at, end - at);
        at = end + 1;
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.startsWith(u'[')) break;  // the next key
        while (line.endsWith(u'\\') && line.contains(u"hex") && at < bytes.size()) {
            end = LineEnd(bytes, at);
            line.chop(1);
            line += QString::fromUtf8(bytes.constData() + at, end - at).trimmed();
            at = end + 1;
        }
        RegValue value;
        // A comment, a #time line or anything else unknown is passed over.
        if (ReadValueLine(line, value) == ValueLine::Value) key.Set(std::move(value));
    }
    return key;
}

QByteArray RegHive::Serialise(const QString& rootComment) const {
    QString out = QStringLiteral("WINE REGISTRY Version 2\n;; All keys relative to ") + rootComment + QStringLiteral("\n\n");
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const auto& [folded, key] : FKeys) {
        // As in Wine's own files: a key with no values is implied by its subkeys.
        if (key.path.isEmpty() || (key.values.empty() && HasSubkeys(folded))) continue;
        out += u'[' + Escape(key.path, u']') + QStringLiteral("] %1\n").arg(now);
        for (const RegValue& v : key.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : u'"' + Escape(v.name, u'"') + u'"';
            out += u'=' + WriteData(v) + u'\n';
        }
        out += u'\n';
    }
    return out.toUtf8();
}

}  // namespace platform
