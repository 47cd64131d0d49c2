#pragma once
// File-name patterns as the file list uses them: "*" and "?" wildcards,
// matched without regard to letter case, as on the game's home system.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool MatchesMask(std::string_view name, std::string_view pattern);

// The regular, non-hidden files of folder whose names match pattern, sorted
// without regard to case (names equal but for case in byte order).
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern);

// Sorts names as the list shows them.
void SortNames(std::vector<std::string>& names);

}  // namespace platform
