#pragma once
// The temporary file a write puts new content in before it takes the target's
// place. It is locked from before it has a name until it is closed, so the
// stale-temporary sweep can tell a live one (locked) from one a killed run left.

#include <string>

class BKWriteTemp {
 public:
  BKWriteTemp() = default;
  ~BKWriteTemp();  // a temporary that never took its place is removed
  BKWriteTemp(const BKWriteTemp&) = delete;
  BKWriteTemp& operator=(const BKWriteTemp&) = delete;

  // Creates the temporary in dir: unnamed where the file system allows it,
  // else under a fresh temporary name. False with errno set.
  bool Create(const std::string& dir);
  // Gives the content the name path, which must not exist yet (EEXIST).
  bool LinkAs(const std::string& path);
  // Gives the content a temporary name, then renames it over target.
  bool Name();
  bool RenameOver(const std::string& target);

  // Once the content has its final name (or never got one): drops the lock
  // and hands the descriptor over for the caller to close; -1 while it still
  // has a temporary name, which the destructor removes.
  int Release();

  int Fd() const { return m_fd; }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  std::string m_strDir;
  std::string m_strPath;  // its temporary name, empty while unnamed or once in place
  int m_fd = -1;
};
