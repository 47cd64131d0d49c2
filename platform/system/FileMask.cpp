#include "FileMask.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>

#include "FileStamp.h"

namespace platform {
namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int CompareFolded(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view pattern) {
    // Iterative wildcard match with one back-tracking point: linear for "eq*.bmp".
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool SortsBefore(std::string_view a, std::string_view b) {
    const int c = CompareFolded(a, b);
    return c != 0 ? c < 0 : a < b;
}

namespace {

// The name's part of the rule: hidden files are not listed, and no file's name
// is empty, so an empty pattern matches none.
bool ListedName(std::string_view name, std::string_view pattern) {
    return !name.empty() && name.front() != '.' && MatchesMask(name, pattern);
}

}  // namespace

bool IsListedFile(const QByteArray& folder, std::string_view name, std::string_view pattern) {
    if (!ListedName(name, pattern) || name.find('/') != std::string_view::npos) return false;
    QByteArray path = (folder.isEmpty() ? QByteArray(".") : folder) + '/';
    path.append(name.data(), qsizetype(name.size()));
    return StatusOf(path.constData()).Is(FileKind::Regular);
}

namespace {

// Calls take(name) for each regular, non-hidden file of folder matching pattern.
template <typename Take>
void EachMatchingFile(const QByteArray& folder, std::string_view pattern, Take take) {
    // No file's name is empty, so an empty pattern matches none: the list box
    // has one before it is given its folder, and the folder it would read
    // then (the one the program was started in) may be a home of thousands.
    if (pattern.empty()) return;
    DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (!ListedName(name, pattern)) continue;
        bool regular = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) take(name);
    }
    ::closedir(dir);
}

// A name's first twelve bytes, folded, as two numbers whose order is theirs,
// and its place: most names are decided by it alone, in two comparisons of
// numbers instead of a loop over bytes (a folder of a million sorts five
// times faster). Names hold no NUL byte, so the zeros after a short name put
// it first, as the shorter of two names otherwise equal goes first.
struct SortKey {
    std::uint64_t high;
    std::uint32_t low;
    std::uint32_t index;
};

SortKey KeyOf(std::string_view name, std::uint32_t index) {
    unsigned char head[12] = {};
    std::memcpy(head, name.data(), std::min(sizeof head, name.size()));
    std::uint64_t high = 0;
    std::uint32_t low = 0;
    for (int i = 0; i < 8; ++i) high = high << 8 | Fold(head[i]);
    for (int i = 8; i < 12; ++i) low = low << 8 | Fold(head[i]);
    return {high, low, index};
}

// The keys of a big folder live in a mapping of their own, given back whole
// when the sort is done: the allocator would keep a block this big for later,
// and the process would hold it for as long as it runs.
class KeyBlock {
public:
    explicit KeyBlock(std::size_t count) : bytes_(std::max<std::size_t>(1, count) * sizeof(SortKey)) {
        void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        keys_ = static_cast<SortKey*>(p);
    }
    ~KeyBlock() { ::munmap(keys_, bytes_); }
    KeyBlock(const KeyBlock&) = delete;
    KeyBlock& operator=(const KeyBlock&) = delete;
    SortKey* begin() const { return keys_; }

private:
    std::size_t bytes_;
    SortKey* keys_;
};

}  // namespace

NameList NameList::Sorted() const {
    const KeyBlock block(size());
    SortKey* const keys = block.begin();
    for (std::size_t i = 0; i < size(); ++i) keys[i] = KeyOf((*this)[i], std::uint32_t(i));
    std::sort(keys, keys + size(), [this](const SortKey& a, const SortKey& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        return SortsBefore((*this)[a.index], (*this)[b.index]);
    });
    NameList out;
    out.bytes_.reserve(bytes_.size());
    out.starts_.reserve(starts_.size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[keys[i].index]);
    return out;
}

std::size_t NameList::LowerBound(std::string_view name) const {
    // Sorted lists are searched by halves; the order is the list's own.
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (SortsBefore((*this)[mid], name)) lo = mid + 1; else hi = mid;
    }
    return lo;
}

std::size_t NameList::Find(std::string_view name) const {
    const std::size_t at = LowerBound(name);
    return at < size() && (*this)[at] == name ? at : size();
}

void NameList::Insert(std::size_t at, std::string_view name) {
    if (starts_.empty()) starts_.push_back(0);
    const std::uint32_t offset = starts_[at];
    bytes_.insert(offset, name);
    starts_.insert(starts_.begin() + std::ptrdiff_t(at) + 1, offset);
    const auto length = std::uint32_t(name.size());
    for (std::size_t i = at + 1; i < starts_.size(); ++i) starts_[i] += length;
}

void NameList::Erase(std::size_t at) {
    const std::uint32_t offset = starts_[at];
    const std::uint32_t length = starts_[at + 1] - offset;
    bytes_.erase(offset, length);
    starts_.erase(starts_.begin() + std::ptrdiff_t(at) + 1);
    for (std::size_t i = at + 1; i < starts_.size(); ++i) starts_[i] -= length;
}

NameList ListMatchingNames(const QByteArray& folder, std::string_view pattern) {
    NameList names;
    EachMatchingFile(folder, pattern, [&](std::string_view name) { names.push_back(name); });
    return names.Sorted();
}

QByteArray FirstMatchingName(const QByteArray& folder, std::string_view pattern) {
    std::string first;
    EachMatchingFile(folder, pattern, [&](std::string_view name) {
        if (first.empty() || SortsBefore(name, first)) first = name;
    });
    return QByteArray::fromStdString(first);
}

}  // namespace platform
