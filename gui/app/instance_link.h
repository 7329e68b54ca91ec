#pragma once
// How a second start finds the running window: the first instance listens on a
// Unix-domain socket in the runtime directory while its main window exists; a
// second start connects, asks it to come to the front, and ends.

#include <functional>
#include <string>

class BKInstanceLink {
 public:
  BKInstanceLink() = default;
  ~BKInstanceLink() { Close(); }
  BKInstanceLink(const BKInstanceLink&) = delete;
  BKInstanceLink& operator=(const BKInstanceLink&) = delete;

  // $XDG_RUNTIME_DIR, else /tmp: where the lock file and the socket live.
  static std::string RuntimeDir();
  // Per-user name of the lock and the socket.
  static std::string InstanceName();
  static std::string SocketPath();

  // Starts listening (the caller holds the instance lock, so a socket file
  // left behind by a crashed run is stale and replaced). onRaise runs on the
  // GUI thread for every request. False when the socket cannot be made.
  bool Listen(std::function<void()> onRaise);
  // Stops listening and removes the socket file.
  void Close();

  // Second start: asks the running instance to raise its window. False when
  // nobody listens (its window is gone, or not yet shown).
  static bool AskToRaise();

 private:
  static int OnIncoming(int fd, unsigned condition, void* self);

  int m_fd = -1;
  unsigned m_nSource = 0;
  std::string m_strPath;
  std::function<void()> m_onRaise;
};
