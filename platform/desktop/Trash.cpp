#include "Trash.h"

#include "Gio.h"

namespace platform {

TrashResult MoveToTrash(const std::string& path) {
    const GioCalls* gio = Gio();
    // Without GIO no Trash can be reached: the file goes as on a file system
    // without one, rather than a confirmed Delete doing nothing.
    if (gio == nullptr) return TrashResult::NoTrash;
    GFile* file = gio->file_new_for_path(path.c_str());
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
    return result;
}

}  // namespace platform
