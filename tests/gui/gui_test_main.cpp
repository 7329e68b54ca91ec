// Test driver for the window tests: one wx application for the whole run, any
// assertion, toolkit critical or unexpected modal dialog fails the test, and an
// alarm stops a test that hangs instead of blocking CI.

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/uilocale.h>

#include "gui/gui_test_support.h"

namespace {

class BKTestModalHook : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    if (BKGuiTest::ModalHandler()) return BKGuiTest::ModalHandler()(dialog);
    ADD_FAILURE() << "unexpected modal dialog: " << dialog->GetTitle().utf8_string();
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
  ADD_FAILURE() << "wx assertion at " << file.utf8_string() << ":" << line << " in "
                << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

// A critical from the toolkit is a layout or use fault of ours even when
// nothing visible breaks.
void OnToolkitCritical(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer) {
  ADD_FAILURE() << (domain ? domain : "") << "-CRITICAL: " << (message ? message : "");
}

}  // namespace

std::function<int(wxDialog*)>& BKGuiTest::ModalHandler() {
  static std::function<int(wxDialog*)> handler;
  return handler;
}

void BKGuiTest::Pump() {
  for (int i = 0; i < 5; ++i) {
    wxYield();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
  }
}

bool BKGuiTest::RunUntil(const std::function<bool()>& done) {
  if (done()) return true;
  struct Wait {
    wxGUIEventLoop loop;
    bool expired = false;
  } wait;
  auto check = [&wait, &done](wxIdleEvent& event) {
    event.Skip();
    if (done()) wait.loop.ScheduleExit();
  };
  wxTheApp->Bind(wxEVT_IDLE, check);
  const guint timer = g_timeout_add(
      60000,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Wait*>(data);
        w->expired = true;
        w->loop.ScheduleExit();
        return G_SOURCE_REMOVE;
      },
      &wait);
  wait.loop.Run();
  if (!wait.expired) g_source_remove(timer);
  wxTheApp->Unbind(wxEVT_IDLE, check);
  return done();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (const char* domain : {"Gtk", "Gdk", "GLib", "GLib-GObject", "GLib-GIO"})
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL),
                      OnToolkitCritical, nullptr);
  wxApp::SetInstance(new wxApp);
  wxInitializer init(argc, argv);
  if (!init.IsOk()) {
    fprintf(stderr, "cannot initialise wxWidgets (no display?)\n");
    return 1;
  }
  wxUILocale::UseDefault();
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxSetAssertHandler(OnAssert);
  BKTestModalHook hook;
  hook.Register();
  alarm(600);  // backstop: a hanging window test ends the run instead of blocking it
  return RUN_ALL_TESTS();
}
