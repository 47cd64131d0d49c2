#include "DesktopEditor.h"

#include <cstring>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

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

bool IsEditor(GAppInfo* app, const std::string& ownId) {
    if (app == nullptr || !G_IS_DESKTOP_APP_INFO(app)) return false;
    const char* id = g_app_info_get_id(app);
    if (id != nullptr && ownId == id) return false;
    const char* categories = g_desktop_app_info_get_categories(G_DESKTOP_APP_INFO(app));
    if (InCategory(categories, "Viewer")) return false;
    return InCategory(categories, "RasterGraphics") || InCategory(categories, "2DGraphics");
}

// The chosen editor with a reference of its own, or nullptr.
GAppInfo* FindEditor(const std::string& ownId) {
    if (GAppInfo* preferred = g_app_info_get_default_for_type(kBitmapType, FALSE)) {
        if (IsEditor(preferred, ownId)) return preferred;
        g_object_unref(preferred);
    }
    GAppInfo* chosen = nullptr;
    GList* recommended = g_app_info_get_recommended_for_type(kBitmapType);
    for (GList* l = recommended; l != nullptr && chosen == nullptr; l = l->next) {
        auto* app = static_cast<GAppInfo*>(l->data);
        if (IsEditor(app, ownId)) chosen = G_APP_INFO(g_object_ref(app));
    }
    g_list_free_full(recommended, g_object_unref);
    return chosen;
}

void EnterFolder(gpointer folder) {
    // Runs in the child between fork and exec, where chdir is safe. A folder
    // that is gone leaves the editor in ours, which still opens the picture
    // by its absolute path.
    if (::chdir(static_cast<const char*>(folder)) != 0) return;
}

}  // namespace

std::string ChooseBitmapEditor(const std::string& ownId) {
    GAppInfo* editor = FindEditor(ownId);
    if (editor == nullptr) return {};
    const char* id = g_app_info_get_id(editor);
    std::string result = id ? id : "";
    g_object_unref(editor);
    return result;
}

bool LaunchBitmapEditor(const std::string& path, const std::string& folder, const std::string& ownId) {
    GAppInfo* editor = FindEditor(ownId);
    if (editor == nullptr) return false;
    // A GFile made from the path's bytes keeps them exactly, whatever the
    // locale: GIO turns it back into the same path for %f.
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    GList uris{uri, nullptr, nullptr};
    GError* error = nullptr;
    std::string where = folder;
    const gboolean started = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(editor), &uris, nullptr, G_SPAWN_SEARCH_PATH, EnterFolder, where.data(), nullptr,
        nullptr, &error);
    if (error != nullptr) g_error_free(error);
    g_free(uri);
    g_object_unref(file);
    g_object_unref(editor);
    return started;
}

}  // namespace platform
