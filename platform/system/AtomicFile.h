#pragma once
// Replacing a file so that a crash or a full disk at any moment leaves either
// the old content or the new, never a mix: write a temporary beside it, check
// every write, fsync, then put it in place under the target's name.
//
// Where the file system allows, the temporary has no name at all until it is
// complete (O_TMPFILE), so a writer killed mid-way leaves nothing behind.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "FileStamp.h"

namespace platform {


struct ReplaceOptions {
    // Absent: an existing target keeps its permission bits, a new one gets
    // 0666 less the umask, and the times are now.
    std::optional<FileAttributes> attributes;
    // Refuse, changing nothing, when the target exists.
    bool failIfExists = false;
    // False: neither the file nor its folder is synced to the disk. For a
    // cache, whose file lost to a crash is only work to do again (and one cut
    // short is refused when it is read): a sync costs more than the work.
    bool durable = true;
};

// Writes bytes as the new content of path. False (and nothing changed, no
// temporary left) when any step fails; errno tells why.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// The same, with the content pulled from a source: fill(fd) writes it and
// returns false on any failure.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill,
                     const ReplaceOptions& options = {});

// The folder that holds path, where its temporaries go.
std::string FolderOf(const std::string& path);

// Removes the temporaries that a writer killed mid-way left in folder, when
// they are older than minAgeSeconds (a younger one may still be in use).
void RemoveStaleTemporaries(const std::string& folder, long minAgeSeconds);
inline constexpr long kStaleTemporaryAge = 3600;

// Writes all size bytes to fd, going on after short writes and interruptions.
bool WriteAll(int fd, const void* data, std::size_t size);

// Moves path aside under a new name that does not exist yet; never overwrites.
// Returns the new name, or empty on failure.
std::string KeepAside(const std::string& path, std::string_view tag);

// The steps whose order makes a replacement safe, for tests to watch.
struct ReplaceSteps {
    int (*fsync)(int fd) = nullptr;
    int (*rename)(const char* from, const char* to) = nullptr;
    int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags) = nullptr;
};
// Installs steps for tests (nullptr members: the system's); returns the previous ones.
ReplaceSteps SetReplaceSteps(const ReplaceSteps& steps);

}  // namespace platform
