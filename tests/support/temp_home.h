#pragma once
// A temporary program directory for one test: Data/BookMark created, its
// paths built as start-up builds them (the settings file inside it),
// XDG_CONFIG_HOME and XDG_DATA_HOME inside it. Removed afterwards.

#include <memory>
#include <string>

#include "app/paths.h"

class BKScopedEnv;

class BKTempHome {
 public:
  BKTempHome();
  ~BKTempHome();
  BKTempHome(const BKTempHome&) = delete;
  BKTempHome& operator=(const BKTempHome&) = delete;

  const std::string& Dir() const { return m_strDir; }         // program directory, no trailing '/'
  std::string DataDir() const { return m_strDir + "/Data"; }  // what a CBKDoc is made with
  std::string BookMark() const { return m_strDir + "/Data/BookMark"; }
  // The paths a front end given --home Dir() works with (LastSearch not read).
  const BKPaths& Paths() const { return m_paths; }
  const std::string& SettingsFile() const { return m_paths.m_szSettingsPath; }
  // Writes bytes to Dir()/relative (parent folders created).
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;
  // Native full path of a store folder: "BookMark\A" → Dir()/Data/BookMark/A.
  std::string Folder(const std::string& rel) const;
  void MakeFolder(const std::string& rel) const;

 private:
  std::string m_strDir;
  BKPaths m_paths;
  std::unique_ptr<BKScopedEnv> m_pConfigEnv, m_pDataEnv;
};
