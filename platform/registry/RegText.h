#pragma once
// The pieces of Wine's registry text format that reading and writing a hive
// share: key paths, escaped texts, value lines and the file's lines. Internal
// to the store.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "RegHive.h"

namespace platform::regtext {

QString Fold(const QString& s);
QString NormalisePath(const QString& path);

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

// Reads an escaped text up to the closing delimiter; the cursor must sit just
// after the opening one.
std::optional<QString> ReadEscaped(Line& in, QChar close);
QString Escape(const QString& s, QChar delimiter);
QString WriteData(const RegValue& v);

// Where the line that starts at from ends: its newline, or the end of the bytes.
qsizetype LineEnd(const QByteArray& bytes, qsizetype from);

enum class ValueLine { Value, Deleted, Unknown };
// One value line: "name"=data or @=data; "=-" marks a deleted value, and then
// only out.name is set.
ValueLine ReadValueLine(const QString& line, RegValue& out);

// The file's lines one after another, without their line ends. A hex value
// too long for one line goes on in the next after a final "\": such lines
// come as one, with the continuations trimmed.
class HiveLines {
public:
    explicit HiveLines(const QByteArray& bytes, qsizetype from = 0) : bytes_(bytes), next_(from) {}
    bool Next();
    // The next line's bytes before it is read, and passing over it undecoded:
    // a reader after one value of a key of thousands decodes only that one.
    QByteArrayView PeekRaw() const;
    void Skip() { next_ = LineEnd(bytes_, next_) + 1; }
    bool AtEnd() const { return next_ >= bytes_.size(); }
    const QString& Text() const { return text_; }
    // The bytes the line (and its continuations) came from.
    QByteArrayView Raw() const { return QByteArrayView(bytes_).sliced(start_, end_ - start_); }

private:
    QString Decode(qsizetype from, qsizetype to);

    const QByteArray& bytes_;
    qsizetype next_ = 0;
    qsizetype start_ = 0, end_ = 0;
    QString text_;
};

}  // namespace platform::regtext
