#pragma once
// Closes file descriptors on threads of its own. The last close of a file that
// a rename replaced frees it, a journal transaction that can wait for another
// program's sync for milliseconds; a batch of rewrites hands those closes here
// so that they overlap with each other and with the next writes.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class BKCloseQueue {
 public:
  // At most maxQueued descriptors wait at once (Close waits for room beyond
  // that, so the process never runs out of them); threads close them.
  explicit BKCloseQueue(size_t maxQueued = 128, int threads = 4);
  ~BKCloseQueue();  // closes what is queued, then ends its threads
  BKCloseQueue(const BKCloseQueue&) = delete;
  BKCloseQueue& operator=(const BKCloseQueue&) = delete;

  // Takes fd over; it is closed soon. A lock held through it should be dropped
  // first, as nobody can tell when the close comes.
  void Close(int fd);
  // Returns once every descriptor handed over so far is closed.
  void Drain();

 private:
  void Main();

  const size_t m_nMaxQueued;
  const int m_nThreads;
  std::mutex m_mutex;
  std::condition_variable m_cvWork, m_cvRoom;
  std::deque<int> m_queue;
  int m_nClosing = 0;  // taken from the queue, not closed yet
  bool m_bStop = false;
  std::vector<std::thread> m_threads;  // started with the first Close
};
