/*
 * Turns a hive's text into a sorted map of keys and back. Parse hands each value line to
 * ApplyValueLine, which files the value, with its source bytes, in the key of the last section
 * line. Serialise walks the map and writes those bytes again, or builds a line with WriteData for
 * a value that has none. Paths are normalised and folded before they reach the map, and a key's
 * index and slots change together in Set and Remove.
 */
#include "RegHive.h"

#include <ctime>

#include "RegText.h"

namespace platform {

using namespace regtext;

QByteArray TextToRegData(const QString& text) {
    // The length is in bytes, two per UTF-16 unit, and the closing zero is added after: "A"
    // becomes 41 00 00 00.
    QByteArray out(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    out.append(2, '\0');
    return out;
}

QString RegDataToText(const QByteArray& data) {
    const auto* units = reinterpret_cast<const char16_t*>(data.constData());
    // Halving drops an odd last byte, and the bound ends the scan in data that has no zero.
    qsizetype n = data.size() / 2, len = 0;
    while (len < n && units[len] != 0) ++len;
    return QString::fromUtf16(units, len);
}

const RegValue* RegKey::Find(const QString& name) const {
    const auto it = index_.constFind(Fold(name));
    return it == index_.cend() ? nullptr : &*values_[*it];
}

void RegKey::Set(RegValue value) {
    const QString folded = Fold(value.name);
    if (const auto it = index_.constFind(folded); it != index_.cend()) {
        std::optional<RegValue>& slot = values_[*it];
        value.name = slot->name;  // the first spelling stays
        // The old verbatim goes too, so a value set without one is written from its type and data.
        slot = std::move(value);
        return;
    }
    index_.insert(folded, values_.size());
    values_.push_back(std::move(value));
}

void RegKey::Remove(const QString& name) {
    const auto it = index_.find(Fold(name));
    if (it == index_.end()) return;
    // Emptied, not erased: erasing would shift later slots and leave their index entries wrong.
    // Set again, the name takes a new slot at the end.
    values_[*it].reset();
    index_.erase(it);
}

const RegKey* RegHive::Find(const QString& path) const {
    const auto it = keys_.find(Fold(NormalisePath(path)));
    return it == keys_.end() ? nullptr : &it->second;
}

bool RegHive::HasSubkeys(const QString& folded) const {
    const QString prefix = folded + u'\\';
    // Paths with this prefix sort together, so the first one at or past it decides. The backslash
    // keeps "ab" from passing as a subkey of "a".
    const auto it = keys_.lower_bound(prefix);
    return it != keys_.end() && it->first.startsWith(prefix);
}

bool RegHive::Exists(const QString& path) const {
    const QString folded = Fold(NormalisePath(path));
    return keys_.count(folded) != 0 || HasSubkeys(folded);
}

RegKey& RegHive::Create(const QString& path) {
    const QString normal = NormalisePath(path);
    auto [it, added] = keys_.try_emplace(Fold(normal));
    if (added) it->second.path = normal;
    return it->second;
}

namespace {

// Applies one value line to key. False: the line is not one this reader knows.
bool ApplyValueLine(const HiveLines& lines, RegKey& key) {
    RegValue value;
    switch (ReadValueLine(lines.Text(), value)) {
        case ValueLine::Value:
            // Raw is only a view of the caller's bytes, so the value needs its own copy.
            value.verbatim = lines.Raw().toByteArray();
            key.Set(std::move(value));
            return true;
        case ValueLine::Deleted: key.Remove(value.name); return true;
        case ValueLine::Unknown: return false;
    }
    return false;
}

}  // namespace

std::optional<RegHive> RegHive::Parse(const QByteArray& bytes) {
    RegHive hive;
    HiveLines lines(bytes);
    if (!lines.Next() || lines.Text().trimmed() != u"WINE REGISTRY Version 2") return std::nullopt;
    // Stays valid while Create adds keys, since map nodes do not move. Null until the first
    // section, and a value line before that fails the parse.
    RegKey* key = nullptr;
    while (lines.Next()) {
        const QString trimmed = lines.Text().trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) continue;
        if (trimmed.startsWith(u'[')) {
            Line in{trimmed, 1};
            auto path = ReadEscaped(in, u']');
            if (!path) return std::nullopt;
            key = &hive.Create(*path);
            continue;
        }
        if (key == nullptr || !ApplyValueLine(lines, *key)) return std::nullopt;
    }
    return hive;
}

QByteArray RegHive::Serialise(const QString& rootComment) const {
    QByteArray out = "WINE REGISTRY Version 2\n;; All keys relative to " + rootComment.toUtf8() + "\n\n";
    const QByteArray now = QByteArray::number(static_cast<long long>(std::time(nullptr)));
    for (const auto& [folded, key] : keys_) {
        // As in Wine's own files: a key with no values is implied by its subkeys.
        if (key.path.isEmpty() || (key.Empty() && HasSubkeys(folded))) continue;
        out += '[' + Escape(key.path, u']').toUtf8() + "] " + now + '\n';
        key.ForEachValue([&out](const RegValue& v) {
            if (!v.verbatim.isEmpty()) {
                out += v.verbatim;
            } else {
                out += (v.name.isEmpty() ? QStringLiteral("@") : u'"' + Escape(v.name, u'"') + u'"').toUtf8();
                out += '=' + WriteData(v).toUtf8();
            }
            out += '\n';
        });
        out += '\n';
    }
    return out;
}

}  // namespace platform
