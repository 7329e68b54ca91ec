/*
 * Carries values between the engine's two threads, each side woken in its own way: the dispatcher
 * by a condition variable, the worker by an eventfd it can poll. Events keep their order in one
 * vector until Wait appends them to the caller's. Messages to the worker gather in a single inbox
 * that Take hands over whole, so several calls can reach it as one. Each sender changes the inbox
 * under the lock and calls Wake after releasing it.
 */
#include "survey/survey_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <utility>

BKSurveyMailbox::BKSurveyMailbox() : m_fdWake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

BKSurveyMailbox::~BKSurveyMailbox() {
  if (m_fdWake >= 0) close(m_fdWake);
}

void BKSurveyMailbox::Post(std::vector<BKEngineEvent>& events) {
  if (events.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecEvents.insert(m_vecEvents.end(), std::make_move_iterator(events.begin()),
                       std::make_move_iterator(events.end()));
  }
  events.clear();
  m_cvEvents.notify_one();
}

BKWorkerInbox BKSurveyMailbox::Take() {
  uint64_t count = 0;
  // Emptied before the inbox is read: a message after this wakes the next poll.
  (void)!read(m_fdWake, &count, sizeof count);
  std::lock_guard<std::mutex> lock(m_mutex);
  BKWorkerInbox taken = std::move(m_inbox);
  // A moved-from optional still counts as set, and the numbers and flags keep their values, so
  // without this reset the next Take would start the run again and count its acks twice.
  m_inbox = {};
  // Lasting states stay set for the next look.
  m_inbox.m_bEnded = taken.m_bEnded;
  m_inbox.m_bNoMore = taken.m_bNoMore;
  m_inbox.m_bCancel = taken.m_bCancel;
  m_inbox.m_bClose = taken.m_bClose;
  return taken;
}

void BKSurveyMailbox::Wait(std::vector<BKEngineEvent>& events, Clock::time_point until) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cvEvents.wait_until(lock, until, [this] { return !m_vecEvents.empty(); });
  events.insert(events.end(), std::make_move_iterator(m_vecEvents.begin()),
                std::make_move_iterator(m_vecEvents.end()));
  m_vecEvents.clear();
}

void BKSurveyMailbox::StartRun(const BKSurveyOptions& options) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.m_run = options;
    m_inbox.m_bEnded = m_inbox.m_bNoMore = m_inbox.m_bCancel = false;
  }
  Wake();
}

void BKSurveyMailbox::GiveItems(std::vector<BKSurveyItem> items, bool ended) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.m_vecItems.insert(m_inbox.m_vecItems.end(), std::make_move_iterator(items.begin()),
                              std::make_move_iterator(items.end()));
    m_inbox.m_bReplied = true;
    if (ended) m_inbox.m_bEnded = true;
  }
  Wake();
}

void BKSurveyMailbox::Answer(long item, std::optional<BKCredentials> credentials) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.m_vecAnswers.push_back({item, std::move(credentials)});
  }
  Wake();
}

void BKSurveyMailbox::Ack(bool goOn) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A count, not a flag: three Acks before one Take reach the worker as 3.
    ++m_inbox.m_nAcks;
    if (!goOn) m_inbox.m_bNoMore = true;
  }
  Wake();
}

void BKSurveyMailbox::Cancel() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.m_bCancel = true;
  }
  Wake();
}

void BKSurveyMailbox::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inbox.m_bCancel = true;
    m_inbox.m_bClose = true;
  }
  Wake();
}

void BKSurveyMailbox::Wake() {
  // The eventfd adds these up, and the single read in Take clears the sum.
  const uint64_t one = 1;
  (void)!write(m_fdWake, &one, sizeof one);
}
