// The large-collection survey rows: 100,000 items in 1,000 folders surveyed on
// one loopback server and spread over 2,000 loopback origins, against curl
// fetching the same URLs with HEAD. Each is timed once with a Last-Modified
// that moved since the last run (every item rewritten) and once with nothing
// changed (nothing written).

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "bench/speed_rows.h"
#include "bench/speed_table.h"
#include "bench/speed_scratch.h"

namespace {

constexpr int kConnections = 8;         // the survey's default Connections
constexpr int kConnectionsPerHost = 2;  // and ConnectionsPerHost
constexpr int kOrigins = 2000;

// A Last-Modified that moves by a day with each generation.
std::string HttpDate(int generation) {
  const time_t when = 816416724 + time_t(generation) * 86400;  // 1995-11-15 06:25:24 UTC
  std::tm utc;
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::string FolderPath(const std::string& root, int folder) {
  char name[32];
  std::snprintf(name, sizeof name, "/Folder%04d", folder);
  return root + name;
}

// The inode of each sampled item: a rewrite puts a new file in its place.
std::vector<ino_t> Inodes(const std::vector<std::string>& paths) {
  std::vector<ino_t> inodes;
  for (const std::string& path : paths) {
    struct stat st;
    inodes.push_back(stat(path.c_str(), &st) == 0 ? st.st_ino : 0);
  }
  return inodes;
}

long Differing(const std::vector<ino_t>& a, const std::vector<ino_t>& b) {
  long n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i] || a[i] == 0;
  return n;
}

}  // namespace

void BKSpeedBench::Survey100kRows() {
  const int folders = Scaled(1000, 100), perFolder = Scaled(100, 50);
  const int origins = Scaled(kOrigins, 100), n = folders * perFolder;
  const std::string size = BKThousands(n) + " items (" + BKThousands(folders) + " folders)";
  const std::string oneText = "curl --parallel --parallel-max " +
                              std::to_string(kConnectionsPerHost) + " -I (" +
                              std::to_string(kConnectionsPerHost) + " per host, as ours)";
  const std::string spreadText =
      "curl --parallel --parallel-max " + std::to_string(kConnections) + " -I";
  const std::string oneWork = "survey " + size + ", one server";
  const std::string spreadWork = "survey " + size + ", " + BKThousands(origins) + " origins";
  if (!BKHaveProgram("curl")) {
    m_vecRows.push_back(BKSkippedRow(oneWork, oneText, "≤ 2×", "no curl command"));
    m_vecRows.push_back(BKSkippedRow(spreadWork, spreadText, "≤ 1.25×", "no curl command"));
    return;
  }
  // A server of its own: host 0 for the one-server rows, 1 upwards for the origins.
  BKSpeedServer server(1 + origins);
  if (!server.Error().empty()) {
    m_vecRows.push_back(BKSkippedRow(oneWork, oneText, "≤ 2×", server.Error()));
    m_vecRows.push_back(BKSkippedRow(spreadWork, spreadText, "≤ 1.25×", server.Error()));
    return;
  }
  int generation = 0;
  server.SetLastModified(HttpDate(generation));

  // One topology: a collection whose items point at host(i), curl's list of the
  // same URLs, and the two timed rows.
  auto measure = [&](const std::string& work, const std::string& curlText, int parallel,
                     double target, const std::function<int(int)>& host) {
    const std::string home = Dir("survey100k-home"), root = home + "/Data/BookMark";
    const std::string config = Dir("survey100k.curl");
    std::vector<std::string> configLines, samples;
    bool written = BKSpeedMakeHome(home);
    for (int f = 0; written && f < folders; ++f) {
      std::vector<std::string> urls, paths;
      for (int i = 0; i < perFolder; ++i) {
        const int item = f * perFolder + i;
        urls.push_back(
            server.Url(host(item), "/f" + std::to_string(f) + "/p" + std::to_string(i) + ".html"));
        configLines.push_back("url = \"" + urls.back() + "\"");
      }
      written = BKSpeedWriteItems(FolderPath(root, f), urls, &paths);
      // The first and last item of each folder tell whether the run rewrote them.
      if (written) samples.insert(samples.end(), {paths.front(), paths.back()});
    }
    std::string configText;
    for (const std::string& line : configLines) configText += line + "\n";
    if (!written || !BKSpeedWriteFile(config, configText)) {
      m_vecRows.push_back(
          BKSkippedRow(work, curlText, BKTargetText(target, false), "no collection written"));
      BKSpeedRemoveTree(home);
      return;
    }

    int curlPeak = 0, ourPeak = 0;
    auto curl = [&](double& seconds) {
      BKRunRequest request;
      request.m_vecArgs = {"curl",
                           "--parallel",
                           "--parallel-max",
                           std::to_string(parallel),
                           "-I",
                           "-s",
                           "-S",
                           "--noproxy",
                           "*",
                           "-K",
                           config};
      request.m_strScratch = m_settings.m_strScratch;
      server.ResetPeak();
      BKRun run;
      if (!Run("curl --parallel", request, run)) return false;
      curlPeak = std::max(curlPeak, server.PeakPerHost());
      seconds = run.m_dSeconds;
      return true;
    };
    const std::string expected = "Surveyed " + std::to_string(n) + " bookmarks: ";
    std::vector<double> cpu;
    // rewrite: the server's Last-Modified moves first, so every item is rewritten.
    auto survey = [&](bool rewrite, double& seconds) {
      if (rewrite) server.SetLastModified(HttpDate(++generation));
      const std::vector<ino_t> before = Inodes(samples);
      BKRunRequest request = Veldrin(home, {"survey"});
      request.m_bKeepOutput = true;
      server.ResetPeak();
      BKRun run;
      if (!Run("veldrin survey", request, run)) return false;
      ourPeak = std::max(ourPeak, server.PeakPerHost());
      if (run.m_strOutput.rfind(expected, 0) != 0 ||
          run.m_strOutput.find(", 0 errors.") == std::string::npos) {
        m_vecNotes.push_back("veldrin survey did not survey every item without error: " +
                             run.m_strOutput.substr(0, 200));
        return false;
      }
      const long changed = Differing(before, Inodes(samples));
      if (changed != (rewrite ? long(samples.size()) : 0)) {
        m_vecNotes.push_back(work + ": " + std::to_string(changed) + " of " +
                             std::to_string(samples.size()) + " sampled items rewritten, not " +
                             (rewrite ? "all" : "none"));
        return false;
      }
      cpu.push_back(run.m_dCpuSeconds);
      seconds = run.m_dSeconds;
      return true;
    };

    // The first survey fills in every item (the written ones hold no status
    // yet); it is not timed.
    double untimed = 0;
    if (!survey(true, untimed)) {
      m_vecRows.push_back(
          BKSkippedRow(work, curlText, BKTargetText(target, false), "failed, see below"));
      BKSpeedRemoveTree(home);
      return;
    }
    const struct {
      const char* m_pszWhat;
      bool m_bRewrite;
    } kVariants[] = {{", every item rewritten", true}, {", nothing changed", false}};
    for (const auto& variant : kVariants) {
      cpu.clear();
      ourPeak = 0;
      const std::string row = work + variant.m_pszWhat;
      if (TimedRow(row, curlText, target, false, curl,
                   [&](double& s) { return survey(variant.m_bRewrite, s); })) {
        m_vecNotes.push_back(row + ": veldrin's CPU time (user + system) " +
                             BKSeconds(BKMedian(cpu)) + "; at most " + std::to_string(ourPeak) +
                             " connections to one host at once (ConnectionsPerHost " +
                             std::to_string(kConnectionsPerHost) + ")" +
                             (ourPeak > kConnectionsPerHost ? ": PASSED, too many" : ""));
      }
    }
    m_vecNotes.push_back(work + ": curl had at most " + std::to_string(curlPeak) +
                         " connections to one host at once");
    BKSpeedRemoveTree(home);
    BKSpeedRemoveTree(config);
  };

  // Curl has no limit per host of its own: on one server its whole parallelism is that limit.
  measure(oneWork, oneText, kConnectionsPerHost, 2, [](int) { return 0; });
  // Neighbouring items on different origins, as a collection gathered over
  // years has them: curl's eight at a time stay within the same limit (the
  // notes give the most each side had open to one host).
  measure(spreadWork, spreadText, kConnections, 1.25,
          [origins](int item) { return 1 + item % origins; });
}
