#pragma once
// Replacing a file so that a crash or a full disk at any moment leaves either
// the old content or the new, never a mix: write a temporary beside it, check
// every write, fsync, rename over the target.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes bytes as the new content of path. False (and nothing changed, no
// temporary left) when any step fails; errno tells why.
bool ReplaceFileContents(const std::string& path, std::string_view bytes);

// The same, with the content pulled from a source: fill(fd) writes it and
// returns false on any failure.
bool ReplaceFileWith(const std::string& path, const std::function<bool(int fd)>& fill);

// Removes the temporaries that a writer killed mid-way left in folder, when
// they are older than minAgeSeconds (a younger one may still be in use).
void RemoveStaleTemporaries(const std::string& folder, long minAgeSeconds);

// Writes all size bytes to fd, going on after short writes and interruptions.
bool WriteAll(int fd, const void* data, std::size_t size);

// Moves path aside under a new name that does not exist yet; never overwrites.
// Returns the new name, or empty on failure.
std::string KeepAside(const std::string& path, std::string_view tag);

}  // namespace platform
