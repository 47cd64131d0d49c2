/*
 * Converts between the text of a registry file and typed values. On reading, HiveLines cuts the
 * bytes into lines and joins continued hex ones, ReadValueLine splits off the name, and ReadData
 * picks the type by the prefix of what follows "=". On writing, WriteData uses a text or dword
 * form where it keeps the bytes, and hex otherwise. Malformed input comes back as an empty
 * optional or Unknown. Line and HiveLines hold references, so the text and bytes they run over
 * must outlive them.
 */
#include "RegText.h"

#include <QStringList>

namespace platform::regtext {
namespace {

int HexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

}  // namespace

QString Fold(const QString& s) { return s.toCaseFolded(); }

QString NormalisePath(const QString& path) {
    // Empty levels vanish, so "\A\\B\" and "A\B" name the same key.
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

// On success the cursor rests just past the closing delimiter. A missing delimiter, a lone final
// backslash or \x with no hex digit after it gives an empty optional.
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
                // At most four digits are taken, so v fits one UTF-16 unit: \x00e9 gives 14 * 16 +
                // 9 = 233.
                int v = 0, n = 0;
                while (n < 4 && !in.AtEnd() && HexDigit(in.Peek()) >= 0) v = v * 16 + HexDigit(in.s[in.i++]), ++n;
                if (n == 0) return std::nullopt;
                out += QChar(char16_t(v));
                break;
            }
            default:
                if (c >= u'0' && c <= u'7') {
                    // Up to three octal digits, the first already read: \101 runs 1, 8, 65, the
                    // letter A.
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
            // Padded to four digits, or ReadEscaped would take a hex digit that follows as part of
            // the number. A character above U+FFFF goes out as two escaped surrogates.
            out += QStringLiteral("\\x%1").arg(u, 4, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::optional<QByteArray> ReadHexBytes(QString text) {
    QByteArray out;
    // Empty parts are skipped, so a trailing comma adds no byte, and an empty text gives empty
    // data, not a failure.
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
        // Lowest byte first: dword:0000000a becomes 0a 00 00 00.
        for (int b = 0; b < 4; ++b) v.data[b] = char((d >> (8 * b)) & 0xFF);
        return v;
    }
    if (in.Eat(u"hex")) {
        // Binary unless a hexadecimal type follows in brackets: hex(b): gives type 11.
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

}  // namespace

QString WriteData(const RegValue& v) {
    const bool textType = v.type == kRegSz || v.type == kRegExpandSz || v.type == kRegMultiSz;
    const QByteArray& d = v.data;
    // A text is written as text only when its bytes come back identical.
    if (textType && d.size() >= 2 && d.size() % 2 == 0 && d.endsWith(QByteArray(2, '\0'))) {
        // Only the last zero is left off, since TextToRegData puts it back. Inner zeros stay: the
        // units a 0 b 0 0 of a multi-string become str(7):"a\000b\000".
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(d.constData()), d.size() / 2 - 1);
        // fromUtf16 drops a leading byte order mark, so data that has one fails here and is
        // written as hex.
        if (TextToRegData(text) == d) {
            const QString quoted = u'"' + Escape(text, u'"') + u'"';
            // Decimal here but read as hexadecimal, which agrees for the types that reach it, 2
            // and 7.
            return v.type == kRegSz ? quoted : QStringLiteral("str(%1):").arg(v.type) + quoted;
        }
    }
    // A dword of any other length goes out as hex(4): with its bytes kept.
    if (v.type == kRegDword && d.size() == 4) {
        std::uint32_t x = 0;
        // Without the uint8_t step a negative char would sign-extend and set the higher bytes.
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
    // Tested before ReadData, which would reject "-" and make the line Unknown.
    if (rest.trimmed() == u"-") {
        out = RegValue{std::move(name), kRegSz, {}, {}};
        return ValueLine::Deleted;
    }
    auto value = ReadData(rest, std::move(name));
    if (!value) return ValueLine::Unknown;
    out = std::move(*value);
    return ValueLine::Value;
}

qsizetype LineEnd(const QByteArray& bytes, qsizetype from) {
    const qsizetype end = bytes.indexOf('\n', from);
    return end < 0 ? bytes.size() : end;
}

QString HiveLines::Decode(qsizetype from, qsizetype to) {
    const QByteArrayView bytes = QByteArrayView(bytes_).sliced(from, to - from);
    QString text = QString::fromUtf8(bytes);
    // A carriage return left here would hide the final backslash from Next, and a continued hex
    // value would not be joined.
    if (text.endsWith(u'\r')) text.chop(1);
    return text;
}

QByteArrayView HiveLines::PeekRaw() const {
    // After a last line with no newline, next_ is one past the size, where sliced must not be
    // called.
    if (AtEnd()) return {};
    return QByteArrayView(bytes_).sliced(next_, LineEnd(bytes_, next_) - next_);
}

bool HiveLines::Next() {
    if (next_ >= bytes_.size()) return false;
    start_ = next_;
    end_ = LineEnd(bytes_, start_);
    text_ = Decode(start_, end_);
    next_ = end_ + 1;
    // Asked once: the joined line only grows, and asking again would cost its length each time.
    const bool hex = text_.endsWith(u'\\') && text_.contains(u"hex");
    while (hex && text_.endsWith(u'\\') && next_ < bytes_.size()) {
        end_ = LineEnd(bytes_, next_);
        text_.chop(1);
        text_ += Decode(next_, end_).trimmed();
        next_ = end_ + 1;
    }
    return true;
}

}  // namespace platform::regtext
