#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/paths.h"

namespace fs = std::filesystem;

namespace {
void SaveEnv(const char* name, std::string& old, bool& had) {
  const char* v = getenv(name);
  had = v != nullptr;
  if (had) old = v;
}
void RestoreEnv(const char* name, const std::string& old, bool had) {
  if (had) setenv(name, old.c_str(), 1);
  else unsetenv(name);
}
}  // namespace

BKTempHome::BKTempHome() {
  std::string tmpl = (fs::temp_directory_path() / "veldrin-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  m_strDir = made;
  SaveEnv("XDG_CONFIG_HOME", m_strOldConfig, m_bHadConfig);
  SaveEnv("XDG_DATA_HOME", m_strOldData, m_bHadData);
  setenv("XDG_CONFIG_HOME", (m_strDir + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (m_strDir + "/share").c_str(), 1);
  fs::create_directories(m_strDir + "/Data/BookMark");
  g_paths = BKPaths{};
  if (!g_paths.Build(m_strDir)) throw std::runtime_error("BKPaths::Build failed");
}

BKTempHome::~BKTempHome() {
  std::error_code ec;
  // Tests make files read-only; give write access back so that removal works.
  for (auto it = fs::recursive_directory_iterator(m_strDir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_strDir, ec);
  RestoreEnv("XDG_CONFIG_HOME", m_strOldConfig, m_bHadConfig);
  RestoreEnv("XDG_DATA_HOME", m_strOldData, m_bHadData);
  g_paths = BKPaths{};
}

void BKTempHome::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path p = fs::path(m_strDir) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

std::string BKTempHome::ReadFile(const std::string& relative) const {
  std::ifstream in(fs::path(m_strDir) / relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void BKTempHome::MakeDir(const std::string& relative) const {
  fs::create_directories(fs::path(m_strDir) / relative);
}
