// One survey of 200 target items against a keep-alive server on 127.0.0.1.
// The counter "connections" is the number of connections the server accepted
// per survey: 1 when the session's handle keeps reusing its connection.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "store/doc.h"
#include "survey/log.h"
#include "survey/progress.h"
#include "survey/survey_run.h"
#include "support/http_server.h"
#include "support/temp_home.h"

namespace {

constexpr int kItems = 200;

void BM_Survey(benchmark::State& state) {
  for (const char* name : {"http_proxy", "all_proxy", "ALL_PROXY"}) unsetenv(name);
  BKTempHome home;
  BKTestHttpServer server;
  server.SetHandler([](const BKTestHttpServer::Request&) {
    return BKTestHttpServer::Reply{
        BKTestHttpServer::Response("200 OK", {"Last-Modified: Wed, 15 Nov 1995 06:25:24 GMT"})};
  });
  CBKDoc doc(home.DataDir());
  home.MakeFolder("BookMark\\Survey");
  for (int i = 0; i < kItems; ++i) {
    BKItem item;
    item.m_strURL = server.Url("/page" + std::to_string(i) + ".html");
    doc.WriteItem("BookMark\\Survey\\item" + std::to_string(i), item);
  }
  const std::vector<std::string> folders{"BookMark\\Survey"};
  BKProgress progress;  // watched by nobody: the run alone is measured
  BKLog log;
  const BKSurveyContext context = BKMakeSurveyContext(log, home.Paths());
  const int before = server.Connections();
  for (auto _ : state) {
    BKSurveyResult result = BKRunSurvey(doc, context, folders, progress, nullptr);
    if (result.m_end != BKSurveyEnd::completed || result.m_nSurveyed != kItems ||
        result.m_nErrors != 0) {
      state.SkipWithError("the survey did not probe every item without error");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kItems);
  state.counters["connections"] =
      benchmark::Counter(server.Connections() - before, benchmark::Counter::kAvgIterations);
  state.counters["requests"] = benchmark::Counter(static_cast<double>(server.Requests().size()),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Survey)->Unit(benchmark::kMillisecond);

}  // namespace
