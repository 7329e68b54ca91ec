#pragma once
// Where a survey run stands: position, counts, the item's URL, one status line
// and a cancel flag. The run and the probe only set and read this model; the
// front ends watch it (the progress dialog in the window, a progress line on
// the terminal, a recorder in tests) and own whatever they show.
//
// Threads: the survey's network work runs on a thread of its own, but every
// change of this model and every observer call happens on the thread that
// called BKRunSurvey (the window's dialogs are not thread-safe); that thread
// is the only one that writes the counts, the prefix and the status line.
// Only the cancel flag may be set from anywhere.

#include <atomic>
#include <string>
#include <vector>

class BKProgress;

class BKProgressObserver {
 public:
  virtual ~BKProgressObserver() = default;
  // After every SetProgress, also an unchanged one: the counts and the prefix
  // set before it are read here. The dialog processes its input in this call,
  // which is where a cancel arrives while the run blocks the thread.
  virtual void OnProgressChanged(const BKProgress& progress) = 0;
  // After every SetStatusLine.
  virtual void OnStatusLineChanged(const BKProgress& progress) = 0;
  // At least every 100 ms while the run waits for servers and nothing else
  // changes, for a front end that processes its input only inside these calls.
  virtual void OnWaiting(const BKProgress& /*progress*/) {}
};

class BKProgress {
 public:
  BKProgress() = default;
  BKProgress(const BKProgress&) = delete;
  BKProgress& operator=(const BKProgress&) = delete;

  // An observer stays registered until removed; the model outlives it.
  void AddObserver(BKProgressObserver& observer);
  void RemoveObserver(BKProgressObserver& observer);

  // Moves the position (0–100 in a run; kept as given, each front end maps it
  // to its bar) and notifies; returns the previous position.
  int SetProgress(int nPos);
  int GetProgress() const { return m_nPos; }
  // A notification: "prefix\ntext" as the session builds it.
  void SetStatusLine(const std::string& text);
  const std::string& GetStatusLine() const { return m_strStatusLine; }
  // Tells the observers that the run is waiting (OnWaiting).
  void NotifyWaiting();

  // Set by a front end (a button, a stop signal), never cleared; the run looks
  // at least every 100 ms and ends at once, dropping the items in flight.
  // Lock-free, so a signal handler or another thread may set it.
  void Cancel() { m_bCancel.store(true); }
  bool IsCancelled() const { return m_bCancel.load(); }

  // The URL of the item whose notification or end came last; set by the run.
  std::string m_strStatusPrefix;
  // The URL of the probed item that ended last (probes run side by side),
  // and how many probed items have ended.
  std::string m_strLastDone;
  int m_nSurveyed = 0;
  // Items handled so far and items in the whole tree; set by the run before
  // each SetProgress, for front ends that show counts (the terminal).
  int m_nDone = 0;
  int m_nTotal = 0;

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);

  std::vector<BKProgressObserver*> m_vecObservers;
  int m_nPos = 0;
  std::string m_strStatusLine;
  std::atomic<bool> m_bCancel{false};
};

// Percentage text of a bar position: (pos-lower)*100/(upper-lower), taken
// modulo 100 unless exactly 100, followed by "%".
std::string BKProgressPercentText(int nPos, int nLower = 0, int nUpper = 100);
