#pragma once
// A file as the system says it stands: which file a name holds, and what a
// write to it changes. Every part of the program that must tell whether a
// file is the one it saw (the folder watch, the work ahead, a move, the
// thumbnails, the settings' hives) asks here, so they all mean the same.
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace platform {

// cp -p, rsync -t and unpacked archives give a new file the old one's size
// and modification time: a file put in its place has another inode, and one
// rewritten in place a later change time, which no program can set back.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;  // -1: nothing there
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;

    bool Exists() const { return size >= 0; }
    // The same file, whatever was written to it since: a hard link to it is it.
    bool SameFile(const FileStamp& other) const {
        return Exists() && other.Exists() && device == other.device && inode == other.inode;
    }
    // Whole seconds, as the system's own time_t says them (rounded down, before 1970 too).
    long long ModifiedSeconds() const {
        return modifiedNs >= 0 ? modifiedNs / 1000000000LL : -((-modifiedNs - 1) / 1000000000LL) - 1;
    }
};

// What a new file takes over from elsewhere: permission bits and times.
struct FileAttributes {
    mode_t mode = 0644;
    timespec accessed{};
    timespec modified{};
};

enum class FileKind { None, Regular, Folder, Link, Other };

struct FileStatus {
    FileStamp stamp;
    FileKind kind = FileKind::None;  // None: nothing there, or it could not be looked at (errno says which)
    FileAttributes attributes;       // the permission bits (no set-uid, set-gid or sticky) and times
    unsigned long long names = 0;    // its hard links: a file with one name has no other writer's name
    bool Is(FileKind k) const { return kind == k; }
};

enum class Links {
    Follow,  // what a link reaches
    Own,     // the link itself
};

// The file at path (a path's bytes, as the system takes them), or at an open
// descriptor. Without a file: kind None, an empty stamp, errno set.
FileStatus StatusOf(const char* path, Links links = Links::Follow);
FileStatus StatusOf(int fd);
inline FileStamp StampOf(const char* path, Links links = Links::Follow) { return StatusOf(path, links).stamp; }
inline FileStamp StampOf(int fd) { return StatusOf(fd).stamp; }

// For the few callers that hold the system's own answer already.
FileStatus StatusFrom(const struct stat& st);

}  // namespace platform
