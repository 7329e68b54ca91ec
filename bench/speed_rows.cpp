/*
 * Measures veldrin commands against bare baselines and turns the timings into table rows and
 * notes. A typical row prepares its data in the scratch directory, wraps each side in a function
 * that yields its seconds and whether it succeeded, and hands both to TimedRow, which has
 * Alternate run them in turn and compares the medians. Run starts the programs and puts a failure
 * in the notes, which is where a row marked "failed, see below" points. The survey and latency
 * rows share one server and set its latency themselves; the items and window rows share one
 * collection through ItemsHome.
 */
#include "bench/speed_rows.h"
#include "bench/speed_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "bench/speed_scratch.h"

namespace {

// NotePeak judges the measured peak by this number. It is not handed to veldrin here, so it must
// agree with the limit the program really uses.
constexpr int kDefaultConnectionsPerHost = 2;
constexpr int kLatencyMs = 50;
// Also sizes the server in Server(), so the latency row can't use more hosts than this.
constexpr int kLatencyHosts = 50;
// Export links carry a favicon of this size in the memory row, as browsers
// write them: a large export is large mostly by its icons.
constexpr int kIconBytes = 3000;

std::string Megabytes(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

std::string Connections(int n) {
  return std::to_string(n) + (n == 1 ? " connection" : " connections");
}

// Counts line ends, so a last line without one is not counted.
size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

bool WriteList(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return BKSpeedWriteFile(path, text);
}

}  // namespace

BKSpeedBench::BKSpeedBench(const BKSpeedSettings& settings) : m_settings(settings) {}

// The server is made on first use, so a run without rows that need it starts none. Callers must
// look at Error() before they use it. Host 0 is for the one-server row and hosts 1 to 50 are for
// the latency row.
BKSpeedServer& BKSpeedBench::Server() {
  // 127.0.0.1 for the one-server rows, 127.0.0.2 upwards for the spread ones.
  if (!m_pServer) m_pServer = std::make_unique<BKSpeedServer>(1 + kLatencyHosts);
  return *m_pServer;
}

// The program comes first, then its home, then the command. The fixed time zone and locale replace
// the caller's own, so the measured work does not vary with who runs the bench.
BKRunRequest BKSpeedBench::Veldrin(const std::string& home, std::vector<std::string> args) const {
  BKRunRequest request;
  request.m_vecArgs = {m_settings.m_strVeldrin, "--home", home};
  request.m_vecArgs.insert(request.m_vecArgs.end(), args.begin(), args.end());
  request.m_vecEnv = {"TZ=Asia/Tokyo", "LANG=C.UTF-8"};
  request.m_strScratch = m_settings.m_strScratch;
  return request;
}

// Starts this same program in its --baseline role, so that the baseline pays for a process start
// as veldrin does.
BKRunRequest BKSpeedBench::Baseline(std::vector<std::string> args) const {
  BKRunRequest request;
  request.m_vecArgs = {m_settings.m_strSelf, "--baseline"};
  request.m_vecArgs.insert(request.m_vecArgs.end(), args.begin(), args.end());
  request.m_strScratch = m_settings.m_strScratch;
  return request;
}

// run is filled in on failure too, and the note quotes the end of its standard error. Success
// means only exit status 0; callers check for themselves that the work was complete.
bool BKSpeedBench::Run(const std::string& what, const BKRunRequest& request, BKRun& run) {
  run = BKRunProgram(request);
  if (run.Ok()) return true;
  std::string why = run.m_bStarted ? "exit status " + std::to_string(run.m_nExit) : "not started";
  m_vecNotes.push_back(what + " failed (" + why + "): " + run.m_strErrors);
  return false;
}

// The two sides take turns, so a slow change in the machine's load falls on both. The baseline
// goes first in each round, and Import100kRows relies on that: its baseline side prepares the home
// that the other side then resumes. The first failure ends the whole measurement and leaves the
// medians unset. Each side reports its own seconds, so the syncs and any preparation inside the
// functions are not timed.
bool BKSpeedBench::Alternate(const std::function<bool(double&)>& baseline,
                             const std::function<bool(double&)>& ours, double& baseMedian,
                             double& ourMedian) {
  std::vector<double> base, mine;
  for (int i = 0; i < m_settings.m_nRuns; ++i) {
    double seconds = 0;
    // Each side starts with nothing left to write back from the other (or
    // from the scratch data), which would otherwise slow whoever comes next.
    sync();
    if (!baseline(seconds)) return false;
    base.push_back(seconds);
    sync();
    if (!ours(seconds)) return false;
    mine.push_back(seconds);
  }
  baseMedian = BKMedian(base);
  ourMedian = BKMedian(mine);
  return true;
}

// Adds exactly one row, timed or skipped. The result tells callers whether figures they gathered
// along the way, such as a peak, are worth a note.
bool BKSpeedBench::TimedRow(const std::string& work, const std::string& baseline, double target,
                            bool faster, const std::function<bool(double&)>& base,
                            const std::function<bool(double&)>& ours) {
  double baseMedian = 0, ourMedian = 0;
  if (!Alternate(base, ours, baseMedian, ourMedian)) {
    m_vecRows.push_back(
        BKSkippedRow(work, baseline, BKTargetText(target, faster), "failed, see below"));
    return false;
  }
  m_vecRows.push_back(BKTimeRow(work, baseline, baseMedian, ourMedian, target, faster));
  return true;
}

// PASSED means that the limit was gone past, not that a check succeeded: with the limit at 2, a
// peak of 2 is noted plainly and a peak of 3 gets the warning.
void BKSpeedBench::NotePeak(const std::string& work, int peak) {
  m_vecNotes.push_back(work + ": at most " + Connections(peak) +
                       " to one host at once (ConnectionsPerHost " +
                       std::to_string(kDefaultConnectionsPerHost) + ")" +
                       (peak > kDefaultConnectionsPerHost ? ": PASSED, too many" : ""));
}

void BKSpeedBench::SurveyRows() {
  const int n = Scaled(2000, 200);
  const std::string work = "survey " + BKThousands(n) + " items, one server";
  const std::string baselineText = "sequential libcurl HEAD loop that also rewrites each item";
  BKSpeedServer& server = Server();
  if (!server.Error().empty()) {
    m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 1×", server.Error()));
    return;
  }
  // The latency is a state of the shared server, so the row sets the value it needs and does not
  // count on what ran before.
  server.SetLatencyMs(0);
  std::vector<std::string> urls;
  for (int i = 0; i < n; ++i) urls.push_back(server.Url(0, "/page" + std::to_string(i) + ".html"));

  // The loop rewrites copies of the items, so both sides start from the same files.
  const std::string loopDir = Dir("survey-loop"), list = Dir("survey-loop.list");
  std::vector<std::string> paths;
  if (!BKSpeedWriteItems(loopDir, urls, &paths)) return;
  std::vector<std::string> lines;
  // The tab and path make head-loop rewrite the item file after the request; a URL alone would
  // only be fetched.
  for (int i = 0; i < n; ++i) lines.push_back(urls[i] + "\t" + paths[i]);
  WriteList(list, lines);
  auto loop = [&](double& seconds) {
    BKRun run;
    // The loop changes the files, so they are written afresh for every run. That is not timed, as
    // seconds comes from the process alone.
    if (!BKSpeedWriteItems(loopDir, urls) ||
        !Run("the HEAD loop", Baseline({"head-loop", list}), run))
      return false;
    seconds = run.m_dSeconds;
    return true;
  };

  // Both this opening with the exact count and ", 0 errors." must be in the output, because a
  // survey that skipped items or failed on some would look fast.
  const std::string expected = "Surveyed " + std::to_string(n) + " bookmarks: ";
  int peak = 0;
  auto survey = [&](const std::string& home, double& seconds) {
    BKRun run;
    BKRunRequest request = Veldrin(home, {"survey"});
    request.m_bKeepOutput = true;
    if (!BKSpeedWriteItems(home + "/Data/BookMark/Survey", urls)) return false;
    // Starts the count anew for this run; peak then keeps the highest value of all runs.
    server.ResetPeak();
    if (!Run("veldrin survey", request, run)) return false;
    peak = std::max(peak, server.PeakPerHost());
    if (run.m_strOutput.rfind(expected, 0) != 0 ||
        run.m_strOutput.find(", 0 errors.") == std::string::npos) {
      m_vecNotes.push_back("veldrin survey did not survey every item without error: " +
                           run.m_strOutput.substr(0, 200));
      return false;
    }
    seconds = run.m_dSeconds;
    return true;
  };

  // The serial survey has a home of its own because Connections=1 is set in the home's settings,
  // and so it meets nothing the concurrent survey left behind.
  const std::string home = Dir("survey-home"), serialHome = Dir("survey-home-1");
  BKSpeedMakeHome(home);
  BKSpeedMakeHome(serialHome, "[Survey]\nConnections=1\n");
  auto concurrent = [&](double& s) { return survey(home, s); };
  auto serially = [&](double& s) { return survey(serialHome, s); };
  // The peak is noted before the serial row runs, since its surveys update the same variable.
  if (TimedRow(work, baselineText, 1.0, false, loop, concurrent)) NotePeak(work, peak);
  TimedRow(work + ", Connections=1", "the same loop", 0, false, loop, serially);
}

void BKSpeedBench::LatencyRows() {
  const int hosts = Scaled(kLatencyHosts, 10), n = Scaled(200, 40);
  const std::string work = "survey " + BKThousands(n) + " items, " + std::to_string(kLatencyMs) +
                           " ms latency, " + std::to_string(hosts) + " hosts";
  const std::string loopText = "sequential libcurl HEAD loop";
  const std::string curlText = "curl --parallel --parallel-max 8 -I";
  BKSpeedServer& server = Server();
  if (!server.Error().empty()) {
    m_vecRows.push_back(BKSkippedRow(work, loopText, "≥ 6× faster", server.Error()));
    return;
  }
  // The items go round the hosts in turn: item 0 to host 1, item 49 to host 50 and item 50 to host
  // 1 again. With 200 items and 50 hosts each host gets 4.
  std::vector<std::string> urls;
  for (int i = 0; i < n; ++i)
    urls.push_back(server.Url(1 + i % hosts, "/page" + std::to_string(i) + ".html"));
  // The same URLs in two forms: bare lines for head-loop, which then rewrites no files, and url =
  // "..." lines for curl's -K option.
  const std::string list = Dir("latency.list"), config = Dir("latency.curl");
  WriteList(list, urls);
  std::vector<std::string> configLines;
  for (const std::string& url : urls) configLines.push_back("url = \"" + url + "\"");
  WriteList(config, configLines);

  const std::string home = Dir("latency-home");
  BKSpeedMakeHome(home);
  int peak = 0;
  auto survey = [&](double& seconds) {
    BKRun run;
    // Writes the items afresh, so that no run starts from what the one before it recorded.
    if (!BKSpeedWriteItems(home + "/Data/BookMark/Survey", urls)) return false;
    server.ResetPeak();
    if (!Run("veldrin survey", Veldrin(home, {"survey"}), run)) return false;
    peak = std::max(peak, server.PeakPerHost());
    seconds = run.m_dSeconds;
    return true;
  };
  auto loop = [&](double& seconds) {
    BKRun run;
    if (!Run("the HEAD loop", Baseline({"head-loop", list}), run)) return false;
    seconds = run.m_dSeconds;
    return true;
  };

  server.SetLatencyMs(kLatencyMs);
  if (TimedRow(work, loopText, 6, true, loop, survey)) NotePeak(work, peak);

  if (!BKHaveProgram("curl")) {
    m_vecRows.push_back(BKSkippedRow("same", curlText, "≤ 1.25×", "no curl command"));
  } else {
    int curlPeak = 0;
    auto parallel = [&](double& seconds) {
      BKRun run;
      BKRunRequest request;
      // -I sends HEAD requests like the other sides. -s with -S hides the progress meter but keeps
      // error messages, which Run quotes in its note when curl fails.
      request.m_vecArgs = {"curl", "--parallel", "--parallel-max", "8", "-I",
                           "-s",   "-S",         "--noproxy",      "*", "-K",
                           config};
      request.m_strScratch = m_settings.m_strScratch;
      if (!Run("curl --parallel", request, run)) return false;
      seconds = run.m_dSeconds;
      return true;
    };
    auto parallelPeak = [&](double& seconds) {
      // The peak is counted by the server, which does not know whose connections it sees, so it is
      // reset before each side's run.
      server.ResetPeak();
      const bool ok = parallel(seconds);
      curlPeak = std::max(curlPeak, server.PeakPerHost());
      return ok;
    };
    // Our side is measured once more, between curl's runs, under the same conditions.
    if (TimedRow("same", curlText, 1.25, false, parallelPeak, survey)) {
      m_vecNotes.push_back("curl --parallel (no limit per host): at most " + Connections(curlPeak) +
                           " to one host at once");
    }
  }
  // Puts the shared server back to answering without delay for whatever uses it next.
  server.SetLatencyMs(0);
}

// Times one import into a fresh home and removes that home whether it worked or not. The time in
// run was taken before the items are counted and the home is removed, so neither adds to it. A
// wrong number of items counts as a failure even when the exit status was 0.
bool BKSpeedBench::Import(const std::string& file, long long links, const std::string& name,
                          BKRun& run) {
  const std::string home = Dir(name);
  BKSpeedMakeHome(home);
  bool ok = Run("veldrin import-bookmarks", Veldrin(home, {"import-bookmarks", file}), run);
  if (ok) {
    // A fast import must also be a whole one.
    const long long items = BKSpeedCountItems(home + "/Data/BookMark");
    if (items != links) {
      m_vecNotes.push_back("veldrin import-bookmarks made " + BKThousands(items) + " items of " +
                           BKThousands(links) + " links");
      ok = false;
    }
  }
  BKSpeedRemoveTree(home);
  return ok;
}

void BKSpeedBench::ImportRow() {
  const int folders = Scaled(500, 50), links = 100;
  const std::string work =
      "import " + BKThousands(folders * links) + " links (" + BKThousands(folders) + " folders)";
  const std::string baselineText = "mkdir + create + write each file";
  const std::string file = Dir("import.html");
  if (BKSpeedWriteExport(file, folders, links, 0) == 0) {
    m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 2×", "no export file written"));
    return;
  }
  // Only the import side, which runs second, steps this on, so "bare-0" and "import-home-0" belong
  // to the same round.
  int run = 0;
  auto writer = [&](double& seconds) {
    const std::string dir = Dir("bare-" + std::to_string(run));
    BKSpeedMakeDirs(dir);
    BKRun r;
    const bool ok =
        Run("the file writer",
            Baseline({"write", dir, std::to_string(folders), std::to_string(links)}), r);
    // Removed at once, so the trees of several runs don't pile up in the scratch directory;
    // Alternate's sync then settles the disk before the import is timed.
    BKSpeedRemoveTree(dir);
    seconds = r.m_dSeconds;
    return ok;
  };
  auto import = [&](double& seconds) {
    BKRun r;
    const bool ok = Import(file, folders * links, "import-home-" + std::to_string(run++), r);
    seconds = r.m_dSeconds;
    return ok;
  };
  TimedRow(work, baselineText, 2, false, writer, import);
  BKSpeedRemoveTree(file);
}

void BKSpeedBench::MemoryRow() {
  const int mb =
      m_settings.m_bQuick ? std::min(m_settings.m_nImportMb, 10) : m_settings.m_nImportMb;
  const int links = 100;
  // Reckons each link at 3000 + 200 bytes, so a folder of 100 links takes 320,000. For 100 MB that
  // is 312.5, cut to 312 folders or 31,200 links. At least one folder is made. The ratio below
  // uses the size really written, so this estimate need not be exact.
  const int folders = std::max(1, int(mb * 1e6 / (links * (kIconBytes + 200.0))));
  const std::string work = "import memory, " + std::to_string(mb) + " MB export";
  const std::string baselineText = "the export's size";
  const std::string file = Dir("memory.html");
  const long long size = BKSpeedWriteExport(file, folders, links, kIconBytes);
  if (size == 0) {
    m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 1.5×", "no export file written"));
    return;
  }
  std::vector<double> peaks, times;
  // What the program takes before it reads anything, for comparison.
  BKRun idle;
  Run("veldrin --version", Veldrin(m_settings.m_strScratch, {"--version"}), idle);
  // The baseline is a file size and not a process, so Alternate has nothing to take turns with and
  // the loop does its own sync.
  for (int i = 0; i < m_settings.m_nRuns; ++i) {
    sync();
    BKRun r;
    if (!Import(file, folders * links, "memory-home-" + std::to_string(i), r)) {
      m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 1.5×", "failed, see below"));
      BKSpeedRemoveTree(file);
      return;
    }
    // The kernel counts in units of 1024 bytes while Megabytes divides by 1e6. Turning the peak
    // into bytes first puts it in the same unit as the export's size.
    peaks.push_back(double(r.m_nPeakKb) * 1024);
    times.push_back(r.m_dSeconds);
  }
  BKSpeedRemoveTree(file);
  const double peak = BKMedian(peaks), ratio = peak / double(size);
  // Filled in by hand because the values compared are bytes, where BKTimeRow is given seconds.
  BKSpeedRow row;
  row.m_strWork = work;
  row.m_strBaseline = baselineText;
  row.m_strBaselineValue = Megabytes(double(size));
  row.m_strOurs = Megabytes(peak) + " peak";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f×", ratio);
  row.m_strRatio = text;
  row.m_strTarget = "≤ 1.5×";
  // Judged on the unrounded ratio: 1.504 is shown as 1.50× and still counts as "no".
  row.m_strMet = ratio <= 1.5 ? "yes" : "no";
  m_vecRows.push_back(row);
  m_vecNotes.push_back(work + ": " + BKThousands(folders * links) + " links with " +
                       std::to_string(kIconBytes) + "-byte icons, imported in " +
                       BKSeconds(BKMedian(times)) + "; veldrin --version alone peaks at " +
                       Megabytes(double(idle.m_nPeakKb) * 1024));
}

void BKSpeedBench::FoldersRow() {
  const int count = Scaled(5000, 500);
  const std::string work = "veldrin folders, " + BKThousands(count) + " folders";
  const std::string baselineText = "find -type d";
  const std::string home = Dir("folders-home"), root = home + "/Data/BookMark";
  if (!BKSpeedMakeHome(home) || !BKSpeedWriteFolderTree(root, count, count / 100, 2)) {
    m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 2×", "no collection written"));
    return;
  }
  auto find = [&](double& seconds) {
    BKRunRequest request;
    request.m_vecArgs = {"find", root, "-type", "d"};
    request.m_strScratch = m_settings.m_strScratch;
    // The output of find is not looked at, but keeping it makes both sides write to a file and not
    // to /dev/null, so they pay the same for their output.
    request.m_bKeepOutput = true;
    BKRun r;
    if (!Run("find", request, r)) return false;
    seconds = r.m_dSeconds;
    return true;
  };
  auto folders = [&](double& seconds) {
    BKRunRequest request = Veldrin(home, {"folders"});
    request.m_bKeepOutput = true;
    BKRun r;
    if (!Run("veldrin folders", request, r)) return false;
    // One line more than the folders asked for is expected: 5,001 for 5,000. A listing of any
    // other length fails the row, however fast it was.
    if (Lines(r.m_strOutput) != size_t(count) + 1) {
      m_vecNotes.push_back("veldrin folders listed " + BKThousands(Lines(r.m_strOutput)) +
                           " lines, not " + BKThousands(count + 1));
      return false;
    }
    seconds = r.m_dSeconds;
    return true;
  };
  TimedRow(work, baselineText, 2, false, find, folders);
  BKSpeedRemoveTree(home);
}

// Writes the collection once and hands the same home to each caller that asks for the same count,
// so callers must not remove or change it. The count is remembered only after everything was
// written; a failure gives an empty string, and the next call tries again.
std::string BKSpeedBench::ItemsHome(int count) {
  const std::string home = Dir("items-home");
  if (m_nItemsHome == count) return home;
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i)
    urls.push_back("http://www.example.com/items/" + std::to_string(i) + ".html");
  if (!BKSpeedMakeHome(home) || !BKSpeedWriteItems(home + "/Data/BookMark/Items", urls)) return "";
  m_nItemsHome = count;
  return home;
}

void BKSpeedBench::ItemsRow() {
  const int count = Scaled(10000, 1000);
  const std::string work = "veldrin items, " + BKThousands(count) + " items";
  const std::string baselineText = "readdir + sort + read each file";
  const std::string home = ItemsHome(count), folder = home + "/Data/BookMark/Items";
  // folder was put together from home before this test, so it must not be used when home is empty.
  if (home.empty()) {
    m_vecRows.push_back(BKSkippedRow(work, baselineText, "≤ 2×", "no collection written"));
    return;
  }
  // Both sides must print one line for each item; the same test for both shows that they listed
  // the same number of files.
  auto check = [&](const std::string& what, const BKRunRequest& request, double& seconds) {
    BKRun r;
    if (!Run(what, request, r)) return false;
    if (Lines(r.m_strOutput) != size_t(count)) {
      m_vecNotes.push_back(what + " listed " + BKThousands(Lines(r.m_strOutput)) + " lines, not " +
                           BKThousands(count));
      return false;
    }
    seconds = r.m_dSeconds;
    return true;
  };
  // Built once and used for every run. Both outputs are kept, because check counts their lines.
  BKRunRequest base = Baseline({"read-folder", folder}), ours = Veldrin(home, {"items", "Items"});
  base.m_bKeepOutput = ours.m_bKeepOutput = true;
  TimedRow(
      work, baselineText, 2, false, [&](double& s) { return check("the folder reader", base, s); },
      [&](double& s) { return check("veldrin items", ours, s); });
}

// There is no bare program to compare with, so the row has an absolute target in seconds and
// dashes in the baseline columns. The tests for the timing program and xvfb-run come before
// ItemsHome, so that no collection is written for a row that can't run.
void BKSpeedBench::WindowRow() {
  const int count = Scaled(10000, 1000);
  const std::string work =
      "window: select a " + BKThousands(count) + "-item folder until the list is filled";
  const std::string target = "≤ 0.3 s";
  if (m_settings.m_strWindowTiming.empty()) {
    m_vecRows.push_back(BKSkippedRow(work, "–", target, "built without the window"));
    return;
  }
  if (!BKHaveProgram("xvfb-run")) {
    m_vecRows.push_back(BKSkippedRow(work, "–", target, "no xvfb-run"));
    return;
  }
  const std::string home = ItemsHome(count);
  if (home.empty()) {
    m_vecRows.push_back(BKSkippedRow(work, "–", target, "no collection written"));
    return;
  }
  std::vector<double> times;
  for (int i = 0; i < m_settings.m_nRuns; ++i) {
    const BKRunRequest request = WindowTiming(home, "Items", count);
    BKRun r;
    if (!Run("the window timing", request, r)) {
      m_vecRows.push_back(BKSkippedRow(work, "–", target, "failed, see below"));
      return;
    }
    // The time is the number the timing program prints and not the wall time of the run, which
    // would also count starting the display server and the program.
    times.push_back(std::atof(r.m_strOutput.c_str()));
  }
  const double seconds = BKMedian(times);
  BKSpeedRow row;
  row.m_strWork = work;
  row.m_strBaseline = row.m_strBaselineValue = row.m_strRatio = "–";
  row.m_strOurs = BKSeconds(seconds);
  row.m_strTarget = target;
  row.m_strMet = seconds <= 0.3 ? "yes" : "no";
  m_vecRows.push_back(row);
}
