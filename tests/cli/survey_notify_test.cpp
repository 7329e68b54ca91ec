// survey --notify: the notification's texts, the notification a desktop's
// notification server receives on a private session bus, and a survey without
// any session bus that runs exactly as without the option.

#include "cli/survey_notify.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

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
    // Every other client leaving: the survey has ended, and whatever it sent
    // before came in ahead of this signal.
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

  // Runs until a notification came or the client left; false on the backstop.
  bool WaitForNoticeOrClientGone() {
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
    while (m_notices.empty() && !m_bClientGone && !late) g_main_context_iteration(m_pContext, TRUE);
    g_source_destroy(backstop);
    g_source_unref(backstop);
    return !late;
  }
  const std::vector<Notice>& Notices() const { return m_notices; }

 private:
  static constexpr const char* kInterface =
      "<node><interface name='org.freedesktop.Notifications'>"
      "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
      "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
      "</interface></node>";

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    const gchar *summary = nullptr, *body = nullptr;
    GVariant *actions = nullptr, *hints = nullptr;
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", nullptr, nullptr, nullptr, &summary, &body,
                  &actions, &hints, nullptr);
    Notice notice{summary, body, "", {}};
    gsize count = 0;
    const gchar** words = g_variant_get_strv(actions, &count);
    for (gsize i = 0; i < count; ++i) notice.actions.emplace_back(words[i]);
    g_free(words);
    const gchar* entry = nullptr;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) notice.desktopEntry = entry;
    g_variant_unref(actions);
    g_variant_unref(hints);
    auto* server = static_cast<BKFakeNotificationServer*>(self);
    server->m_notices.push_back(notice);
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(u)", static_cast<guint32>(server->m_notices.size())));
  }

  static void OnNameOwnerChanged(GDBusConnection* bus, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters, gpointer self) {
    const gchar *name = nullptr, *newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, nullptr, &newOwner);
    if (name[0] == ':' && !*newOwner && g_strcmp0(name, g_dbus_connection_get_unique_name(bus)))
      static_cast<BKFakeNotificationServer*>(self)->m_bClientGone = true;
  }

  GMainContext* m_pContext;
  GDBusConnection* m_pBus = nullptr;
  guint m_nSubscription = 0, m_nObject = 0;
  std::vector<Notice> m_notices;
  bool m_bClientGone = false;
};

class SurveyNotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BKClearProxyEnv();
    m_server.SetHandler([](const Server::Request&) {
      return Server::Reply{
          Server::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"})};
    });
  }
  // Four bookmarks whose pages all changed since the (never run) last survey.
  void AddChangedItems(const BKTempHome& home) {
    CBKDoc doc(home.DataDir());
    for (const std::string& title : m_titles) {
      BKItem item;
      item.m_strURL = m_server.Url("/");
      ASSERT_TRUE(doc.WriteItem("BookMark\\" + title, item));
    }
  }
  BKRunResult Survey(const BKTempHome& home, bool notify) {
    std::vector<std::string> args{"--home", home.Dir(), "survey"};
    if (notify) args.emplace_back("--notify");
    return BKVeldrinProcess(home, args).Wait();
  }

  const std::set<std::string> m_titles{"天気予報", "日記", "技術ニュース", "写真"};
  Server m_server;
};

TEST_F(SurveyNotifyTest, TheDesktopIsToldWhatChanged) {
  BKScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  {
    BKFakeNotificationServer desktop(context);
    BKTempHome home;
    AddChangedItems(home);
    BKVeldrinProcess survey(home, {"--home", home.Dir(), "survey", "--notify"});
    ASSERT_TRUE(desktop.WaitForNoticeOrClientGone());
    BKRunResult run = survey.Wait();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("4 updated"), std::string::npos) << run.out;

    ASSERT_EQ(desktop.Notices().size(), 1u);
    const auto& notice = desktop.Notices().front();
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
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  g_test_dbus_down(bus);
  g_object_unref(bus);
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
  EXPECT_EQ(run.out, expected.out);
  EXPECT_EQ(run.err, expected.err);
  EXPECT_NE(run.out.find("4 updated"), std::string::npos) << run.out;
}

}  // namespace
