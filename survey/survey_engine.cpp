#include "survey/survey_engine.h"
#include "app/c_handle.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <utility>

#include "store/ascii_case.h"
#include "survey/internet_session.h"
#include "survey/log.h"
#include "survey/probe.h"
#include "survey/progress.h"
#include "survey/survey_options.h"
#include "survey/url_display.h"
#include "survey/url_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window processes its input only inside observer calls.
constexpr auto kWaitingTick = std::chrono::milliseconds(100);
// The worker also wakes for new work (curl_multi_wakeup), so this is a bound only.
constexpr long kLongestPollMs = 1000;

void Wipe(std::string& secret) {
  explicit_bzero(secret.data(), secret.size());
  secret.clear();
}


// The host name of a URL in lower case, as the per-host limit counts it; empty
// when the URL has none.
std::string HostKey(const std::string& url) {
  BKCHandle<CURLU, curl_url_cleanup> u(curl_url());
  char* host = nullptr;
  if (!u ||
      curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
    return "";
  }
  std::string key = host ? host : "";
  curl_free(host);
  std::transform(key.begin(), key.end(), key.begin(), BKLowerAscii);
  return key;
}

// What the worker tells the calling thread, in the order it happened.
struct BKEvent {
  enum class Kind { status, prompt, done, needItems, finished };
  Kind m_kind = Kind::status;
  long m_nItem = BK_SESSION_ITEM;
  unsigned long m_code = 0;  // status
  std::string m_strText;     // status: its data; prompt: the URL to show
  bool m_bProbed = false;    // done
  BKProbeResult m_result;    // done, when probed
};

struct CredentialsAnswer {
  long m_nItem;
  bool m_bGiven;
  std::string m_strUser;
  std::string m_strPassword;
};

}  // namespace

class BKSurveyEngine::Impl {
 public:
  Impl(CBKInternetSession& session, BKProgress& progress, BKLog& log, BKCredentialsPrompt* prompt,
       const BKSurveyOptions& options)
      : m_session(session),
        m_progress(progress),
        m_log(log),
        m_pPrompt(prompt),
        m_options(options),
        m_nLimit(std::max(1, options.m_nConnections)),
        m_nPerHost(std::max(1, options.m_nConnectionsPerHost)),
        m_bLockstep(m_nLimit == 1) {}

  void Run(BKSurveyFeed& feed);

 private:
  class ItemIo;
  struct Pending {
    long m_nIndex;
    BKSurveyItem m_item;
  };
  // Items not started and requests in flight or waiting, per host name.
  struct Host {
    std::deque<Pending> m_pending;
    std::deque<ItemIo*> m_waiting;  // requests for a free place
    int m_nInFlight = 0;
    long m_nReadyKey = -1;  // its entry in m_ready
  };
  // The calling thread's view of an item in progress.
  struct ItemView {
    std::string m_strDisplay;  // the URL as shown
    std::vector<BKLogEntry> m_vecLog;
  };

  // The calling thread.
  void Wake() { curl_multi_wakeup(m_session.Multi()); }
  void AskPrompt(const BKEvent& event);

  // The worker thread.
  void Work();
  void TakeInbox();
  void Enqueue(long index, BKSurveyItem item);
  void Refresh(Host& host);
  bool Stopping() const { return m_bStopping || m_progress.IsCancelled(); }
  void StartItems();
  void StartItem(Pending pending);
  void Resume(ItemIo& io);
  void FinishItem(ItemIo& io);
  bool QueueTransfer(ItemIo& io, const std::string& url);
  bool Send(ItemIo& io);
  void StartWaiting(Host& host);
  void TransferDone(CURL* easy, CURLcode rc);
  void AddTimer(ItemIo& io, long ms);
  void FireTimers();
  long PollTimeout() const;
  void MaybeAskForItems();
  void Post();

  CBKInternetSession& m_session;
  BKProgress& m_progress;
  BKLog& m_log;
  BKCredentialsPrompt* m_pPrompt;
  const BKSurveyOptions m_options;
  const int m_nLimit;
  const int m_nPerHost;
  const bool m_bLockstep;  // one item at a time, from its start to its hand-over

  // Between the threads, under m_mutex.
  std::mutex m_mutex;
  std::condition_variable m_cvOut;
  std::vector<BKEvent> m_vecOut;  // to the calling thread
  std::vector<BKSurveyItem> m_vecInItems;
  bool m_bInReplied = false;  // an answer to needItems came
  bool m_bInEnded = false;
  bool m_bInStop = false;
  std::vector<CredentialsAnswer> m_vecInAnswers;
  long m_nInAcks = 0;

  // The worker's own.
  std::vector<BKEvent> m_vecBatch;  // events not yet posted
  std::unordered_map<std::string, Host> m_hosts;
  Host m_free;                               // items without a host: never wait
  std::set<std::pair<long, Host*>> m_ready;  // hosts that may start their first item
  std::unordered_map<long, std::unique_ptr<ItemIo>> m_items;  // probes running
  std::multimap<Clock::time_point, ItemIo*> m_timers;
  long m_nReceived = 0;  // items received, the next one's index
  long m_nPending = 0;   // items received, not started
  int m_nActive = 0;     // items started, not ended (in lock-step: not handed over)
  bool m_bAsked = false;
  bool m_bInputEnded = false;
  bool m_bStopping = false;
};

class BKSurveyEngine::Impl::ItemIo : public BKProbeIo {
 public:
  ItemIo(Impl& engine, long index, BKTransfer* transfer)
      : m_engine(engine), m_nIndex(index), m_pTransfer(transfer) {}

  BKTransfer* Transfer() override { return m_pTransfer; }
  const BKSurveyOptions& Options() const override { return m_engine.m_options; }

  void SetResult(CURLcode rc) { m_rc = rc; }
  void SetAnswer(bool given) { m_bAnswer = given; }

  Impl& m_engine;
  const long m_nIndex;
  BKTransfer* const m_pTransfer;
  BKProbeTask m_task;
  std::coroutine_handle<> m_hWaiting;  // what to resume next
  std::string m_strUrl;                // of the request in flight or waiting
  std::string* m_pError = nullptr;     // its error text
  Host* m_pHost = nullptr;             // its host
  std::string* m_pUser = nullptr;      // a prompt's answer goes here
  std::string* m_pPassword = nullptr;

 protected:
  bool StartTransfer(const std::string& url, std::string& error,
                     std::coroutine_handle<> h) override {
    m_hWaiting = h;
    m_pError = &error;
    return m_engine.QueueTransfer(*this, url);
  }
  bool StartPrompt(const std::string& url, std::string& user, std::string& password,
                   std::coroutine_handle<> h) override {
    if (!m_engine.m_pPrompt) {
      m_bAnswer = false;
      return false;
    }
    m_hWaiting = h;
    m_pUser = &user;
    m_pPassword = &password;
    BKEvent event;
    event.m_kind = BKEvent::Kind::prompt;
    event.m_nItem = m_nIndex;
    event.m_strText = url;
    m_engine.m_vecBatch.push_back(std::move(event));
    return true;
  }
  bool StartDelay(long ms, std::coroutine_handle<> h) override {
    m_hWaiting = h;
    m_engine.AddTimer(*this, ms);
    return true;
  }
};

// ---- The calling thread ----

void BKSurveyEngine::Impl::Run(BKSurveyFeed& feed) {
  m_session.SetSink([this](long item, unsigned long code, std::string data) {
    BKEvent event;
    event.m_nItem = item;
    event.m_code = code;
    event.m_strText = std::move(data);
    m_vecBatch.push_back(std::move(event));
  });
  std::thread worker(&Impl::Work, this);

  std::unordered_map<long, ItemView> views;
  long nextIndex = 0;
  bool stopped = false;
  bool finished = false;
  Clock::time_point tick = Clock::now() + kWaitingTick;
  std::vector<BKEvent> events;
  while (!finished) {
    events.clear();
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cvOut.wait_until(lock, tick, [this] { return !m_vecOut.empty(); });
      events.swap(m_vecOut);
    }
    for (BKEvent& event : events) {
      switch (event.m_kind) {
        case BKEvent::Kind::status: {
          auto it = views.find(event.m_nItem);
          if (it == views.end()) {
            m_session.ShowStatus(m_progress.m_strStatusPrefix, event.m_code, event.m_strText,
                                 nullptr);
            break;
          }
          m_progress.m_strStatusPrefix = it->second.m_strDisplay;
          m_session.ShowStatus(it->second.m_strDisplay, event.m_code, event.m_strText,
                               &it->second.m_vecLog);
          break;
        }
        case BKEvent::Kind::prompt: AskPrompt(event); break;
        case BKEvent::Kind::done: {
          auto it = views.find(event.m_nItem);
          if (it != views.end()) {
            // The probe's lines together, now that it has ended.
            m_log.WriteLogLines(it->second.m_vecLog);
            views.erase(it);
          }
          const bool goOn =
              feed.ItemDone(event.m_nItem, event.m_bProbed ? &event.m_result : nullptr);
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nInAcks;
            if (!goOn) m_bInStop = true;
          }
          stopped = stopped || !goOn;
          // Only one item after another waits for the hand-over.
          if (m_bLockstep || !goOn) Wake();
          break;
        }
        case BKEvent::Kind::needItems: {
          std::vector<BKSurveyItem> items;
          // After a cancel no further folder is read.
          const bool more = !stopped && !m_progress.IsCancelled() && feed.NextItems(items);
          for (const BKSurveyItem& item : items) {
            if (item.m_bProbe) views[nextIndex].m_strDisplay = BKUrlForDisplay(item.m_strUrl);
            ++nextIndex;
          }
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vecInItems.insert(m_vecInItems.end(), std::make_move_iterator(items.begin()),
                                std::make_move_iterator(items.end()));
            m_bInReplied = true;
            if (!more) m_bInEnded = true;
          }
          Wake();
          break;
        }
        case BKEvent::Kind::finished: finished = true; break;
      }
    }
    if (Clock::now() >= tick) {
      m_progress.NotifyWaiting();
      tick = Clock::now() + kWaitingTick;
    }
  }
  worker.join();
  m_session.SetSink(nullptr);
}

void BKSurveyEngine::Impl::AskPrompt(const BKEvent& event) {
  std::string user, password;
  const bool given = m_pPrompt->AskCredentials(event.m_strText, user, password);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vecInAnswers.push_back({event.m_nItem, given, user, password});
  }
  Wipe(user);
  Wipe(password);
  Wake();
}

// ---- The worker thread ----

void BKSurveyEngine::Impl::Work() {
  for (;;) {
    TakeInbox();
    FireTimers();
    StartItems();
    const bool noMoreItems = Stopping() || (m_bInputEnded && m_nPending == 0);
    if (noMoreItems && m_nActive == 0 && m_items.empty()) break;
    MaybeAskForItems();
    Post();

    curl_multi_poll(m_session.Multi(), nullptr, 0, static_cast<int>(PollTimeout()), nullptr);
    int running = 0;
    curl_multi_perform(m_session.Multi(), &running);
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_session.Multi(), &left)) {
      if (msg->msg == CURLMSG_DONE) ended.emplace_back(msg->easy_handle, msg->data.result);
    }
    for (const auto& [easy, rc] : ended) TransferDone(easy, rc);
  }
  BKEvent finished;
  finished.m_kind = BKEvent::Kind::finished;
  m_vecBatch.push_back(std::move(finished));
  Post();
}

void BKSurveyEngine::Impl::Post() {
  if (m_vecBatch.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_vecOut.empty()) {
      m_vecOut.swap(m_vecBatch);
    } else {
      m_vecOut.insert(m_vecOut.end(), std::make_move_iterator(m_vecBatch.begin()),
                      std::make_move_iterator(m_vecBatch.end()));
    }
  }
  m_vecBatch.clear();
  m_cvOut.notify_one();
}

void BKSurveyEngine::Impl::TakeInbox() {
  std::vector<BKSurveyItem> items;
  std::vector<CredentialsAnswer> answers;
  long acks = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    items.swap(m_vecInItems);
    answers.swap(m_vecInAnswers);
    acks = std::exchange(m_nInAcks, 0);
    if (std::exchange(m_bInReplied, false)) m_bAsked = false;
    m_bInputEnded = m_bInEnded;
    m_bStopping = m_bStopping || m_bInStop;
  }
  for (BKSurveyItem& item : items) Enqueue(m_nReceived++, std::move(item));
  if (m_bLockstep) m_nActive -= static_cast<int>(acks);
  for (CredentialsAnswer& answer : answers) {
    auto it = m_items.find(answer.m_nItem);
    if (it != m_items.end()) {
      ItemIo& io = *it->second;
      *io.m_pUser = answer.m_strUser;
      *io.m_pPassword = answer.m_strPassword;
      io.SetAnswer(answer.m_bGiven);
      Resume(io);
    }
    Wipe(answer.m_strUser);
    Wipe(answer.m_strPassword);
  }
}

void BKSurveyEngine::Impl::Enqueue(long index, BKSurveyItem item) {
  Host* host = &m_free;
  std::string requestUrl;
  if (item.m_bProbe && BKRequestUrl(item.m_strUrl, requestUrl) == BKUrlCheck::http) {
    std::string key = HostKey(requestUrl);
    if (!key.empty()) host = &m_hosts[key];
  }
  host->m_pending.push_back({index, std::move(item)});
  ++m_nPending;
  Refresh(*host);
}

// Keeps m_ready in step with the host: listed, under its first item's index,
// while it may start that item now.
void BKSurveyEngine::Impl::Refresh(Host& host) {
  long want = -1;
  if (!host.m_pending.empty() &&
      (&host == &m_free || (host.m_nInFlight < m_nPerHost && host.m_waiting.empty()))) {
    want = host.m_pending.front().m_nIndex;
  }
  if (want == host.m_nReadyKey) return;
  if (host.m_nReadyKey >= 0) m_ready.erase({host.m_nReadyKey, &host});
  host.m_nReadyKey = want;
  if (want >= 0) m_ready.insert({want, &host});
}

// In list order, skipping items whose host is busy.
void BKSurveyEngine::Impl::StartItems() {
  while (!Stopping() && m_nActive < m_nLimit && !m_ready.empty()) {
    Host& host = *m_ready.begin()->second;
    Pending pending = std::move(host.m_pending.front());
    host.m_pending.pop_front();
    --m_nPending;
    Refresh(host);
    StartItem(std::move(pending));
  }
}

void BKSurveyEngine::Impl::StartItem(Pending pending) {
  ++m_nActive;
  if (!pending.m_item.m_bProbe) {
    BKEvent event;
    event.m_kind = BKEvent::Kind::done;
    event.m_nItem = pending.m_nIndex;
    m_vecBatch.push_back(std::move(event));
    if (!m_bLockstep) --m_nActive;
    return;
  }
  auto io = std::make_unique<ItemIo>(*this, pending.m_nIndex, m_session.Acquire(pending.m_nIndex));
  ItemIo& ref = *io;
  ref.m_task = BKProbeItem(ref, std::move(pending.m_item.m_strUrl));
  ref.m_hWaiting = ref.m_task.Handle();
  m_items.emplace(pending.m_nIndex, std::move(io));
  Resume(ref);
}

// Runs the probe to its next wait; one that has ended is handed over.
void BKSurveyEngine::Impl::Resume(ItemIo& io) {
  std::exchange(io.m_hWaiting, {}).resume();
  if (io.m_task.Done()) FinishItem(io);
}

void BKSurveyEngine::Impl::FinishItem(ItemIo& io) {
  BKEvent event;
  event.m_kind = BKEvent::Kind::done;
  event.m_nItem = io.m_nIndex;
  event.m_bProbed = true;
  event.m_result = io.m_task.Result();
  m_vecBatch.push_back(std::move(event));
  m_session.Release(io.m_pTransfer);
  m_items.erase(io.m_nIndex);  // io is gone
  if (!m_bLockstep) --m_nActive;
}

bool BKSurveyEngine::Impl::QueueTransfer(ItemIo& io, const std::string& url) {
  Host& host = m_hosts[HostKey(url)];
  io.m_strUrl = url;
  io.m_pHost = &host;
  if (host.m_nInFlight < m_nPerHost && host.m_waiting.empty()) return Send(io);
  host.m_waiting.push_back(&io);
  Refresh(host);
  return true;
}

// False when the request could not be started (its result is set).
bool BKSurveyEngine::Impl::Send(ItemIo& io) {
  BKTransfer& transfer = *io.m_pTransfer;
  transfer.Begin();
  CURLcode rc = curl_easy_setopt(transfer.Handle(), CURLOPT_URL, io.m_strUrl.c_str());
  if (rc == CURLE_OK && curl_multi_add_handle(m_session.Multi(), transfer.Handle()) != CURLM_OK) {
    rc = CURLE_FAILED_INIT;
  }
  if (rc != CURLE_OK) {
    io.SetResult(transfer.End(rc, *io.m_pError));
    io.m_pHost = nullptr;
    return false;
  }
  ++io.m_pHost->m_nInFlight;
  Refresh(*io.m_pHost);
  return true;
}

void BKSurveyEngine::Impl::StartWaiting(Host& host) {
  while (host.m_nInFlight < m_nPerHost && !host.m_waiting.empty()) {
    ItemIo* io = host.m_waiting.front();
    host.m_waiting.pop_front();
    if (!Send(*io)) Resume(*io);
  }
  Refresh(host);
}

void BKSurveyEngine::Impl::TransferDone(CURL* easy, CURLcode rc) {
  char* priv = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
  curl_multi_remove_handle(m_session.Multi(), easy);
  auto* transfer = reinterpret_cast<BKTransfer*>(priv);
  auto it = m_items.find(transfer->Item());
  if (it == m_items.end()) return;
  ItemIo& io = *it->second;
  Host& host = *io.m_pHost;
  io.m_pHost = nullptr;
  --host.m_nInFlight;
  io.SetResult(transfer->End(rc, *io.m_pError));
  // Requests that waited for this host go first, then new items may.
  StartWaiting(host);
  Resume(io);
}

void BKSurveyEngine::Impl::AddTimer(ItemIo& io, long ms) {
  m_timers.emplace(Clock::now() + std::chrono::milliseconds(ms), &io);
}

void BKSurveyEngine::Impl::FireTimers() {
  const Clock::time_point now = Clock::now();
  while (!m_timers.empty() && m_timers.begin()->first <= now) {
    ItemIo* io = m_timers.begin()->second;
    m_timers.erase(m_timers.begin());
    Resume(*io);
  }
}

long BKSurveyEngine::Impl::PollTimeout() const {
  if (m_timers.empty()) return kLongestPollMs;
  auto wait =
      std::chrono::duration_cast<std::chrono::milliseconds>(m_timers.begin()->first - Clock::now());
  // Rounded up, so that the timer is due when the poll returns.
  return std::clamp<long>(static_cast<long>(wait.count()) + 1, 0, kLongestPollMs);
}

// The calling thread lists a folder only when the worker runs short of items;
// one item after another, only when the next item is due.
void BKSurveyEngine::Impl::MaybeAskForItems() {
  if (m_bInputEnded || m_bAsked || Stopping()) return;
  const bool idle = m_nActive < m_nLimit && m_ready.empty();
  const bool low = !m_bLockstep && m_nPending < m_nLimit;
  if (!idle && !low) return;
  BKEvent event;
  event.m_kind = BKEvent::Kind::needItems;
  m_vecBatch.push_back(std::move(event));
  m_bAsked = true;
}

BKSurveyEngine::BKSurveyEngine(CBKInternetSession& session, BKProgress& progress, BKLog& log,
                               BKCredentialsPrompt* prompt, const BKSurveyOptions& options)
    : m_pImpl(std::make_unique<Impl>(session, progress, log, prompt, options)) {}

BKSurveyEngine::~BKSurveyEngine() = default;

void BKSurveyEngine::Run(BKSurveyFeed& feed) { m_pImpl->Run(feed); }
