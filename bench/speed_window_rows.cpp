// The window at 100,000 items (--only window100k): choosing 更新されたページ
// with 10,000 items in the last survey's record, and a survey started from the
// window's menu against `veldrin survey` of the same collection and server.
// Both run the window timing program under a virtual display.

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/speed_rows.h"
#include "bench/speed_table.h"
#include "bench/speed_scratch.h"

namespace {

constexpr int kItemsPerFolder = 100;
// Every tenth item is in the record as updated.
constexpr int kMarkedEvery = 10;
constexpr double kSelectTarget = 0.3;
constexpr double kSurveyTarget = 1.1;

std::string Numbered(const char* prefix, int n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, width, n);
  return text;
}

std::string FolderName(int f) { return Numbered("F", f, 3); }
std::string ItemTitle(int i) { return Numbered("item", i, 5); }

// The collection of `folders` folders right below BookMark, their items
// pointing at the server's addresses in turn; written again before each
// survey so that every run finds the same pages to update.
struct Collection {
  std::string m_strHome;
  int m_nFolders = 0;
  std::vector<std::vector<std::string>> m_vecUrls;  // per folder

  bool Write() const {
    for (int f = 0; f < m_nFolders; ++f) {
      if (!BKSpeedWriteItems(m_strHome + "/Data/BookMark/" + FolderName(f), m_vecUrls[f]))
        return false;
    }
    return true;
  }
  // The survey record of a finished survey that found every tenth item
  // updated (LastSurvey.json beside the settings of a program directory).
  bool WriteRecord() const {
    std::string text =
        "{\n  \"end\": \"completed\",\n  \"ended\": \"2026-01-01T00:10:00+09:00\",\n"
        "  \"errors\": 0,\n  \"httpsSkipped\": 0,\n  \"items\": [";
    int marked = 0;
    for (int f = 0; f < m_nFolders; ++f) {
      for (size_t i = 0; i < m_vecUrls[f].size(); i += kMarkedEvery) {
        text += std::string(marked++ ? "," : "") + "\n    {\"folder\": \"BookMark\\\\" +
                FolderName(f) + "\", \"title\": \"" + ItemTitle(static_cast<int>(i)) +
                "\", \"url\": \"" + m_vecUrls[f][i] +
                "\", \"previousUpdate\": \"\", \"lastUpdate\": \"2001/02/03 04:05:06\", "
                "\"opened\": false}";
      }
    }
    text += "\n  ],\n  \"started\": \"2026-01-01T00:00:00+09:00\",\n  \"surveyed\": " +
            std::to_string(Items()) + ",\n  \"updated\": " + std::to_string(marked) +
            ",\n  \"version\": 1\n}\n";
    return BKSpeedWriteFile(m_strHome + "/LastSurvey.json", text);
  }
  int Items() const { return m_nFolders * kItemsPerFolder; }
  int Marked() const { return m_nFolders * ((kItemsPerFolder + kMarkedEvery - 1) / kMarkedEvery); }
};

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// What the timing program printed: the seconds, the longest gap and the CPU
// time taken meanwhile ("0.1234 0.0567 0.0890").
struct Timing {
  double m_dSeconds = 0, m_dGap = 0, m_dCpu = 0;
};
bool ParseTiming(const std::string& output, Timing& timing) {
  return std::sscanf(output.c_str(), "%lf %lf %lf", &timing.m_dSeconds, &timing.m_dGap,
                     &timing.m_dCpu) == 3;
}

// The seconds between the "started" and "ended" times of a survey record
// (whole seconds, as the record keeps them); -1 when they are not there.
double RecordedSeconds(const std::string& record) {
  auto clock = [&record](const char* key) {
    const size_t at = record.find(std::string("\"") + key + "\": \"");
    int h = 0, m = 0, s = 0;
    if (at == std::string::npos ||
        std::sscanf(record.c_str() + at, "%*[^T]T%d:%d:%d", &h, &m, &s) != 3)
      return -1;
    return h * 3600 + m * 60 + s;
  };
  const int started = clock("started"), ended = clock("ended");
  if (started < 0 || ended < 0) return -1;
  return (ended - started + 86400) % 86400;
}

}  // namespace

BKRunRequest BKSpeedBench::WindowTiming(const std::string& home, const std::string& what,
                                        int rows) const {
  // A runtime directory of its own: the window's one-instance lock and socket
  // live there, apart from any window of the user's.
  const std::string runtime = Dir("runtime");
  mkdir(runtime.c_str(), 0700);
  BKRunRequest request;
  request.m_vecArgs = {"xvfb-run",
                       "-a",
                       "-s",
                       "-screen 0 1280x1024x24",
                       m_settings.m_strWindowTiming,
                       home,
                       what,
                       std::to_string(rows)};
  request.m_vecEnv = {"TZ=Asia/Tokyo", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=" + runtime};
  request.m_strScratch = m_settings.m_strScratch;
  request.m_bKeepOutput = true;
  return request;
}

void BKSpeedBench::Window100kRows() {
  const int folders = Scaled(1000, 100);
  Collection collection{Dir("window100k-home"), folders, {}};
  const std::string items = BKThousands(collection.Items());
  const std::string selectWork = "window: select 更新されたページ, " + items + " items, " +
                                 BKThousands(collection.Marked()) + " in the record";
  const std::string surveyWork =
      "window: 全て調査 of " + items + " items in " + BKThousands(folders) + " folders";
  const std::string surveyBaseline = "veldrin survey of the same";
  auto skipBoth = [&](const std::string& why) {
    m_vecRows.push_back(BKSkippedRow(selectWork, "–", "≤ 0.3 s", why));
    m_vecRows.push_back(
        BKSkippedRow(surveyWork, surveyBaseline, BKTargetText(kSurveyTarget, false), why));
  };
  if (m_settings.m_strWindowTiming.empty()) return skipBoth("built without the window");
  if (!BKHaveProgram("xvfb-run")) return skipBoth("no xvfb-run");
  BKSpeedServer& server = Server();
  if (!server.Error().empty()) return skipBoth(server.Error());
  server.SetLatencyMs(0);
  collection.m_vecUrls.resize(folders);
  int n = 0;
  for (auto& urls : collection.m_vecUrls) {
    for (int i = 0; i < kItemsPerFolder; ++i, ++n)
      urls.push_back(server.Url(n % server.Hosts(), "/w/" + std::to_string(n) + ".html"));
  }
  if (!BKSpeedMakeHome(collection.m_strHome) || !collection.Write() || !collection.WriteRecord())
    return skipBoth("no collection written");

  // The node: the window's own time and its longest gap, each a median. The
  // window reads what changed less than two seconds before it again, as if
  // it might change once more; a user chooses the node later than that.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  std::vector<double> times, gaps;
  for (int i = 0; i < m_settings.m_nRuns; ++i) {
    sync();
    BKRun r;
    Timing timing;
    if (!Run("the window timing (updated pages)",
             WindowTiming(collection.m_strHome, "-updated", collection.Marked()), r) ||
        !ParseTiming(r.m_strOutput, timing)) {
      m_vecRows.push_back(BKSkippedRow(selectWork, "–", "≤ 0.3 s", "failed, see below"));
      times.clear();
      break;
    }
    times.push_back(timing.m_dSeconds);
    gaps.push_back(timing.m_dGap);
  }
  if (!times.empty()) {
    const double seconds = BKMedian(times);
    BKSpeedRow row;
    row.m_strWork = selectWork;
    row.m_strBaseline = row.m_strBaselineValue = row.m_strRatio = "–";
    row.m_strOurs = BKSeconds(seconds) + " (longest gap " + BKSeconds(BKMedian(gaps)) + ")";
    row.m_strTarget = "≤ 0.3 s";
    row.m_strMet = seconds <= kSelectTarget ? "yes" : "no";
    m_vecRows.push_back(row);
  }

  // The survey: both sides start from the same files and must survey every
  // item without an error.
  std::vector<double> terminalCpu, windowCpu, surveyGaps, windowWall, terminalRun, windowRun;
  const std::string surveyed = "Surveyed " + std::to_string(collection.Items()) + " bookmarks: ";
  auto terminal = [&](double& seconds) {
    if (!collection.Write()) return false;
    sync();
    BKRunRequest request = Veldrin(collection.m_strHome, {"survey"});
    request.m_bKeepOutput = true;
    BKRun r;
    if (!Run("veldrin survey", request, r)) return false;
    if (r.m_strOutput.rfind(surveyed, 0) != 0 ||
        r.m_strOutput.find(", 0 errors.") == std::string::npos) {
      m_vecNotes.push_back("veldrin survey did not survey every item without error: " +
                           r.m_strOutput.substr(0, 200));
      return false;
    }
    seconds = r.m_dSeconds;
    terminalCpu.push_back(r.m_dCpuSeconds);
    terminalRun.push_back(RecordedSeconds(ReadFile(collection.m_strHome + "/LastSurvey.json")));
    return true;
  };
  auto window = [&](double& seconds) {
    if (!collection.Write()) return false;
    sync();
    BKRun r;
    Timing timing;
    if (!Run("the window timing (survey)", WindowTiming(collection.m_strHome, "-survey", 0), r) ||
        !ParseTiming(r.m_strOutput, timing))
      return false;
    const std::string record = ReadFile(collection.m_strHome + "/LastSurvey.json");
    if (record.find("\"surveyed\": " + std::to_string(collection.Items()) + ",") ==
            std::string::npos ||
        record.find("\"errors\": 0,") == std::string::npos) {
      m_vecNotes.push_back("the window's survey did not survey every item without error");
      return false;
    }
    seconds = timing.m_dSeconds;
    surveyGaps.push_back(timing.m_dGap);
    windowCpu.push_back(timing.m_dCpu);
    windowWall.push_back(r.m_dSeconds);
    windowRun.push_back(RecordedSeconds(record));
    return true;
  };
  if (TimedRow(surveyWork, surveyBaseline, kSurveyTarget, false, terminal, window)) {
    m_vecNotes.push_back(
        surveyWork + ": timed from the command to the run's end (the whole " +
        "window program, start-up and close included: " + BKSeconds(BKMedian(windowWall)) +
        "); the window's longest gap " + BKSeconds(BKMedian(surveyGaps)) + "; CPU time " +
        BKSeconds(BKMedian(windowCpu)) + " in the window (all its threads) against " +
        BKSeconds(BKMedian(terminalCpu)) + " for veldrin survey; the run itself (the " +
        "record's start and end) " + BKSeconds(BKMedian(windowRun)) + " in the window, " +
        BKSeconds(BKMedian(terminalRun)) + " in the terminal; " + std::to_string(server.Hosts()) +
        " loopback addresses");
  }
  BKSpeedRemoveTree(collection.m_strHome);
}
