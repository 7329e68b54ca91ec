#include "cli/survey_notify.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "app/c_handle.h"
#include "app/paths.h"

const char* const BK_APP_ID = VELDRIN_APP_ID;
const char* const BK_OPEN_WINDOW_ACTION = "open-window";

namespace {

// Titles named in the notification; the rest are counted.
constexpr size_t kTitlesShown = 3;
// The service's action that shows a survey's notification: (title, body, home).
constexpr const char* kShowAction = "show-survey-notification";
// How long the service stays after its last request, so that an activation
// that follows an action (some desktops send both) finds it still there.
constexpr guint kServiceLingerMs = 2000;
// The longest the service waits for a click on a notification that only it
// can answer; a notification nobody acted on lets it go then.
constexpr guint kClickWaitSeconds = 3600;
// The survey's wait for the service to take the notification over.
constexpr int kHandOverTimeoutMs = 10000;

template <typename T>
using GObjectPtr = BKCHandle<T, g_object_unref>;

// The application's object path on the bus, as GApplication makes it from the id.
std::string ObjectPath() {
  std::string path = std::string("/") + BK_APP_ID;
  for (char& c : path) c = c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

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

void Send(GApplication* app, const BKNotificationText& text, const std::string& home) {
  GObjectPtr<GNotification> notification(g_notification_new(text.m_strTitle.c_str()));
  g_notification_set_body(notification.get(), text.m_strBody.c_str());
  GObjectPtr<GIcon> icon(g_themed_icon_new(BK_APP_ID));
  g_notification_set_icon(notification.get(), icon.get());
  const std::string action = std::string("app.") + BK_OPEN_WINDOW_ACTION;
  g_notification_set_default_action_and_target_value(notification.get(), action.c_str(),
                                                     g_variant_new_string(home.c_str()));
  g_application_send_notification(app, "survey", notification.get());
}

// The application's service shows the notification and stays to answer its
// click. False when there is no such service on the bus (not installed).
bool HandOver(GDBusConnection* bus, const BKNotificationText& text, const std::string& home) {
  GVariantBuilder parameter;
  g_variant_builder_init(&parameter, G_VARIANT_TYPE("av"));
  g_variant_builder_add(
      &parameter, "v",
      g_variant_new("(sss)", text.m_strTitle.c_str(), text.m_strBody.c_str(), home.c_str()));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, BK_APP_ID, ObjectPath().c_str(), "org.freedesktop.Application", "ActivateAction",
      g_variant_new("(sava{sv})", kShowAction, &parameter, nullptr), nullptr,
      G_DBUS_CALL_FLAGS_NONE, kHandOverTimeoutMs, nullptr, &error);
  if (!reply) {
    g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return true;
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

// The service while a notification waits for its click. A desktop that has
// the notification call the application by its name (GNOME's shell, the
// portal) starts the service again for the click; a plain notification server
// tells only the program that sent it, so the service stays until the click,
// until the notification is closed, or at most kClickWaitSeconds.
class NotificationService {
 public:
  NotificationService() : m_pApp(g_application_new(BK_APP_ID, G_APPLICATION_IS_SERVICE)) {
    g_application_set_inactivity_timeout(m_pApp.get(), kServiceLingerMs);
    AddAction(BK_OPEN_WINDOW_ACTION, G_VARIANT_TYPE_STRING, G_CALLBACK(OnOpenWindow));
    AddAction(kShowAction, G_VARIANT_TYPE("(sss)"), G_CALLBACK(OnShow));
    g_signal_connect(m_pApp.get(), "activate", G_CALLBACK(OnActivate), this);
  }
  ~NotificationService() { StopWaiting(); }

  int Run() { return g_application_run(m_pApp.get(), 0, nullptr); }

 private:
  void AddAction(const char* name, const GVariantType* type, GCallback callback) {
    GObjectPtr<GSimpleAction> action(g_simple_action_new(name, type));
    g_signal_connect(action.get(), "activate", callback, this);
    g_action_map_add_action(G_ACTION_MAP(m_pApp.get()), G_ACTION(action.get()));
  }

  static void OnOpenWindow(GSimpleAction*, GVariant* parameter, gpointer self) {
    OpenWindow(g_variant_get_string(parameter, nullptr));
    static_cast<NotificationService*>(self)->StopWaiting();
  }

  static void OnActivate(GApplication*, gpointer) { OpenWindow(""); }

  static void OnShow(GSimpleAction*, GVariant* parameter, gpointer self) {
    auto* service = static_cast<NotificationService*>(self);
    const gchar *title = nullptr, *body = nullptr, *home = nullptr;
    g_variant_get(parameter, "(&s&s&s)", &title, &body, &home);
    Send(service->m_pApp.get(), {title, body}, home);
    if (!service->DesktopCallsBack()) service->WaitForClick();
  }

  GDBusConnection* Bus() const { return g_application_get_dbus_connection(m_pApp.get()); }

  // GNOME's shell takes notifications by application (org.gtk.Notifications)
  // and calls the application for the click.
  bool DesktopCallsBack() const {
    GVariant* reply = g_dbus_connection_call_sync(
        Bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.gtk.Notifications"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
      g_variant_get(reply, "(b)", &owned);
      g_variant_unref(reply);
    }
    return owned;
  }

  void WaitForClick() {
    if (m_bWaiting) return;
    m_bWaiting = true;
    g_application_hold(m_pApp.get());
    // The click itself arrives as the open-window action (GIO turns the
    // server's ActionInvoked into it); a closed notification gets no click.
    m_nClosed = g_dbus_connection_signal_subscribe(
        Bus(), "org.freedesktop.Notifications", "org.freedesktop.Notifications",
        "NotificationClosed", "/org/freedesktop/Notifications", nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer self) { static_cast<NotificationService*>(self)->StopWaiting(); },
        this, nullptr);
    m_nBackstop = g_timeout_add_seconds(
        kClickWaitSeconds,
        [](gpointer self) -> gboolean {
          auto* service = static_cast<NotificationService*>(self);
          service->m_nBackstop = 0;
          service->StopWaiting();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  void StopWaiting() {
    if (!m_bWaiting) return;
    m_bWaiting = false;
    if (m_nClosed) g_dbus_connection_signal_unsubscribe(Bus(), m_nClosed);
    if (m_nBackstop) g_source_remove(m_nBackstop);
    m_nClosed = m_nBackstop = 0;
    g_application_release(m_pApp.get());
  }

  GObjectPtr<GApplication> m_pApp;
  bool m_bWaiting = false;
  guint m_nClosed = 0, m_nBackstop = 0;
};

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
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!bus) {
    g_error_free(error);
    return;
  }
  const BKNotificationText text = BKSurveyNotificationText(titles);
  if (HandOver(bus.get(), text, home)) return;
  // No service (a copy that was not installed): the survey shows the
  // notification itself, which a click can open only while the desktop can
  // start the application by its name.
  // Non-unique: the survey does not take the application's name on the bus.
  GObjectPtr<GApplication> app(g_application_new(BK_APP_ID, G_APPLICATION_NON_UNIQUE));
  if (!g_application_register(app.get(), nullptr, &error) ||
      !g_application_get_dbus_connection(app.get())) {
    g_clear_error(&error);
    return;
  }
  Send(app.get(), text, home);
  // The notification goes out as an asynchronous call: see it onto the bus
  // before the program ends.
  g_dbus_connection_flush_sync(g_application_get_dbus_connection(app.get()), nullptr, nullptr);
}

int BKRunNotificationService() {
  NotificationService service;
  return service.Run();
}
