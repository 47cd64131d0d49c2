/*
 * Sends a file to the trash through GIO, waiting until that is done, and reports a place that does
 * not support trashing apart from other failures, so a caller can treat the two differently.
 */
#include "Trash.h"

#include <gio/gio.h>

namespace platform {

TrashResult MoveToTrash(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const gboolean trashed = g_file_trash(file, nullptr, &error);
    TrashResult result = TrashResult::Trashed;
    if (!trashed) {
        result = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ? TrashResult::NoTrash
                                                                                                  : TrashResult::Failed;
        g_error_free(error);
    }
    g_object_unref(file);
    return result;
}

}  // namespace platform
