#include "survey/survey_worker.h"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/c_handle.h"
#include "store/ascii_case.h"
#include "survey/curl_request.h"
#include "survey/internet_session.h"
#include "survey/probe.h"
#include "survey/survey_mailbox.h"
#include "survey/survey_options.h"
#include "survey/url_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// The mailbox wakes the poll for new work, so this is a bound only.
constexpr long kLongestPollMs = 1000;
// After a cancel the items in flight may still end this long: a server that
// answers at once has its item finished and written, as before, while a slow
// server or a Retry-After pause no longer holds the stop (it ends within 1 s).
constexpr auto kCancelGrace = std::chrono::milliseconds(500);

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

// The stop signals go to the thread that runs the survey, whose prompt they
// interrupt; this thread only ever learns of a stop through the mailbox.
void BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

class Worker {
 public:
  Worker(BKSurveyMailbox& mailbox, bool hasPrompt) : m_mailbox(mailbox), m_bHasPrompt(hasPrompt) {}
  void Main();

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
  // What lives for one run only.
  struct Run {
    explicit Run(const BKSurveyOptions& options)
        : m_options(options),
          m_nLimit(std::max(1, options.m_nConnections)),
          m_nPerHost(std::max(1, options.m_nConnectionsPerHost)),
          m_bLockstep(m_nLimit == 1) {}
    const BKSurveyOptions m_options;
    const int m_nLimit;
    const int m_nPerHost;
    const bool m_bLockstep;  // one item at a time, from its start to its hand-over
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
    bool m_bStopping = false;  // start no new item
    bool m_bCancelled = false;
    // A cancel came: the items in flight may still end (and be written) until
    // then; what is still waiting at that moment is dropped.
    std::optional<Clock::time_point> m_cancelBy;
  };

  BKWorkerInbox WaitForWork();
  void RunOne(BKWorkerInbox inbox);
  void Apply(BKWorkerInbox inbox);
  void CancelAll();
  void Enqueue(long index, BKSurveyItem item);
  void Refresh(Host& host);
  bool Stopping() const { return m_pRun->m_bStopping || m_pRun->m_bCancelled; }
  void StartItems();
  void StartItem(Pending pending);
  void Resume(ItemIo& io);
  void FinishItem(ItemIo& io);
  bool QueueTransfer(ItemIo& io);
  bool Send(ItemIo& io);
  void StartWaiting(Host& host);
  void TransferDone(CURL* easy, CURLcode rc);
  void AddTimer(ItemIo& io, long ms);
  void FireTimers();
  long PollTimeout() const;
  void MaybeAskForItems();
  void Push(BKEngineEvent event) { m_vecBatch.push_back(std::move(event)); }
  void Post() { m_mailbox.Post(m_vecBatch); }

  BKSurveyMailbox& m_mailbox;
  const bool m_bHasPrompt;
  CBKInternetSession* m_pSession = nullptr;  // while open
  std::unique_ptr<Run> m_pRun;               // while a run goes on
  std::vector<BKEngineEvent> m_vecBatch;     // events not yet posted
};

class Worker::ItemIo : public BKProbeIo {
 public:
  ItemIo(Worker& worker, long index, BKTransfer* transfer)
      : m_worker(worker), m_nIndex(index), m_pTransfer(transfer) {}

  const BKSurveyOptions& Options() const override { return m_worker.m_pRun->m_options; }
  void SetAnswer(BKProbeAnswer answer) { m_answer = std::move(answer); }
  void SetCredentials(std::optional<BKCredentials> given) { m_credentials = std::move(given); }

  Worker& m_worker;
  const long m_nIndex;
  BKTransfer* const m_pTransfer;
  BKProbeTask m_task;
  std::coroutine_handle<> m_hWaiting;      // what to resume next
  bool m_bPrompting = false;               // waits for the prompt's answer
  BKProbeRequest m_request;                // waiting for its host
  std::unique_ptr<BKCurlRequest> m_pSent;  // in flight
  Host* m_pHost = nullptr;                 // of the request in flight or waiting

 protected:
  bool StartTransfer(BKProbeRequest request, std::coroutine_handle<> h) override {
    if (!m_pTransfer) {
      m_answer = {};
      m_answer.m_setup = BKProbeAnswer::Setup::noHandle;
      return false;
    }
    m_hWaiting = h;
    m_request = std::move(request);
    return m_worker.QueueTransfer(*this);
  }
  bool StartPrompt(std::string url, std::coroutine_handle<> h) override {
    if (!m_worker.m_bHasPrompt) {
      m_credentials.reset();
      return false;
    }
    m_hWaiting = h;
    m_bPrompting = true;
    BKEngineEvent event;
    event.m_kind = BKEngineEvent::Kind::prompt;
    event.m_nItem = m_nIndex;
    event.m_strText = std::move(url);
    m_worker.Push(std::move(event));
    return true;
  }
  bool StartDelay(long ms, std::coroutine_handle<> h) override {
    m_hWaiting = h;
    m_worker.AddTimer(*this, ms);
    return true;
  }
};

void Worker::Main() {
  BlockStopSignals();
  {
    CBKInternetSession session([this](long item, unsigned long code, std::string data) {
      BKEngineEvent event;
      event.m_nItem = item;
      event.m_code = code;
      event.m_strText = std::move(data);
      Push(std::move(event));
    });
    const bool open = session.Open();
    BKEngineEvent opened;
    opened.m_kind = BKEngineEvent::Kind::opened;
    opened.m_bOk = open;
    Push(std::move(opened));
    Post();
    if (open) {
      m_pSession = &session;
      for (BKWorkerInbox inbox = WaitForWork(); !inbox.m_bClose; inbox = WaitForWork()) {
        RunOne(std::move(inbox));
      }
      m_pSession = nullptr;
    }
  }  // kept connections close here: their notifications, then the session's last
  BKEngineEvent closed;
  closed.m_kind = BKEngineEvent::Kind::closed;
  Push(std::move(closed));
  Post();
}

// Between runs: sleeps until a run or the close comes.
BKWorkerInbox Worker::WaitForWork() {
  for (;;) {
    BKWorkerInbox inbox = m_mailbox.Take();
    if (inbox.m_bClose || inbox.m_run) return inbox;
    pollfd wake{m_mailbox.WakeFd(), POLLIN, 0};
    poll(&wake, 1, -1);
  }
}

void Worker::RunOne(BKWorkerInbox inbox) {
  m_pRun = std::make_unique<Run>(*inbox.m_run);
  Apply(std::move(inbox));
  CURLM* multi = m_pSession->Multi();
  for (;;) {
    if (m_pRun->m_cancelBy && Clock::now() >= *m_pRun->m_cancelBy) m_pRun->m_bCancelled = true;
    if (m_pRun->m_bCancelled) break;
    FireTimers();
    StartItems();
    const bool noMoreItems = Stopping() || (m_pRun->m_bInputEnded && m_pRun->m_nPending == 0);
    if (noMoreItems && m_pRun->m_nActive == 0 && m_pRun->m_items.empty()) break;
    MaybeAskForItems();
    Post();

    curl_waitfd wake{m_mailbox.WakeFd(), CURL_WAIT_POLLIN, 0};
    curl_multi_poll(multi, &wake, 1, static_cast<int>(PollTimeout()), nullptr);
    int running = 0;
    curl_multi_perform(multi, &running);
    std::vector<std::pair<CURL*, CURLcode>> ended;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) ended.emplace_back(msg->easy_handle, msg->data.result);
    }
    for (const auto& [easy, rc] : ended) TransferDone(easy, rc);
    Apply(m_mailbox.Take());
  }
  BKEngineEvent ended;
  ended.m_kind = BKEngineEvent::Kind::runEnded;
  ended.m_bOk = !m_pRun->m_bCancelled;
  CancelAll();
  m_pRun.reset();
  Push(std::move(ended));
  Post();
}

void Worker::Apply(BKWorkerInbox inbox) {
  Run& run = *m_pRun;
  if (inbox.m_bClose) {
    run.m_bCancelled = true;
    return;  // nothing of the rest matters now
  }
  if (inbox.m_bCancel && !run.m_cancelBy) {
    run.m_cancelBy = Clock::now() + kCancelGrace;
    run.m_bStopping = true;
  }
  for (BKSurveyItem& item : inbox.m_vecItems) Enqueue(run.m_nReceived++, std::move(item));
  if (inbox.m_bReplied) run.m_bAsked = false;
  run.m_bInputEnded = inbox.m_bEnded;
  run.m_bStopping = run.m_bStopping || inbox.m_bNoMore;
  if (run.m_bLockstep) run.m_nActive -= static_cast<int>(inbox.m_nAcks);
  for (BKWorkerInbox::Answer& answer : inbox.m_vecAnswers) {
    auto it = run.m_items.find(answer.m_nItem);
    if (it == run.m_items.end() || !it->second->m_bPrompting) continue;
    // After a cancel the answer is no: the item waits to be dropped, never
    // written as a refused password.
    if (run.m_cancelBy) continue;
    ItemIo& io = *it->second;
    io.m_bPrompting = false;
    io.SetCredentials(std::move(answer.m_credentials));
    Resume(io);
  }
}

// Items in flight end as cancelled: their transfers are taken off the multi
// handle and their probes destroyed where they wait. No done event: only
// what ended is handed over.
void Worker::CancelAll() {
  Run& run = *m_pRun;
  for (auto& [index, io] : run.m_items) {
    if (io->m_pSent) {
      curl_multi_remove_handle(m_pSession->Multi(), io->m_pTransfer->Handle());
      std::string ignored;
      io->m_pTransfer->End(CURLE_ABORTED_BY_CALLBACK, ignored);
      io->m_pSent.reset();
    }
    io->m_task = BKProbeTask();
    m_pSession->Release(io->m_pTransfer);
  }
  run.m_timers.clear();
  run.m_ready.clear();
  run.m_items.clear();
}

void Worker::Enqueue(long index, BKSurveyItem item) {
  Run& run = *m_pRun;
  Host* host = &run.m_free;
  std::string requestUrl;
  if (item.m_bProbe && BKRequestUrl(item.m_strUrl, requestUrl) == BKUrlCheck::http) {
    std::string key = HostKey(requestUrl);
    if (!key.empty()) host = &run.m_hosts[key];
  }
  host->m_pending.push_back({index, std::move(item)});
  ++run.m_nPending;
  Refresh(*host);
}

// Keeps m_ready in step with the host: listed, under its first item's index,
// while it may start that item now.
void Worker::Refresh(Host& host) {
  Run& run = *m_pRun;
  long want = -1;
  if (!host.m_pending.empty() &&
      (&host == &run.m_free || (host.m_nInFlight < run.m_nPerHost && host.m_waiting.empty()))) {
    want = host.m_pending.front().m_nIndex;
  }
  if (want == host.m_nReadyKey) return;
  if (host.m_nReadyKey >= 0) run.m_ready.erase({host.m_nReadyKey, &host});
  host.m_nReadyKey = want;
  if (want >= 0) run.m_ready.insert({want, &host});
}

// In list order, skipping items whose host is busy.
void Worker::StartItems() {
  Run& run = *m_pRun;
  while (!Stopping() && run.m_nActive < run.m_nLimit && !run.m_ready.empty()) {
    Host& host = *run.m_ready.begin()->second;
    Pending pending = std::move(host.m_pending.front());
    host.m_pending.pop_front();
    --run.m_nPending;
    Refresh(host);
    StartItem(std::move(pending));
  }
}

void Worker::StartItem(Pending pending) {
  Run& run = *m_pRun;
  ++run.m_nActive;
  if (!pending.m_item.m_bProbe) {
    BKEngineEvent event;
    event.m_kind = BKEngineEvent::Kind::done;
    event.m_nItem = pending.m_nIndex;
    Push(std::move(event));
    if (!run.m_bLockstep) --run.m_nActive;
    return;
  }
  auto io =
      std::make_unique<ItemIo>(*this, pending.m_nIndex, m_pSession->Acquire(pending.m_nIndex));
  ItemIo& ref = *io;
  ref.m_task =
      BKProbeItem(ref, std::move(pending.m_item.m_strUrl), std::move(pending.m_item.m_known));
  ref.m_hWaiting = ref.m_task.Handle();
  run.m_items.emplace(pending.m_nIndex, std::move(io));
  Resume(ref);
}

// Runs the probe to its next wait; one that has ended is handed over.
void Worker::Resume(ItemIo& io) {
  std::exchange(io.m_hWaiting, {}).resume();
  if (io.m_task.Done()) FinishItem(io);
}

void Worker::FinishItem(ItemIo& io) {
  Run& run = *m_pRun;
  BKEngineEvent event;
  event.m_kind = BKEngineEvent::Kind::done;
  event.m_nItem = io.m_nIndex;
  event.m_bProbed = true;
  event.m_result = io.m_task.Result();
  Push(std::move(event));
  m_pSession->Release(io.m_pTransfer);
  run.m_items.erase(io.m_nIndex);  // io is gone
  if (!run.m_bLockstep) --run.m_nActive;
}

bool Worker::QueueTransfer(ItemIo& io) {
  Run& run = *m_pRun;
  Host& host = run.m_hosts[HostKey(io.m_request.m_strUrl)];
  io.m_pHost = &host;
  if (host.m_nInFlight < run.m_nPerHost && host.m_waiting.empty()) return Send(io);
  host.m_waiting.push_back(&io);
  Refresh(host);
  return true;
}

// False when the request could not be started (its answer is set).
bool Worker::Send(ItemIo& io) {
  BKTransfer& transfer = *io.m_pTransfer;
  const BKProbeRequest request = std::exchange(io.m_request, {});
  auto sent = std::make_unique<BKCurlRequest>(transfer, request, m_pRun->m_options);
  if (!sent->Accepted()) {
    BKProbeAnswer answer;
    answer.m_setup = BKProbeAnswer::Setup::notAccepted;
    io.SetAnswer(std::move(answer));
    io.m_pHost = nullptr;
    return false;
  }
  transfer.Begin();
  CURLcode rc = curl_easy_setopt(transfer.Handle(), CURLOPT_URL, request.m_strUrl.c_str());
  if (rc == CURLE_OK && curl_multi_add_handle(m_pSession->Multi(), transfer.Handle()) != CURLM_OK) {
    rc = CURLE_FAILED_INIT;
  }
  if (rc != CURLE_OK) {
    std::string error;
    rc = transfer.End(rc, error);
    io.SetAnswer(sent->Answer(rc, std::move(error)));
    io.m_pHost = nullptr;
    return false;
  }
  io.m_pSent = std::move(sent);
  ++io.m_pHost->m_nInFlight;
  Refresh(*io.m_pHost);
  return true;
}

void Worker::StartWaiting(Host& host) {
  while (host.m_nInFlight < m_pRun->m_nPerHost && !host.m_waiting.empty()) {
    ItemIo* io = host.m_waiting.front();
    host.m_waiting.pop_front();
    if (!Send(*io)) Resume(*io);
  }
  Refresh(host);
}

void Worker::TransferDone(CURL* easy, CURLcode rc) {
  char* priv = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
  curl_multi_remove_handle(m_pSession->Multi(), easy);
  auto* transfer = reinterpret_cast<BKTransfer*>(priv);
  auto it = m_pRun->m_items.find(transfer->Item());
  if (it == m_pRun->m_items.end()) return;
  ItemIo& io = *it->second;
  Host& host = *io.m_pHost;
  io.m_pHost = nullptr;
  --host.m_nInFlight;
  std::string error;
  const CURLcode ended = transfer->End(rc, error);
  io.SetAnswer(io.m_pSent->Answer(ended, std::move(error)));
  io.m_pSent.reset();  // the handle's options back as they were
  // Requests that waited for this host go first, then new items may.
  StartWaiting(host);
  Resume(io);
}

void Worker::AddTimer(ItemIo& io, long ms) {
  m_pRun->m_timers.emplace(Clock::now() + std::chrono::milliseconds(ms), &io);
}

void Worker::FireTimers() {
  auto& timers = m_pRun->m_timers;
  const Clock::time_point now = Clock::now();
  while (!timers.empty() && timers.begin()->first <= now) {
    ItemIo* io = timers.begin()->second;
    timers.erase(timers.begin());
    Resume(*io);
  }
}

long Worker::PollTimeout() const {
  const auto& timers = m_pRun->m_timers;
  const std::optional<Clock::time_point>& cancelBy = m_pRun->m_cancelBy;
  if (timers.empty() && !cancelBy) return kLongestPollMs;
  Clock::time_point due = timers.empty() ? *cancelBy : timers.begin()->first;
  if (cancelBy) due = std::min(due, *cancelBy);
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
  // Rounded up, so that the timer is due when the poll returns.
  return std::clamp<long>(static_cast<long>(wait.count()) + 1, 0, kLongestPollMs);
}

// The dispatcher lists a folder only when the worker runs short of items;
// one item after another, only when the next item is due.
void Worker::MaybeAskForItems() {
  Run& run = *m_pRun;
  if (run.m_bInputEnded || run.m_bAsked || Stopping()) return;
  const bool idle = run.m_nActive < run.m_nLimit && run.m_ready.empty();
  const bool low = !run.m_bLockstep && run.m_nPending < run.m_nLimit;
  if (!idle && !low) return;
  BKEngineEvent event;
  event.m_kind = BKEngineEvent::Kind::needItems;
  Push(std::move(event));
  run.m_bAsked = true;
}

}  // namespace

void BKRunSurveyWorker(std::stop_token stop, BKSurveyMailbox& mailbox, bool hasPrompt) {
  // The owner's destructor asks for a stop (after an exception, say): the
  // run ends as if cancelled and the session closes.
  std::stop_callback onStop(stop, [&mailbox] { mailbox.Close(); });
  Worker(mailbox, hasPrompt).Main();
}
