#pragma once
// What one item's probe works with while the survey engine runs many side by
// side: the probe (BKProbeTask, survey/probe.cpp) says what it wants as
// values and awaits the engine for each request, for the credentials prompt
// and for a pause. It runs on the engine's worker thread; while it waits,
// the other probes go on. How a request goes on the wire (libcurl, the
// handle's options) is the engine's business: a fake of this class answers
// the probe without sockets.
//
// Every awaiter owns its arguments and the answer is handed over as a value
// when the probe resumes, so nothing points into a probe's frame while it
// waits. A cancelled probe never resumes: it is destroyed where it waits.

#include <curl/curl.h>

#include <coroutine>
#include <optional>
#include <string>
#include <utility>

#include "survey/probe_task.h"

struct BKSurveyOptions;

// A user name and password; wiped when they go.
class BKCredentials {
 public:
  BKCredentials() = default;
  BKCredentials(std::string user, std::string password)
      : m_strUser(std::move(user)), m_strPassword(std::move(password)) {}
  BKCredentials(const BKCredentials&) = delete;
  BKCredentials& operator=(const BKCredentials&) = delete;
  BKCredentials(BKCredentials&& other) noexcept { *this = std::move(other); }
  BKCredentials& operator=(BKCredentials&& other) noexcept;
  ~BKCredentials() { Wipe(); }

  const std::string& User() const { return m_strUser; }
  const std::string& Password() const { return m_strPassword; }

 private:
  void Wipe();
  std::string m_strUser;
  std::string m_strPassword;
};

enum class BKProbeMethod {
  head,         // HEAD
  getNoBody,    // GET whose body stays unread; its connection serves no other request
  getIntoHash,  // GET whose body, up to the hash's limit, goes into the body hash
};

struct BKProbeRequest {
  std::string m_strUrl;
  BKProbeMethod m_method = BKProbeMethod::head;
  // For this request only (the resend after a 401), with the server's scheme.
  std::optional<BKCredentials> m_credentials;
  long m_nAuthScheme = CURLAUTH_BASIC;
  // getIntoHash: the body, as far as it is hashed, comes back too (m_strBody).
  bool m_bKeepBody = false;
};

struct BKProbeAnswer {
  enum class Setup {
    ok,
    noHandle,     // no easy handle could be made
    notAccepted,  // the handle refused the request's options
  };
  Setup m_setup = Setup::ok;
  CURLcode m_rc = CURLE_OK;
  std::string m_strError;     // libcurl's text for m_rc when it failed
  long m_nStatus = 0;         // of the last response; 0 when none could be read
  long m_nInformational = 0;  // a 1xx that was the server's last complete answer
  std::string m_strHeaders;   // of the last response, CR LF after each line
  std::string m_strBodyHash;  // getIntoHash: hex digest of the body taken
  bool m_bBodyCut = false;    // getIntoHash: the body went past the limit and was cut
  std::string m_strBody;      // getIntoHash with m_bKeepBody: the body taken
};

class BKProbeIo {
 public:
  virtual ~BKProbeIo() = default;

  virtual const BKSurveyOptions& Options() const = 0;

  // co_await io.Perform(request): one request; the answer, whatever came. The
  // request waits, unsent, while its host has as many requests in flight as
  // it may; its time-out starts when it is sent.
  struct PerformAwaiter {
    BKProbeIo& m_io;
    BKProbeRequest m_request;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
      return m_io.StartTransfer(std::move(m_request), h);
    }
    BKProbeAnswer await_resume() { return std::exchange(m_io.m_answer, {}); }
  };
  PerformAwaiter Perform(BKProbeRequest request) { return {*this, std::move(request)}; }

  // co_await io.AskCredentials(url): the front end's prompt, one at a time,
  // on the thread that runs the survey; the credentials entered, or none.
  // Without a prompt, none at once.
  struct PromptAwaiter {
    BKProbeIo& m_io;
    std::string m_strUrl;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) {
      return m_io.StartPrompt(std::move(m_strUrl), h);
    }
    std::optional<BKCredentials> await_resume() { return std::exchange(m_io.m_credentials, {}); }
  };
  PromptAwaiter AskCredentials(std::string url) { return {*this, std::move(url)}; }

  // co_await io.Delay(ms): goes on after ms milliseconds; other probes go on
  // meanwhile, and a cancel ends the wait at once.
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
  // probe goes on without waiting; true when h is resumed later, after the
  // answer was set.
  virtual bool StartTransfer(BKProbeRequest request, std::coroutine_handle<> h) = 0;
  virtual bool StartPrompt(std::string url, std::coroutine_handle<> h) = 0;
  virtual bool StartDelay(long ms, std::coroutine_handle<> h) = 0;

  BKProbeAnswer m_answer;                      // for the Perform in hand
  std::optional<BKCredentials> m_credentials;  // for the AskCredentials in hand
};
