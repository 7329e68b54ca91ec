// survey --notify: the notification's texts; on a private session bus the
// notification a desktop's notification server receives, from the survey
// itself or from the application's service, which opens the window when the
// notification is clicked; and a survey without any session bus that runs
// exactly as without the option.

#include "cli/survey_notify.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "store/doc.h"
#include "support/http_server.h"
#include "support/no_proxy.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

using Server = BKTestHttpServer;

TEST(SurveyNotifyText, NamesTheCountAndTheFirstTitles) {
  struct Case {
    std::vector<std::string> titles;
    std::string title, body;
  } cases[] = {
      {{"天気予報"}, "1件のページが更新されました", "天気予報"},
      {{"a", "b", "c"}, "3件のページが更新されました", "a\nb\nc"},
      {{"a", "b", "c", "d", "e"}, "5件のページが更新されました", "a\nb\nc\nほか2件"},
  };
  for (const Case& c : cases) {
    BKNotificationText text = BKSurveyNotificationText(c.titles);
    EXPECT_EQ(text.m_strTitle, c.title);
    EXPECT_EQ(text.m_strBody, c.body);
  }
}

// What a desktop's notification server (org.freedesktop.Notifications) was
// asked to show, on a connection of its own to the test's bus.
class BKFakeNotificationServer {
 public:
  struct Notice {
    std::string sender;  // the unique name of the program that sent it
    guint32 id = 0;
    std::string summary, body, desktopEntry;
    std::vector<std::string> actions;
  };

  explicit BKFakeNotificationServer(GMainContext* context) : m_pContext(context) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    m_pBus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!m_pBus) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    // Names that leave the bus: a client that ended (whatever it sent came in
    // ahead of this signal), a service that gave up its name.
    m_nSubscription = g_dbus_connection_signal_subscribe(
        m_pBus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
        "/org/freedesktop/DBus", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnNameOwnerChanged, this,
        nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    static const GDBusInterfaceVTable vtable{OnMethodCall, nullptr, nullptr, {}};
    m_nObject =
        g_dbus_connection_register_object(m_pBus, "/org/freedesktop/Notifications",
                                          node->interfaces[0], &vtable, this, nullptr, &error);
    g_dbus_node_info_unref(node);
    EXPECT_NE(m_nObject, 0u);
    // A call answered after the subscription's match rule was sent: the bus has it.
    GVariant* reply = g_dbus_connection_call_sync(
        m_pBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
      return;
    }
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    EXPECT_EQ(result, 1u);  // the primary owner
  }
  ~BKFakeNotificationServer() {
    if (!m_pBus) return;
    g_dbus_connection_signal_unsubscribe(m_pBus, m_nSubscription);
    if (m_nObject) g_dbus_connection_unregister_object(m_pBus, m_nObject);
    g_dbus_connection_close_sync(m_pBus, nullptr, nullptr);
    g_object_unref(m_pBus);
  }

  // Runs the bus until done() holds; false when the backstop came first.
  bool WaitUntil(const std::function<bool()>& done) {
    bool late = false;
    GSource* backstop = g_timeout_source_new_seconds(60);
    g_source_set_callback(
        backstop,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    g_source_attach(backstop, m_pContext);
    while (!done() && !late) g_main_context_iteration(m_pContext, TRUE);
    g_source_destroy(backstop);
    g_source_unref(backstop);
    return !late;
  }
  const std::vector<Notice>& Notices() const { return m_notices; }
  // A client other than this server left the bus.
  bool ClientGone() const { return m_bClientGone; }
  bool NameReleased(const std::string& name) const { return m_released.count(name) > 0; }

  // The user clicks the notification: the server tells its sender.
  void Click(const Notice& notice) {
    g_dbus_connection_emit_signal(m_pBus, notice.sender.c_str(), "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", notice.id, "default"), nullptr);
  }

 private:
  static constexpr const char* kInterface =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
      "</interface></node>";

  static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                           const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                           gpointer self) {
    const gchar *summary = nullptr, *body = nullptr;
    GVariant *actions = nullptr, *hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", nullptr, nullptr, nullptr, &summary, &body,
                  &actions, &hints, nullptr);
    auto* server = static_cast<BKFakeNotificationServer*>(self);
    Notice notice{sender, static_cast<guint32>(server->m_notices.size() + 1), summary, body, "",
                  {}};
    gsize count = 0;
    const gchar** words = g_variant_get_strv(actions, &count);
    for (gsize i = 0; i < count; ++i) notice.actions.emplace_back(words[i]);
    g_free(words);
    const gchar* entry = nullptr;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) notice.desktopEntry = entry;
    g_variant_unref(actions);
    g_variant_unref(hints);
    server->m_notices.push_back(notice);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notice.id));
  }

  static void OnNameOwnerChanged(GDBusConnection* bus, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer self) {
    const gchar *name = nullptr, *newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, nullptr, &newOwner);
    auto* server = static_cast<BKFakeNotificationServer*>(self);
    if (*newOwner) return;
    if (name[0] != ':')
      server->m_released.insert(name);
    else if (g_strcmp0(name, g_dbus_connection_get_unique_name(bus)))
      server->m_bClientGone = true;
  }

  GMainContext* m_pContext;
  GDBusConnection* m_pBus = nullptr;
  guint m_nSubscription = 0, m_nObject = 0;
  std::vector<Notice> m_notices;
  bool m_bClientGone = false;
  std::set<std::string> m_released;
};

// A session bus of the test's own, with the desktop's notification server on
// it; the application's service is there when its folder is given.
class BKPrivateDesktop {
 public:
  explicit BKPrivateDesktop(const std::string& serviceDir = "") {
    m_pBus = g_test_dbus_new(G_TEST_DBUS_NONE);
    if (!serviceDir.empty()) g_test_dbus_add_service_dir(m_pBus, serviceDir.c_str());
    g_test_dbus_up(m_pBus);
    m_pContext = g_main_context_new();
    g_main_context_push_thread_default(m_pContext);
    m_pServer = std::make_unique<BKFakeNotificationServer>(m_pContext);
  }
  ~BKPrivateDesktop() {
    m_pServer.reset();
    g_main_context_pop_thread_default(m_pContext);
    g_main_context_unref(m_pContext);
    g_test_dbus_down(m_pBus);
    g_object_unref(m_pBus);
  }
  BKFakeNotificationServer& Server() { return *m_pServer; }

 private:
  // No display for a window the service may start, and the address of this bus only.
  BKScopedEnv m_display{"DISPLAY", nullptr}, m_wayland{"WAYLAND_DISPLAY", nullptr};
  BKScopedEnv m_address{"DBUS_SESSION_BUS_ADDRESS", nullptr};
  GTestDBus* m_pBus = nullptr;
  GMainContext* m_pContext = nullptr;
  std::unique_ptr<BKFakeNotificationServer> m_pServer;
};

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

class SurveyNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override { BKClearProxyEnv(); }
  // Started on first use, after a private bus: the bus forks a watcher
  // process, which should not inherit the server's thread.
  Server& Web() {
    if (!m_pServer) {
      m_pServer = std::make_unique<Server>();
      m_pServer->SetHandler([](const Server::Request&) {
        return Server::Reply{
            Server::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"})};
      });
    }
    return *m_pServer;
  }
  // Four bookmarks whose pages all changed since the (never run) last survey.
  void AddChangedItems(const BKTempHome& home) {
    CBKDoc doc(home.DataDir());
    for (const std::string& title : m_titles) {
      BKItem item;
      item.m_strURL = Web().Url("/");
      ASSERT_TRUE(doc.WriteItem("BookMark\\" + title, item));
    }
  }
  BKRunResult Survey(const BKTempHome& home, bool notify) {
    std::vector<std::string> args{"--home", home.Dir(), "survey"};
    if (notify) args.emplace_back("--notify");
    return BKVeldrinProcess(home, args).Wait();
  }

  const std::set<std::string> m_titles{"天気予報", "日記", "技術ニュース", "写真"};
  std::unique_ptr<Server> m_pServer;
};

// A copy that was not installed has no service: the survey sends the notification itself.
TEST_F(SurveyNotifyTest, TheDesktopIsToldWhatChanged) {
  BKPrivateDesktop desktop;
  BKTempHome home;
  AddChangedItems(home);
  BKVeldrinProcess survey(home, {"--home", home.Dir(), "survey", "--notify"});
  ASSERT_TRUE(desktop.Server().WaitUntil(
      [&] { return !desktop.Server().Notices().empty() || desktop.Server().ClientGone(); }));
  BKRunResult run = survey.Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("4 updated"), std::string::npos) << run.out;

  ASSERT_EQ(desktop.Server().Notices().size(), 1u);
  const auto& notice = desktop.Server().Notices().front();
  EXPECT_EQ(notice.summary, "4件のページが更新されました");
  // Three of the titles (in the order their answers came), the fourth counted.
  gchar** lines = g_strsplit(notice.body.c_str(), "\n", -1);
  ASSERT_EQ(g_strv_length(lines), 4u) << notice.body;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(m_titles.count(lines[i])) << lines[i];
  EXPECT_NE(std::string(lines[0]), lines[1]);
  EXPECT_NE(std::string(lines[1]), lines[2]);
  EXPECT_NE(std::string(lines[0]), lines[2]);
  EXPECT_STREQ(lines[3], "ほか1件");
  g_strfreev(lines);
  // Clicking it runs the application's default action, which opens the window.
  EXPECT_EQ(notice.desktopEntry, BK_APP_ID);
  ASSERT_GE(notice.actions.size(), 2u);
  EXPECT_EQ(notice.actions[0], "default");
}

// Installed, the bus starts the application's service, which shows the
// notification and stays for its click after the survey has ended: the click
// runs its open-window action, and with nothing left to answer it goes.
TEST_F(SurveyNotifyTest, TheServiceShowsItAndAnswersTheClick) {
  BKTempHome home;
  home.WriteFile("services/" + std::string(BK_APP_ID) + ".service",
                 "[D-BUS Service]\nName=" + std::string(BK_APP_ID) +
                     "\nExec=" VELDRIN_EXE " --gapplication-service\n");
  BKPrivateDesktop desktop(home.Dir() + "/services");
  AddChangedItems(home);
  BKRunResult run = Survey(home, true);
  EXPECT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(desktop.Server().WaitUntil([&] { return !desktop.Server().Notices().empty(); }));
  const auto notice = desktop.Server().Notices().front();
  EXPECT_EQ(notice.summary, "4件のページが更新されました");
  EXPECT_EQ(notice.desktopEntry, BK_APP_ID);
  EXPECT_FALSE(desktop.Server().NameReleased(BK_APP_ID));

  desktop.Server().Click(notice);
  EXPECT_TRUE(desktop.Server().WaitUntil([&] { return desktop.Server().NameReleased(BK_APP_ID); }));
}

// From cron or over SSH: no notification, no message, the same output and status.
TEST_F(SurveyNotifyTest, WithoutASessionBusTheSurveyIsUnchanged) {
  BKScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  BKScopedEnv display("DISPLAY", nullptr);
  BKTempHome plain, notified;
  BKScopedEnv runtime("XDG_RUNTIME_DIR", notified.Dir());  // holds no bus socket
  AddChangedItems(plain);
  AddChangedItems(notified);
  BKRunResult expected = Survey(plain, false);
  BKRunResult run = Survey(notified, true);
  EXPECT_EQ(run.status, expected.status);
  // The same lines; the updated ones come in the order the answers did.
  EXPECT_EQ(SortedLines(run.out), SortedLines(expected.out));
  EXPECT_NE(run.out.find("4 updated"), std::string::npos) << run.out;
  // Standard error holds the progress lines alone (how many depends on timing).
  for (const std::string& line : SortedLines(run.err))
    EXPECT_NE(line.find(Web().Url("/")), std::string::npos) << line;
}

}  // namespace
