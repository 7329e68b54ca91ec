#include "gui/widgets/launch.h"

#include <glib.h>
#include <wx/utils.h>

BKLaunchFn& BKBrowserLauncher() {
  static BKLaunchFn launcher = [](const std::string& url) {
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
  };
  return launcher;
}

BKLaunchFn& BKFileLauncher() {
  // xdg-open gets the path as one argument, byte for byte: no shell, no
  // quoting and no locale conversion can split or damage it. GLib reaps the child.
  static BKLaunchFn launcher = [](const std::string& path) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(path.c_str()), nullptr};
    GError* error = nullptr;
    const GSpawnFlags flags = static_cast<GSpawnFlags>(
        G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    bool bStarted = g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error);
    if (error) g_error_free(error);
    return bStarted;
  };
  return launcher;
}
