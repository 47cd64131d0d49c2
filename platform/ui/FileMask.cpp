/*
 * Lists a folder's files by wildcard and keeps the names in one order, which ignores ASCII case
 * first and breaks ties by bytes. EachMatchingFile walks the folder and hands each fitting name to
 * the two listing functions, which collect and then sort. ShownBefore defines the order for both
 * sorts and for NameList::Find, so the three must go on sharing it.
 */
#include "FileMask.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {
namespace {

// ASCII letters only: the bytes of a multi-byte UTF-8 character pass unchanged, so names differing
// in the case of an accented letter stay different.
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
            // The star is first taken as empty; resume marks where the text after it is tried in
            // the name.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last star takes one more byte and the rest is tried again: for
            // "*.bmp" and "a.b.bmp" it grows from nothing to "a.b" before the tail fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

namespace {

bool ShownBefore(std::string_view a, std::string_view b) {
    const int c = CompareFolded(a, b);
    // Only identical bytes count as equal, so "A.bmp" and "a.bmp" have a fixed order and Find can
    // tell them apart.
    return c != 0 ? c < 0 : a < b;
}

// Calls take(name) for each regular, non-hidden file of folder matching pattern.
template <typename Take>
void EachMatchingFile(const std::string& folder, std::string_view pattern, Take take) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened gives no names, just as an empty one does.
    if (dir == nullptr) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;  // hidden files are not listed
        const std::string_view name(e->d_name);
        if (!MatchesMask(name, pattern)) continue;
        bool regular = e->d_type == DT_REG;
        // Links, and entries whose type the file system does not tell, are looked up. The lookup
        // follows links, so a link to a regular file is listed and a broken one is not.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) take(name);
    }
    ::closedir(dir);
}

}  // namespace

void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ShownBefore(a, b); });
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    EachMatchingFile(folder, pattern, [&](std::string_view name) { names.emplace_back(name); });
    SortNames(names);
    return names;
}

NameList NameList::Sorted() const {
    std::vector<std::uint32_t> order(size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::uint32_t(i);
    // Sorts positions rather than names; each name is then copied once, straight into its final
    // place.
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return ShownBefore((*this)[a], (*this)[b]); });
    NameList out;
    out.bytes_.reserve(bytes_.size());
    out.starts_.reserve(starts_.size());
    for (std::uint32_t i : order) out.push_back((*this)[i]);
    return out;
}

// Works only on a list already in ShownBefore order, and returns size() when the name is absent.
std::size_t NameList::Find(std::string_view name) const {
    // Sorted lists are searched by halves; the order is the list's own.
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (ShownBefore((*this)[mid], name)) lo = mid + 1; else hi = mid;
    }
    // The halving ends at the first name not before the wanted one, which may be a different name
    // or the end of the list.
    return lo < size() && (*this)[lo] == name ? lo : size();
}

NameList ListMatchingNames(const std::string& folder, std::string_view pattern) {
    NameList names;
    EachMatchingFile(folder, pattern, [&](std::string_view name) { names.push_back(name); });
    return names.Sorted();
}

}  // namespace platform
