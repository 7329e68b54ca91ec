#include "store/close_queue.h"

#include <unistd.h>

#include <system_error>

BKCloseQueue::BKCloseQueue(size_t maxQueued, int threads)
    : m_nMaxQueued(maxQueued < 1 ? 1 : maxQueued), m_nThreads(threads < 1 ? 1 : threads) {}

BKCloseQueue::~BKCloseQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_cvWork.notify_all();
  for (std::thread& thread : m_threads) thread.join();
  for (int fd : m_queue) close(fd);  // none when a thread ran; kept for a failed start
}

void BKCloseQueue::Close(int fd) {
  if (fd < 0) return;
  std::unique_lock lock(m_mutex);
  if (m_threads.empty()) {
    try {
      for (int i = 0; i < m_nThreads; ++i) m_threads.emplace_back([this] { Main(); });
    } catch (const std::system_error&) {
      // no thread to be had: a thread that did start does the work, else this one
    }
    if (m_threads.empty()) {
      lock.unlock();
      close(fd);
      return;
    }
  }
  m_cvRoom.wait(lock, [this] { return m_queue.size() < m_nMaxQueued; });
  m_queue.push_back(fd);
  lock.unlock();
  m_cvWork.notify_one();
}

void BKCloseQueue::Drain() {
  std::unique_lock lock(m_mutex);
  m_cvRoom.wait(lock, [this] { return m_queue.empty() && m_nClosing == 0; });
}

void BKCloseQueue::Main() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_cvWork.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
    if (m_queue.empty()) return;  // stopping, nothing left
    const int fd = m_queue.front();
    m_queue.pop_front();
    ++m_nClosing;
    lock.unlock();
    close(fd);
    lock.lock();
    --m_nClosing;
    m_cvRoom.notify_all();
  }
}
