#pragma once
// The freedesktop Trash, through GIO: a deleted screenshot can be had back.
#include <string>

namespace platform {

enum class TrashResult { Trashed, NoTrash, Failed };

// Moves the file (bytes, as the file system has them) to the Trash of its
// file system, with the .trashinfo that says where it came from. NoTrash:
// that file system has none (a removable disk without .Trash, a network
// share), or GIO cannot be had, and nothing was done.
TrashResult MoveToTrash(const std::string& path);

}  // namespace platform
