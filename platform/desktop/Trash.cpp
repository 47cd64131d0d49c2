// GIO first: a member of its D-Bus types is named signals, a word Qt takes for its own.
#include "Gio.h"
#include "Trash.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "../system/FileStamp.h"

namespace platform {
namespace {

// The disks where GIO refused a Trash this run. GIO's look ahead and its
// trashing judge a few things differently (a mount marked x-gvfs-notrash, a
// .Trash whose user folder cannot be made): once a disk has said no, the
// next question says so. A few disks at most; bounded all the same.
constexpr std::size_t kMostDisks = 64;
std::mutex gRefusedMutex;
std::vector<unsigned long long> gRefused;

bool Refused(unsigned long long disk) {
    const std::lock_guard lock(gRefusedMutex);
    return std::find(gRefused.begin(), gRefused.end(), disk) != gRefused.end();
}

void NoteRefused(unsigned long long disk) {
    const std::lock_guard lock(gRefusedMutex);
    if (std::find(gRefused.begin(), gRefused.end(), disk) != gRefused.end()) return;
    if (gRefused.size() == kMostDisks) gRefused.erase(gRefused.begin());
    gRefused.push_back(disk);
}

}  // namespace

TrashResult MoveToTrash(const QByteArray& path) {
    const GioCalls* gio = Gio();
    // Without GIO no Trash can be reached: the file goes as on a file system
    // without one, rather than a confirmed Delete doing nothing.
    if (gio == nullptr) return TrashResult::NoTrash;
    const FileStamp there = StampOf(path.constData(), Links::Own);
    GFile* file = gio->file_new_for_path(path.constData());
    GError* error = nullptr;
    const gboolean trashed = gio->file_trash(file, nullptr, &error);
    TrashResult result = TrashResult::Trashed;
    if (!trashed) {
        result = error != nullptr && g_error_matches(error, gio->io_error_quark(), G_IO_ERROR_NOT_SUPPORTED)
                     ? TrashResult::NoTrash
                     : TrashResult::Failed;
        if (error != nullptr) g_error_free(error);
    }
    gio->object_unref(file);
    if (result == TrashResult::NoTrash && there.Exists()) NoteRefused(there.device);
    return result;
}

void ForgetTrashlessDisks() {
    const std::lock_guard lock(gRefusedMutex);
    gRefused.clear();
}

bool HasTrash(const QByteArray& path) {
    const GioCalls* gio = Gio();
    if (gio == nullptr) return false;
    const FileStamp there = StampOf(path.constData(), Links::Own);
    if (!there.Exists()) return true;
    if (Refused(there.device)) return false;
    GFile* file = gio->file_new_for_path(path.constData());
    // A link is trashed as itself, so it is the link that is asked about.
    GFileInfo* info = gio->file_query_info(file, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH "," G_FILE_ATTRIBUTE_ACCESS_CAN_DELETE,
                                           G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    bool has = true;
    if (info != nullptr) {
        // GIO says it cannot trash also what it cannot remove; only what it
        // can remove and not trash would go for good.
        has = gio->file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH) != FALSE ||
              gio->file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_DELETE) == FALSE;
        gio->object_unref(info);
    }
    gio->object_unref(file);
    return has;
}

}  // namespace platform
