#pragma once
// Records every message box while it lives, in place of the front end's
// handler; questions take their answers from a queue (default: the first
// button). Restores the previous handler on destruction.

#include <deque>
#include <string>
#include <vector>

#include "app/message.h"

class BKMessageRecorder {
 public:
  struct Entry {
    std::string text;
    BKIcon icon;
    BKButtons buttons;
  };
  BKMessageRecorder();
  ~BKMessageRecorder();
  BKMessageRecorder(const BKMessageRecorder&) = delete;
  BKMessageRecorder& operator=(const BKMessageRecorder&) = delete;

  void QueueAnswer(BKAnswer answer) { m_answers.push_back(answer); }
  const std::vector<Entry>& Entries() const { return m_entries; }
  std::vector<std::string> Texts() const;
  void Clear() { m_entries.clear(); }

 private:
  std::vector<Entry> m_entries;
  std::deque<BKAnswer> m_answers;
  BKMessageHandler m_previous;
};
