#pragma once
// The pieces of Wine's registry text format that reading and writing a hive
// share: key paths, escaped texts, and value lines. Internal to the store.
#include <QByteArray>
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

enum class ValueLine { Value, Deleted, Unknown };
// One value line: "name"=data or @=data; "=-" marks a deleted value.
ValueLine ReadValueLine(const QString& line, RegValue& out);

}  // namespace platform::regtext
