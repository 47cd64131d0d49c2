#include "DesktopEditor.h"

#include <cstring>
#include <unistd.h>

#include "Gio.h"

namespace platform {
namespace {

constexpr char kBitmapType[] = "image/bmp";

bool InCategory(const char* categories, const char* wanted) {
    if (categories == nullptr) return false;
    const std::size_t n = std::strlen(wanted);
    for (const char* p = categories; *p != '\0';) {
        const char* end = std::strchr(p, ';');
        const std::size_t len = end ? std::size_t(end - p) : std::strlen(p);
        if (len == n && std::strncmp(p, wanted, n) == 0) return true;
        if (end == nullptr) break;
        p = end + 1;
    }
    return false;
}

bool IsEditor(const GioCalls& gio, GAppInfo* app, const std::string& ownId) {
    if (!gio.IsDesktopApp(app)) return false;
    const char* id = gio.app_info_get_id(app);
    if (id != nullptr && ownId == id) return false;
    const char* categories = gio.desktop_app_info_get_categories(reinterpret_cast<GDesktopAppInfo*>(app));
    if (InCategory(categories, "Viewer")) return false;
    return InCategory(categories, "RasterGraphics") || InCategory(categories, "2DGraphics");
}

// The chosen editor with a reference of its own, or nullptr.
GAppInfo* FindEditor(const GioCalls& gio, const std::string& ownId) {
    if (GAppInfo* preferred = gio.app_info_get_default_for_type(kBitmapType, FALSE)) {
        if (IsEditor(gio, preferred, ownId)) return preferred;
        gio.object_unref(preferred);
    }
    GAppInfo* chosen = nullptr;
    GList* recommended = gio.app_info_get_recommended_for_type(kBitmapType);
    for (GList* l = recommended; l != nullptr && chosen == nullptr; l = l->next) {
        auto* app = static_cast<GAppInfo*>(l->data);
        if (IsEditor(gio, app, ownId)) chosen = static_cast<GAppInfo*>(gio.object_ref(app));
    }
    g_list_free_full(recommended, gio.object_unref);
    return chosen;
}

void EnterFolder(gpointer folder) {
    // Runs in the child between fork and exec, where chdir is safe. A folder
    // that is gone leaves the editor in ours, which still opens the picture
    // by its absolute path.
    if (::chdir(static_cast<const char*>(folder)) != 0) return;
}

}  // namespace

bool LaunchBitmapEditor(const std::string& path, const std::string& folder, const std::string& ownId) {
    const GioCalls* gio = Gio();
    if (gio == nullptr) return false;
    GAppInfo* editor = FindEditor(*gio, ownId);
    if (editor == nullptr) return false;
    // A GFile made from the path's bytes keeps them exactly, whatever the
    // locale: GIO turns it back into the same path for %f.
    GFile* file = gio->file_new_for_path(path.c_str());
    gchar* uri = gio->file_get_uri(file);
    GList uris{uri, nullptr, nullptr};
    GError* error = nullptr;
    std::string where = folder;
    const gboolean started = gio->desktop_app_info_launch_uris_as_manager(
        reinterpret_cast<GDesktopAppInfo*>(editor), &uris, nullptr, G_SPAWN_SEARCH_PATH, EnterFolder, where.data(),
        nullptr, nullptr, &error);
    if (error != nullptr) g_error_free(error);
    g_free(uri);
    gio->object_unref(file);
    gio->object_unref(editor);
    return started;
}

}  // namespace platform
