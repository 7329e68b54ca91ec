#pragma once
// Where every file of the program lives. Start-up builds the paths once
// (BKStartUp) and each front end hands them to what needs them.

#include <optional>
#include <string>
#include <string_view>

// Longest full path the program accepts, in CP932 bytes as Windows measured
// it (see BKWindowsPathLength), so that a collection that fitted there fits here.
constexpr size_t BK_MAX_PATH = 260;

// Length of a UTF-8 path in CP932 bytes.
size_t BKWindowsPathLength(std::string_view text);

struct BKPaths {
  std::string m_szAppDir;       // program directory, with a trailing '/'
  std::string m_szLogPath;      // m_szAppDir + "Data/Log.txt"
  std::string m_szBookMarkDir;  // m_szAppDir + "Data/BookMark"
  std::string m_szDataDir;      // m_szAppDir + "Data"
  // The program directory was given (--home, VELDRIN_HOME) rather than found.
  bool m_bHomeGiven = false;
  // m_szAppDir + "Veldrin.conf" when the program directory was given, so that
  // it holds everything; else the user's (BKUserSettingsPath).
  std::string m_szSettingsPath;
  std::string m_strLastSearch;  // LastSearch as read at start-up; empty if absent

  // Fills the path fields. APP is `home` when given, else $VELDRIN_HOME,
  // else the executable's directory, or $XDG_DATA_HOME/Veldrin/ when that
  // directory is not writable or the program is an installed copy
  // (BKIsInstalledCopy). False (with a message for an over-long path) when no
  // usable directory results.
  bool Build(const std::string& home = "");
  // Data and Data/BookMark; "ｱﾌﾟﾘｹｰｼｮﾝを続行できません" on failure.
  bool CreateDirs() const;
  void LoadLastSearch();
};

// What both front ends do first: the paths built from home (as Build), Data
// and Data/BookMark created, LastSearch read. Empty, the message shown, when
// the program cannot go on.
std::optional<BKPaths> BKStartUp(const std::string& home);

// The running executable's directory, with a trailing '/'; empty when unknown.
// For the window program of an installed copy (PREFIX/lib/veldrin), veldrin's
// directory (PREFIX/bin/): the one the copy's other paths are found from.
std::string BKExecutableDir();

// The folder of the program's pictures, found from the executable's directory
// exeDir (with its trailing '/'): res/ beside it (the build tree, a portable
// copy), else the data folder of an installed copy at the same place relative
// to it as at install time (PREFIX/bin -> PREFIX/share/veldrin/res). No path
// of the source tree is compiled in, so a copy works wherever it is moved.
// When neither exists, the first, so that a message can name it.
std::string BKFindResourceDir(const std::string& exeDir);

// The executable in exeDir is an installed copy: its pictures are where an
// install puts them, not beside it. Such a copy keeps no data in its own
// directory, which a user's prefix (~/.local/bin) would let it write.
bool BKIsInstalledCopy(const std::string& exeDir);

// Creates one directory. EEXIST counts as success when existOk, else shows
// "<path>\nは既に存在します"; any other failure shows "ﾊﾟｽ名が無効です".
bool BKMakeDir(const std::string& fullPath, bool existOk);
