/*
 * Makes a uniquely named folder under the system's temporary directory, hands out paths and names
 * inside it, and deletes it with the object. The two free functions work on any path and move
 * whole files in binary mode, so line ends stay as they are.
 */
#pragma once
// A scratch folder for file tests, readable by every user (tests that drop
// root's rights still reach it), removed afterwards; plus whole-file helpers.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

class BKScratchDir {
 public:
  BKScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "veldrin-files-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    // mkdtemp creates the folder with mode 0700, which would shut other users out.
    chmod(tmpl.c_str(), 0755);
    m_strDir = tmpl;
  }
  ~BKScratchDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_strDir, ec);
  }
  BKScratchDir(const BKScratchDir&) = delete;
  BKScratchDir& operator=(const BKScratchDir&) = delete;

  const std::string& Dir() const { return m_strDir; }
  std::string Path(const std::string& name) const { return m_strDir + "/" + name; }

  std::set<std::string> Names(const std::string& sub = "") const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(sub.empty() ? m_strDir : Path(sub)))
      names.insert(e.path().filename().string());
    return names;
  }

 private:
  std::string m_strDir;
};

inline void BKWriteTestFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are written out on
  // return.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string BKReadTestFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
