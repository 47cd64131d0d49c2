#pragma once
// The freedesktop Trash, through GIO: a deleted screenshot can be had back.
#include <QByteArray>

namespace platform {

enum class TrashResult { Trashed, NoTrash, Failed };

// Moves the file (bytes, as the file system has them) to the Trash of its
// file system, with the .trashinfo that says where it came from. NoTrash:
// that file system has none (a tmpfs, a disk whose top folder the user may
// not write, a network share), or GIO cannot be had, and nothing was done.
TrashResult MoveToTrash(const QByteArray& path);

// Whether MoveToTrash would find a Trash for the file at path, asked before
// the user is: GIO's own judgement (the home's Trash on the home's disk,
// else a usable .Trash/UID or .Trash-UID at the disk's top), made without
// creating a folder. False without GIO, and for the rest of the run on a
// disk where MoveToTrash met NoTrash. True for a file that cannot be removed
// at all, or cannot be looked at: nothing of it goes for good.
bool HasTrash(const QByteArray& path);

// Forgets the disks MoveToTrash found without a Trash: another GIO (a
// test's) judges them afresh.
void ForgetTrashlessDisks();

}  // namespace platform
