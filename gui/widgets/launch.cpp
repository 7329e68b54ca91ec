#include "gui/widgets/launch.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include "app/message.h"

namespace {

// An opener that started: what to report should it end without success.
struct Opening {
  std::string m_strUrl;
  int m_nStderr;
};

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

// What the opener wrote to its error output. The browser it started may hold
// the pipe open: read what is there, never wait for more.
std::string ReadWaiting(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string text;
  char buffer[1024];
  for (ssize_t n; text.size() < 4096 && (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  return Trimmed(text);
}

void OnOpenerEnded(GPid pid, gint status, gpointer data) {
  auto* opening = static_cast<Opening*>(data);
  std::string reason = ReadWaiting(opening->m_nStderr);
  close(opening->m_nStderr);
  g_spawn_close_pid(pid);
  GError* error = nullptr;
  if (!g_spawn_check_wait_status(status, &error)) {
    if (reason.empty()) reason = error->message;
    g_error_free(error);
    BKShowOpenUrlFailure(opening->m_strUrl, reason);
  }
  delete opening;
}

// Starts the opener on `url`, its result watched from the main loop; the URL
// is one argument, byte for byte (no shell).
bool StartOpener(const std::string& url, std::string& reason) {
  const std::string& opener = BKUrlOpener();
  gchar* argv[] = {const_cast<gchar*>(opener.c_str()), const_cast<gchar*>(url.c_str()), nullptr};
  const GSpawnFlags flags = static_cast<GSpawnFlags>(
      G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
  GPid pid = 0;
  int errFd = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid, nullptr,
                                nullptr, &errFd, &error)) {
    reason = error ? error->message : opener;
    if (error) g_error_free(error);
    return false;
  }
  g_child_watch_add(pid, OnOpenerEnded, new Opening{url, errFd});
  return true;
}

}  // namespace

std::string& BKUrlOpener() {
  static std::string opener = "xdg-open";
  return opener;
}

BKLaunchFn& BKBrowserLauncher() {
  static BKLaunchFn launcher = StartOpener;
  return launcher;
}

void BKOpenUrl(const std::string& url) {
  std::string reason;
  if (!BKBrowserLauncher()(url, reason)) BKShowOpenUrlFailure(url, reason);
}

void BKShowOpenUrlFailure(const std::string& url, const std::string& reason) {
  const bool mail = url.rfind("mailto:", 0) == 0;
  BKMessageBox(std::string(mail ? "ﾒｰﾙｿﾌﾄ" : "ﾌﾞﾗｳｻﾞ") + "で次の URL を開けませんでした。\n\n" +
                   url + "\n\n理由: " + (reason.empty() ? "不明" : reason) +
                   "\n\n(Ctrl+C でこのﾒｯｾｰｼﾞをｺﾋﾟｰできます)",
               BKIcon::exclamation);
}

BKLaunchFn& BKFileLauncher() {
  // xdg-open gets the path as one argument, byte for byte: no shell, no
  // quoting and no locale conversion can split or damage it. GLib reaps the child.
  static BKLaunchFn launcher = [](const std::string& path, std::string& reason) {
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(path.c_str()), nullptr};
    GError* error = nullptr;
    const GSpawnFlags flags = static_cast<GSpawnFlags>(
        G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    bool bStarted = g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error);
    if (error) {
      reason = error->message;
      g_error_free(error);
    }
    return bStarted;
  };
  return launcher;
}
