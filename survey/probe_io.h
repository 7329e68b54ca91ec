#pragma once
// What one item's probe works with while the survey engine runs many side by
// side: the probe is a coroutine (BKProbeTask) that sets its easy handle's
// options and awaits the engine for each request, for the credentials prompt
// and for a pause. It runs on the engine's worker thread; while it waits,
// the other probes go on.

#include <curl/curl.h>

#include <coroutine>
#include <string>
#include <utility>

#include "survey/validator.h"

class BKTransfer;
struct BKSurveyOptions;

// What a probe found out: the Last-Modified text as sent, or an error text;
// or, for a page without a usable date when ChangeWithoutDate is on, a
// validator to compare (m_bOk with an empty text).
struct BKProbeResult {
  BKProbeResult() = default;
  BKProbeResult(bool ok, std::string text) : m_bOk(ok), m_strText(std::move(text)) {}

  bool m_bOk = false;
  std::string m_strText;
  bool m_bValidator = false;
  BKValidator m_validator;
};

// The coroutine of one probe. It starts suspended; the engine resumes it and,
// after each resume, looks whether it has ended.
class BKProbeTask {
 public:
  struct promise_type {
    BKProbeResult m_result;
    BKProbeTask get_return_object() {
      return BKProbeTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_value(BKProbeResult result) { m_result = std::move(result); }
    void unhandled_exception() noexcept { m_result = {false, "UnKnownError"}; }
  };

  BKProbeTask() = default;
  explicit BKProbeTask(std::coroutine_handle<promise_type> h) : m_h(h) {}
  BKProbeTask(BKProbeTask&& other) noexcept : m_h(std::exchange(other.m_h, {})) {}
  BKProbeTask& operator=(BKProbeTask&& other) noexcept {
    if (this != &other) {
      if (m_h) m_h.destroy();
      m_h = std::exchange(other.m_h, {});
    }
    return *this;
  }
  ~BKProbeTask() {
    if (m_h) m_h.destroy();
  }

  std::coroutine_handle<> Handle() const { return m_h; }
  bool Done() const { return !m_h || m_h.done(); }
  const BKProbeResult& Result() const { return m_h.promise().m_result; }

 private:
  std::coroutine_handle<promise_type> m_h;
};

class BKProbeIo {
 public:
  virtual ~BKProbeIo() = default;

  // The item's easy handle (null when none could be made). Options the probe
  // sets for one request it puts back afterwards: the handle serves the next
  // item too.
  virtual BKTransfer* Transfer() = 0;
  virtual const BKSurveyOptions& Options() const = 0;

  // co_await io.Perform(url, error): one request to url with the handle's
  // options; gives libcurl's result (error holds its text on failure). The
  // request waits, unsent, while its host has as many requests in flight as
  // it may; its time-out starts when it is sent.
  struct PerformAwaiter {
    BKProbeIo& m_io;
    const std::string& m_strUrl;
    std::string& m_strError;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
      return m_io.StartTransfer(m_strUrl, m_strError, h);
    }
    CURLcode await_resume() const noexcept { return m_io.m_rc; }
  };
  PerformAwaiter Perform(const std::string& url, std::string& error) {
    return {*this, url, error};
  }

  // co_await io.AskCredentials(url, user, password): the front end's prompt,
  // one at a time, on the thread that runs the survey; true when credentials
  // were entered. Without a prompt, false at once.
  struct PromptAwaiter {
    BKProbeIo& m_io;
    const std::string& m_strUrl;
    std::string& m_strUser;
    std::string& m_strPassword;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
      return m_io.StartPrompt(m_strUrl, m_strUser, m_strPassword, h);
    }
    bool await_resume() const noexcept { return m_io.m_bAnswer; }
  };
  PromptAwaiter AskCredentials(const std::string& url, std::string& user, std::string& password) {
    return {*this, url, user, password};
  }

  // co_await io.Delay(ms): asks again after ms milliseconds; other probes go
  // on meanwhile. A cancelled survey still waits for it.
  struct DelayAwaiter {
    BKProbeIo& m_io;
    long m_nMs;
    bool await_ready() const noexcept { return m_nMs <= 0; }
    bool await_suspend(std::coroutine_handle<> h) { return m_io.StartDelay(m_nMs, h); }
    void await_resume() const noexcept {}
  };
  DelayAwaiter Delay(long ms) { return {*this, ms}; }

 protected:
  // Each returns false when the answer is there at once (set below) and the
  // probe goes on without waiting; true when h is resumed later.
  virtual bool StartTransfer(const std::string& url, std::string& error,
                             std::coroutine_handle<> h) = 0;
  virtual bool StartPrompt(const std::string& url, std::string& user, std::string& password,
                           std::coroutine_handle<> h) = 0;
  virtual bool StartDelay(long ms, std::coroutine_handle<> h) = 0;

  CURLcode m_rc = CURLE_OK;  // of the last Perform
  bool m_bAnswer = false;    // of the last AskCredentials
};
