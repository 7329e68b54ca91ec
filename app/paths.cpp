#include "app/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "app/message.h"
#include "app/settings.h"

namespace {

namespace fs = std::filesystem;

std::string EnvOrEmpty(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

// An installed program's directory takes no data: use the per-user data folder.
std::string UserDataDir() {
  std::string base = EnvOrEmpty("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') base = EnvOrEmpty("HOME") + "/.local/share";
  return base + "/Veldrin/";
}

// Absolute, created when missing (a failure shows up when Data is created).
std::string PrepareDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path path = fs::weakly_canonical(fs::absolute(dir, ec), ec);
  if (ec) path = fs::absolute(dir, ec).lexically_normal();
  std::string text = path.string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace

std::string BKExecutableDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "";
  std::string dir = exe.substr(0, slash + 1);
  // The window program of an installed copy lives in the library folder, not
  // beside veldrin; the copy's pictures and data are found from veldrin's.
  if (exe.compare(slash + 1, std::string::npos, VELDRIN_WINDOW_NAME) == 0 &&
      access((dir + "veldrin").c_str(), F_OK) != 0)
    return fs::path(dir + VELDRIN_BIN_FROM_WINDOW "/").lexically_normal().string();
  return dir;
}

std::string BKFindResourceDir(const std::string& exeDir) {
  return BKIsInstalledCopy(exeDir)
             ? fs::path(exeDir + VELDRIN_RES_FROM_BIN).lexically_normal().string()
             : exeDir + "res";
}

bool BKIsInstalledCopy(const std::string& exeDir) {
  std::error_code ec;
  return !fs::is_directory(exeDir + "res", ec) &&
         fs::is_directory(exeDir + VELDRIN_RES_FROM_BIN, ec);
}

bool BKPaths::Build(const std::string& home) {
  std::string app = home.empty() ? EnvOrEmpty("VELDRIN_HOME") : home;
  const bool given = !app.empty();
  if (!given) {
    app = BKExecutableDir();
    if (app.empty()) return false;
    if (access(app.c_str(), W_OK) != 0 || BKIsInstalledCopy(app)) app = UserDataDir();
  }
  app = PrepareDir(app);

  std::string dataDir = app + "Data";
  std::string logPath = dataDir + "/Log.txt";
  std::string bookMarkDir = dataDir + "/BookMark";
  // Every path must fit the 260-byte limit with room for its terminator.
  for (const std::string* path : {&dataDir, &logPath, &bookMarkDir}) {
    if (BKWindowsPathLength(*path) >= BK_MAX_PATH) {
      BKMessageBox("ﾌﾟﾛｸﾞﾗﾑのﾃﾞｨﾚｸﾄﾘのﾊﾟｽが長すぎます\n" + app);
      return false;
    }
  }
  m_szAppDir = app;
  m_szDataDir = dataDir;
  m_szLogPath = logPath;
  m_szBookMarkDir = bookMarkDir;
  m_bHomeGiven = given;
  // A given program directory holds its own settings: a scratch collection
  // must not move the marks of the user's real one.
  m_szSettingsPath = given ? app + "Veldrin.conf" : BKUserSettingsPath();
  return true;
}

bool BKPaths::CreateDirs() const {
  if (!BKMakeDir(m_szDataDir, true) || !BKMakeDir(m_szBookMarkDir, true)) {
    BKMessageBox("ｱﾌﾟﾘｹｰｼｮﾝを続行できません");
    return false;
  }
  return true;
}

void BKPaths::LoadLastSearch() {
  std::string value;
  m_strLastSearch =
      BKGetProfileString(m_szSettingsPath, BK_SETTINGS_SECTION, BK_LAST_SEARCH_ENTRY, value) ? value
                                                                                             : "";
}

std::optional<BKPaths> BKStartUp(const std::string& home) {
  BKPaths paths;
  if (!paths.Build(home) || !paths.CreateDirs()) return std::nullopt;
  paths.LoadLastSearch();
  return paths;
}

// Counted by code point instead of converting: ASCII and half-width katakana
// (U+FF61–U+FF9F) take one byte, every other character two, which is exact for
// all CP932 holds. A character CP932 cannot hold counts two as well, as a
// double-byte character would.
size_t BKWindowsPathLength(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++n;
    } else if (c >= 0xC0) {  // a lead byte starts a character; continuation bytes add nothing
      bool halfWidth =
          c == 0xEF && i + 2 < text.size() &&
          ((text[i + 1] == '\xBD' && static_cast<unsigned char>(text[i + 2]) >= 0xA1) ||
           (text[i + 1] == '\xBE' && static_cast<unsigned char>(text[i + 2]) <= 0x9F));
      n += halfWidth ? 1 : 2;
    }
  }
  return n;
}

bool BKMakeDir(const std::string& fullPath, bool existOk) {
  if (mkdir(fullPath.c_str(), 0755) == 0) return true;
  if (errno == EEXIST) {
    if (existOk) return true;
    BKMessageBox(fullPath + "\nは既に存在します");
    return false;
  }
  BKMessageBox("ﾊﾟｽ名が無効です");
  return false;
}
