#include "RegHive.h"

#include <QStringList>
#include <ctime>

#include "RegText.h"

namespace platform {

using namespace regtext;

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
