/*
 * Loads the GIO library at run time and hands out a table of its functions. The first call of
 * Gio() opens the source set by then and looks each function up by name. The outcome, a table or
 * null, is kept under a mutex for later calls. Setting another source drops that outcome, so the
 * next call opens afresh.
 */
#include "Gio.h"

#include <dlfcn.h>
#include <mutex>
#include <utility>

#include "Trash.h"

namespace platform {
namespace {

// Call is deduced from the table's field, so dlsym's untyped address gets the signature GIO's
// header declares.
template <typename Call>
bool Resolve(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

const GioCalls* Open(const GioSource& source) {
    void* library = ::dlopen(source.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    GioCalls calls{};
    const bool all = Resolve(library, "g_object_ref", calls.object_ref) &&
                     Resolve(library, "g_object_unref", calls.object_unref) &&
                     Resolve(library, "g_type_check_instance_is_a", calls.type_check_instance_is_a) &&
                     Resolve(library, "g_desktop_app_info_get_type", calls.desktop_app_info_get_type) &&
                     Resolve(library, "g_desktop_app_info_get_categories", calls.desktop_app_info_get_categories) &&
                     Resolve(library, "g_desktop_app_info_launch_uris_as_manager",
                             calls.desktop_app_info_launch_uris_as_manager) &&
                     Resolve(library, "g_app_info_get_id", calls.app_info_get_id) &&
                     Resolve(library, "g_app_info_get_default_for_type", calls.app_info_get_default_for_type) &&
                     Resolve(library, "g_app_info_get_recommended_for_type", calls.app_info_get_recommended_for_type) &&
                     Resolve(library, "g_app_info_launch_default_for_uri", calls.app_info_launch_default_for_uri) &&
                     Resolve(library, "g_file_new_for_path", calls.file_new_for_path) &&
                     Resolve(library, "g_file_get_uri", calls.file_get_uri) &&
                     Resolve(library, "g_file_trash", calls.file_trash) &&
                     Resolve(library, "g_file_query_info", calls.file_query_info) &&
                     Resolve(library, "g_file_info_get_attribute_boolean", calls.file_info_get_attribute_boolean) &&
                     Resolve(library, "g_io_error_quark", calls.io_error_quark);
    // The first name not found ends the chain, and the partly filled table is dropped: callers
    // test the table's pointer, not its fields.
    if (!all) {
        ::dlclose(library);
        return nullptr;
    }
    // After the lookups, which would otherwise overwrite it with GIO's own.
    if (source.trash != nullptr) calls.file_trash = source.trash;
    static GioCalls opened;  // the library stays open for the rest of the run
    // There is one table for all openings, so a pointer handed out earlier shows the new calls
    // once another source has opened.
    opened = calls;
    return &opened;
}

std::mutex gMutex;
GioSource gSource;
bool gOpened = false;
const GioCalls* gCalls = nullptr;

}  // namespace

const GioCalls* Gio() {
    std::lock_guard lock(gMutex);
    if (!gOpened) {
        gCalls = Open(gSource);
        // Set after a failure too: a library that did not open is not searched for again on each
        // call.
        gOpened = true;
    }
    return gCalls;
}

GioSource SetGioSource(GioSource source) {
    std::lock_guard lock(gMutex);
    gOpened = false;
    // This takes the Trash's mutex while gMutex is held. Trash.cpp never calls Gio() with its own
    // mutex held, so the two cannot deadlock.
    ForgetTrashlessDisks();
    return std::exchange(gSource, std::move(source));
}

}  // namespace platform
