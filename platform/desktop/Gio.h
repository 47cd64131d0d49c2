#pragma once
// GIO, opened the first time a command needs it: linked in, its libraries
// and their own start-up would cost every start of the program a few
// milliseconds, for Edit, Delete and a folder opened alone. GLib itself comes with the toolkit.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <string>

namespace platform {

struct GioCalls {
    decltype(&g_object_ref) object_ref;
    decltype(&g_object_unref) object_unref;
    decltype(&g_type_check_instance_is_a) type_check_instance_is_a;
    decltype(&g_desktop_app_info_get_type) desktop_app_info_get_type;
    decltype(&g_desktop_app_info_get_categories) desktop_app_info_get_categories;
    decltype(&g_desktop_app_info_launch_uris_as_manager) desktop_app_info_launch_uris_as_manager;
    decltype(&g_app_info_get_id) app_info_get_id;
    decltype(&g_app_info_get_default_for_type) app_info_get_default_for_type;
    decltype(&g_app_info_get_recommended_for_type) app_info_get_recommended_for_type;
    decltype(&g_app_info_launch_default_for_uri) app_info_launch_default_for_uri;
    decltype(&g_file_new_for_path) file_new_for_path;
    decltype(&g_file_get_uri) file_get_uri;
    decltype(&g_file_trash) file_trash;
    decltype(&g_file_query_info) file_query_info;
    decltype(&g_file_info_get_attribute_boolean) file_info_get_attribute_boolean;
    decltype(&g_io_error_quark) io_error_quark;

    // Whether app is a desktop entry's application (what G_IS_DESKTOP_APP_INFO asks).
    bool IsDesktopApp(gpointer app) const {
        return app != nullptr &&
               type_check_instance_is_a(static_cast<GTypeInstance*>(app), desktop_app_info_get_type()) != FALSE;
    }
};

// Null when the library or one of its calls cannot be had.
const GioCalls* Gio();

// For tests: what Gio() opens from its next call on. A library that cannot be
// loaded, or one without GIO's calls, stands for a system without GIO; trash,
// when set, answers in place of GIO's own.
struct GioSource {
    std::string library = "libgio-2.0.so.0";
    decltype(&g_file_trash) trash = nullptr;
};
// Returns the source before.
GioSource SetGioSource(GioSource source);

}  // namespace platform
