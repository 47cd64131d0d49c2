#pragma once
// One registry root held in memory, read from and written to Wine's registry
// text format ("WINE REGISTRY Version 2"). Values keep their Windows types and
// raw bytes; key and value names match without regard to letter case.
//
// Loading, looking up and saving are linear in the hive's size: keys and
// values are found through indexes, never by scanning their neighbours.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace platform {

enum RegType : std::uint32_t {
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
};

struct RegValue {
    QString name;  // empty: the key's default value
    std::uint32_t type = kRegSz;
    QByteArray data;  // as Windows stores it: texts in UTF-16LE with their zero
    // The value's line(s) as read from the file: written back byte for byte
    // until the value is set anew, so text that is not UTF-8 never turns into
    // U+FFFD, and saving a large hive costs a copy, not a rewrite.
    QByteArray verbatim;
};

class RegKey {
public:
    explicit RegKey(QString spelled = {}) : path(std::move(spelled)) {}

    QString path;  // as first spelled, levels joined by "\"

    const RegValue* Find(const QString& name) const;
    void Set(RegValue value);
    void Remove(const QString& name);
    bool Empty() const { return index_.isEmpty(); }
    // In the order they were first set; removed values are passed over.
    template <typename Visit>
    void ForEachValue(Visit visit) const {
        for (const std::optional<RegValue>& v : values_)
            if (v) visit(*v);
    }

private:
    // A removed value leaves its slot empty, so removing is as cheap as setting.
    std::vector<std::optional<RegValue>> values_;
    QHash<QString, std::size_t> index_;  // by folded name
};

class RegHive {
public:
    // Empty optional: the text is not a hive this reader understands.
    static std::optional<RegHive> Parse(const QByteArray& text);
    // One value of one key of a hive that is not ours (another program's, such
    // as a Wine prefix's): the key's section is found and only the lines that
    // may name the value are decoded; lines this reader does not know are
    // passed over. The key holds that value alone, when it has it; empty when
    // the key is not there.
    static std::optional<RegKey> ReadOneKey(const QByteArray& text, const QString& path, const QString& value);
    QByteArray Serialise(const QString& rootComment) const;

    // The key as named by a section or by Create; nullptr for the levels above
    // such keys, which exist (Exists) without being stored.
    const RegKey* Find(const QString& path) const;
    // A named key, or a level above one.
    bool Exists(const QString& path) const;
    // Creates the key; the levels above it exist from then on.
    RegKey& Create(const QString& path);

private:
    // Only named keys: a deep path never stores each of its levels, so loading,
    // looking up and saving stay linear in the hive's size.
    std::map<QString, RegKey> keys_;  // by folded path
    bool HasSubkeys(const QString& folded) const;
};

QByteArray TextToRegData(const QString& text);
// Up to the first zero character, as every reader of a text value sees it.
QString RegDataToText(const QByteArray& data);

}  // namespace platform
