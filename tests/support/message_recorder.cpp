/*
 * Puts a lambda in place as the message handler and keeps the previous one for the destructor to
 * restore. Each box is recorded before its answer is taken, so unanswered questions show up too.
 */
#include "support/message_recorder.h"

#include <utility>

BKMessageRecorder::BKMessageRecorder() {
  m_previous = BKSetMessageHandler([this](const std::string& text, BKIcon icon, BKButtons buttons) {
    m_entries.push_back({text, icon, buttons});
    if (m_answers.empty()) return buttons == BKButtons::yesNo ? BKAnswer::yes : BKAnswer::ok;
    BKAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  });
}

BKMessageRecorder::~BKMessageRecorder() { BKSetMessageHandler(std::move(m_previous)); }

std::vector<std::string> BKMessageRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const Entry& e : m_entries) texts.push_back(e.text);
  return texts;
}
