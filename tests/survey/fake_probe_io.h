#pragma once
// A probe's I/O without sockets: answers each request from a script by
// method and URL, records what the probe asked for (requests, prompts,
// pauses) and answers at once, so BKProbeItem runs to its end in one resume.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "survey/probe.h"
#include "survey/survey_options.h"

class BKFakeProbeIo : public BKProbeIo {
 public:
  struct Sent {
    BKProbeMethod m_method;
    std::string m_strUrl;
    std::string m_strUser;  // empty without credentials
    long m_nAuthScheme;
    bool m_bKeepBody;
  };

  explicit BKFakeProbeIo(BKSurveyOptions options = {}) : m_options(std::move(options)) {}
  const BKSurveyOptions& Options() const override { return m_options; }

  // The next answer to a request by method to url; the last one repeats.
  void Answer(BKProbeMethod method, const std::string& url, BKProbeAnswer answer) {
    m_script[{method, url}].push_back(std::move(answer));
  }
  static BKProbeAnswer Status(long status, const std::vector<std::string>& headers = {}) {
    BKProbeAnswer answer;
    answer.m_nStatus = status;
    answer.m_strHeaders = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
    for (const std::string& h : headers) answer.m_strHeaders += h + "\r\n";
    return answer;
  }

  BKProbeResult Probe(const std::string& url, BKProbeKnown known = {}) {
    BKProbeTask task = BKProbeItem(*this, url, std::move(known));
    task.Handle().resume();
    return task.Done() ? task.Result() : BKProbeResult(false, "still waiting");
  }

  std::optional<std::pair<std::string, std::string>> m_given;  // the prompt's answer
  std::vector<Sent> m_vecSent;
  std::vector<std::string> m_vecAsked;  // URLs the prompt showed
  std::vector<long> m_vecDelays;        // ms

 protected:
  bool StartTransfer(BKProbeRequest request, std::coroutine_handle<>) override {
    m_vecSent.push_back({request.m_method, request.m_strUrl,
                         request.m_credentials ? request.m_credentials->User() : "",
                         request.m_nAuthScheme, request.m_bKeepBody});
    auto it = m_script.find({request.m_method, request.m_strUrl});
    if (it == m_script.end()) {
      m_answer = {};
      m_answer.m_rc = CURLE_COULDNT_CONNECT;
      m_answer.m_strError = "not scripted";
    } else {
      m_answer = it->second.front();
      if (it->second.size() > 1) it->second.pop_front();
    }
    return false;
  }
  bool StartPrompt(std::string url, std::coroutine_handle<>) override {
    m_vecAsked.push_back(std::move(url));
    m_credentials.reset();
    if (m_given) m_credentials.emplace(m_given->first, m_given->second);
    return false;
  }
  bool StartDelay(long ms, std::coroutine_handle<>) override {
    m_vecDelays.push_back(ms);
    return false;
  }

 private:
  BKSurveyOptions m_options;
  std::map<std::pair<BKProbeMethod, std::string>, std::deque<BKProbeAnswer>> m_script;
};
