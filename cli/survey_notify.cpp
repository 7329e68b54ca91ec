#include "cli/survey_notify.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app/paths.h"

const char* const BK_APP_ID = VELDRIN_APP_ID;
const char* const BK_OPEN_WINDOW_ACTION = "open-window";

namespace {

// Titles named in the notification; the rest are counted.
constexpr size_t kTitlesShown = 3;
// How long the service stays after its last request, so that an activation
// that follows an action (some desktops send both) finds it still there.
constexpr guint kServiceLingerMs = 2000;

struct BKGObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <typename T>
using BKGObject = std::unique_ptr<T, BKGObjectUnref>;

// A session bus is there to talk to: its address is given, or the user's bus
// socket exists. Anything else would make GIO try to start a bus of its own.
bool HaveSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st;
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Starts the window program (or brings its running window to the front: a
// second start hands over to the first).
void OpenWindow(const std::string& home) {
  std::string exe = BKExecutableDir() + "veldrin", option = "--home", dir = home;
  std::vector<char*> argv{exe.data()};
  if (!dir.empty()) argv.insert(argv.end(), {option.data(), dir.data()});
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr,
                     &error)) {
    g_printerr("veldrin: the window could not be started: %s\n", error->message);
    g_error_free(error);
  }
}

void OnOpenWindowAction(GSimpleAction*, GVariant* parameter, gpointer app) {
  g_application_hold(G_APPLICATION(app));
  OpenWindow(parameter ? g_variant_get_string(parameter, nullptr) : "");
  g_application_release(G_APPLICATION(app));
}

void OnActivate(GApplication* app, gpointer) {
  g_application_hold(app);
  OpenWindow("");
  g_application_release(app);
}

}  // namespace

BKNotificationText BKSurveyNotificationText(const std::vector<std::string>& titles) {
  BKNotificationText text;
  text.m_strTitle = std::to_string(titles.size()) + "件のページが更新されました";
  for (size_t i = 0; i < titles.size() && i < kTitlesShown; ++i) {
    if (i > 0) text.m_strBody += '\n';
    text.m_strBody += titles[i];
  }
  if (titles.size() > kTitlesShown)
    text.m_strBody += "\nほか" + std::to_string(titles.size() - kTitlesShown) + "件";
  return text;
}

void BKNotifySurveyEnd(const std::vector<std::string>& titles, const std::string& home) {
  if (titles.empty() || !HaveSessionBus()) return;
  GError* error = nullptr;
  BKGObject<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) {
    g_error_free(error);
    return;
  }
  // Non-unique: the survey does not take the application's name on the bus,
  // which belongs to the service that a click starts.
  BKGObject<GApplication> app(g_application_new(BK_APP_ID, G_APPLICATION_NON_UNIQUE));
  if (!g_application_register(app.get(), nullptr, &error) ||
      !g_application_get_dbus_connection(app.get())) {
    g_clear_error(&error);
    return;
  }
  const BKNotificationText text = BKSurveyNotificationText(titles);
  BKGObject<GNotification> notification(g_notification_new(text.m_strTitle.c_str()));
  g_notification_set_body(notification.get(), text.m_strBody.c_str());
  BKGObject<GIcon> icon(g_themed_icon_new(BK_APP_ID));
  g_notification_set_icon(notification.get(), icon.get());
  const std::string action = std::string("app.") + BK_OPEN_WINDOW_ACTION;
  g_notification_set_default_action_and_target_value(notification.get(), action.c_str(),
                                                     g_variant_new_string(home.c_str()));
  g_application_send_notification(app.get(), "survey", notification.get());
  // The notification goes out as an asynchronous call: see it onto the bus
  // before the program ends.
  g_dbus_connection_flush_sync(g_application_get_dbus_connection(app.get()), nullptr, nullptr);
}

int BKRunNotificationService() {
  BKGObject<GApplication> app(g_application_new(BK_APP_ID, G_APPLICATION_IS_SERVICE));
  g_application_set_inactivity_timeout(app.get(), kServiceLingerMs);
  BKGObject<GSimpleAction> open(g_simple_action_new(BK_OPEN_WINDOW_ACTION, G_VARIANT_TYPE_STRING));
  g_signal_connect(open.get(), "activate", G_CALLBACK(OnOpenWindowAction), app.get());
  g_action_map_add_action(G_ACTION_MAP(app.get()), G_ACTION(open.get()));
  g_signal_connect(app.get(), "activate", G_CALLBACK(OnActivate), nullptr);
  return g_application_run(app.get(), 0, nullptr);
}
