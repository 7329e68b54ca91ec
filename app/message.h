#pragma once
// The one way the program shows a message box. The front end installs a
// handler (wx dialog in the GUI, standard error in the terminal, a recorder in
// tests); the core only calls BKMessageBox. Texts are UTF-8 and pass unchanged.

#include <deque>
#include <functional>
#include <string>
#include <vector>

enum class BKIcon { exclamation, stop, question, information };
enum class BKButtons { ok, okCancel, yesNo };
enum class BKAnswer { ok, cancel, yes, no };

using BKMessageHandler = std::function<BKAnswer(const std::string& text, BKIcon, BKButtons)>;

// Shows a message and returns the button chosen. Without a handler the text
// goes to standard error and the answer is the first button (ok / yes).
BKAnswer BKMessageBox(const std::string& text, BKIcon icon = BKIcon::exclamation,
                      BKButtons buttons = BKButtons::ok);

// What BKMessageBox does without a handler; for handlers that pass a message on.
BKAnswer BKPrintMessage(const std::string& text, BKIcon icon, BKButtons buttons);

// Installs a handler; returns the one it replaces.
BKMessageHandler BKSetMessageHandler(BKMessageHandler handler);

// Records every message while it lives; questions take answers from a queue
// (default: the first button). Restores the previous handler on destruction.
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
