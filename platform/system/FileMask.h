#pragma once
// File-name patterns as the file list uses them: "*" and "?" wildcards,
// matched without regard to letter case, as on the game's home system.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool MatchesMask(std::string_view name, std::string_view pattern);

// The list's order: without regard to case, names equal but for case in byte order.
bool SortsBefore(std::string_view a, std::string_view b);

// A name's bytes as the functions here take them, without a copy.
inline std::string_view BytesView(QByteArrayView bytes) { return {bytes.data(), std::size_t(bytes.size())}; }
// SortsBefore for names held as a QByteArray.
inline bool BytesSortBefore(const QByteArray& a, const QByteArray& b) { return SortsBefore(BytesView(a), BytesView(b)); }

// Names held as one block of bytes with their starts: a folder of a million
// costs some sixteen bytes a name, not a string object each.
class NameList {
public:
    std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
    std::string_view operator[](std::size_t i) const {
        return std::string_view(bytes_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    }
    void push_back(std::string_view name) {
        if (starts_.empty()) starts_.push_back(0);
        bytes_.append(name);
        starts_.push_back(std::uint32_t(bytes_.size()));
    }
    bool operator==(const NameList& o) const { return bytes_ == o.bytes_ && starts_ == o.starts_; }
    // Sorted as the list shows them.
    NameList Sorted() const;
    std::size_t Find(std::string_view name) const;  // size() when absent
    // Where name is or would go in a sorted list.
    std::size_t LowerBound(std::string_view name) const;
    // A name put in or taken out in place: the cost is the names after it,
    // none at all at the end, where a new screenshot goes.
    void Insert(std::size_t at, std::string_view name);
    void Erase(std::size_t at);

private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_;
};

// Whether folder/name is one the list shows: a plain, non-hidden name that
// matches pattern, of a regular file (links followed). The rule a folder's
// listing applies to each of its names, for one name.
bool IsListedFile(const QByteArray& folder, std::string_view name, std::string_view pattern);

// The regular, non-hidden files of folder whose names match pattern, sorted
// without regard to case (names equal but for case in byte order).
NameList ListMatchingNames(const QByteArray& folder, std::string_view pattern);

// The name ListMatchingNames would list first; empty when none matches. One
// pass, holding one name, however many the folder has.
QByteArray FirstMatchingName(const QByteArray& folder, std::string_view pattern);

}  // namespace platform
