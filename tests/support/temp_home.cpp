/*
 * Builds a throwaway program directory, points the XDG variables into it and then builds the paths
 * from it. The file helpers take names relative to that directory, whereas Folder and MakeFolder
 * take store names below Data.
 */
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scoped_env.h"

namespace fs = std::filesystem;

BKTempHome::BKTempHome() {
  std::string tmpl = (fs::temp_directory_path() / "veldrin-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  if (!made) throw std::runtime_error("mkdtemp failed");
  m_strDir = made;
  // Both variables change before Build runs, so that anything it takes from them lies inside the
  // temporary directory.
  m_pConfigEnv = std::make_unique<BKScopedEnv>("XDG_CONFIG_HOME", m_strDir + "/config");
  m_pDataEnv = std::make_unique<BKScopedEnv>("XDG_DATA_HOME", m_strDir + "/share");
  fs::create_directories(m_strDir + "/Data/BookMark");
  if (!m_paths.Build(m_strDir)) throw std::runtime_error("BKPaths::Build failed");
}

// The members are destroyed after this body, so the old environment comes back once the directory
// has been dealt with.
BKTempHome::~BKTempHome() {
  std::error_code ec;
  // Tests make files read-only; give write access back so that removal works.
  for (auto it = fs::recursive_directory_iterator(m_strDir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(m_strDir, ec);
}

void BKTempHome::WriteFile(const std::string& relative, const std::string& bytes) const {
  // An absolute argument would replace m_strDir in this join, so callers must pass a relative one.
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

std::string BKTempHome::Folder(const std::string& rel) const {
  std::string native = rel;
  // Every backslash counts as a separator, so a folder name cannot contain one.
  std::replace(native.begin(), native.end(), '\\', '/');
  return m_strDir + "/Data/" + native;
}

void BKTempHome::MakeFolder(const std::string& rel) const { fs::create_directories(Folder(rel)); }
