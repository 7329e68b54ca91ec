#pragma once
// The pages of the last survey's record that the user has not opened yet:
// what "更新されたページ" lists, and, before a survey of this run, which
// items carry the updated picture in their folders. The record is read and
// its items checked against the collection on a thread of its own, so that a
// large record never holds up the window; its opened marks are written there
// too, in the order they were asked for, before any later read.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gui/views/record_pages_cache.h"
#include "store/updated_items.h"

class wxEvtHandler;

struct BKRecordPages {
  // The unopened items that still stand for their bookmark, in the record's order.
  std::vector<BKUpdatedItem> m_vecItems;
};

// Reads the record at recordPath and keeps its unopened items whose file is
// still in its folder with the recorded URL. Shows nothing (it runs off the
// window's thread): a missing, damaged or unreadable record gives no pages,
// an unreadable item is left out. Gives up early, with what it has, on stop.
// cache: what the reader's earlier reads found (files unchanged since are not
// read again).
BKRecordPages BKReadRecordPages(const std::string& dataDir, const std::string& recordPath,
                                BKRecordPagesCache& cache, const std::stop_token& stop = {});

// The unopened items of the record as last read, by folder and title.
class BKUnopenedPages {
 public:
  void Assign(const BKRecordPages& pages);
  // The item, listed in folder, is one of them (the same URL as recorded).
  bool Contains(const std::string& folder, const BKItem& item) const;
  // Takes it out; false when it was not in.
  bool Remove(const std::string& folder, const BKItem& item);

 private:
  static std::string Key(const std::string& folder, const std::string& title) {
    return folder + '\\' + title;
  }
  std::unordered_map<std::string, std::string> m_urls;  // key -> URL as recorded
};

// The record's reader and marker on a worker thread. Results come back on
// the window's thread through the handler's queue; only the newest read is
// delivered.
class CUpdatedPagesLoader {
 public:
  using Delivered = std::function<void(BKRecordPages&&)>;

  // window: whose queue results go through (it owns the loader, so no result
  // outlives it); deliver runs on the window's thread.
  CUpdatedPagesLoader(wxEvtHandler& window, std::string dataDir, std::string recordPath,
                      Delivered deliver);
  // Marks asked for are still written; a read in flight is abandoned.
  ~CUpdatedPagesLoader();
  CUpdatedPagesLoader(const CUpdatedPagesLoader&) = delete;
  CUpdatedPagesLoader& operator=(const CUpdatedPagesLoader&) = delete;

  // Reads the record again; an earlier read not yet delivered is dropped.
  void Load();
  // Notes in the record that the item was opened (before any later read).
  void MarkOpened(const std::string& folder, const std::string& title);
  // A read asked for has not been delivered yet.
  bool Loading() const { return m_nDelivered != m_nAsked; }

 private:
  struct Mark {
    std::string m_strFolder, m_strTitle;
  };
  void Run(std::stop_token stop);

  wxEvtHandler& m_window;
  const std::string m_strDataDir;
  const std::string m_strRecordPath;
  Delivered m_deliver;
  // The window's thread only.
  unsigned m_nAsked = 0;
  unsigned m_nDelivered = 0;
  // Shared with the worker, under the mutex.
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  unsigned m_nWanted = 0;  // the newest read asked for
  std::vector<Mark> m_vecMarks;
  BKRecordPagesCache m_cache;  // the worker's only
  std::jthread m_thread;       // last: starts after everything it reads, joined first
};
