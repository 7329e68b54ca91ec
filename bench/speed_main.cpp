// veldrin_speed: the speed table. Every row times a piece of work done by the
// built veldrin program (the whole command, from start to exit) against a bare
// baseline doing the same work, both measured here in one run on this machine,
// each the median of a few runs. Not a test: run it by hand on a quiet machine.
// Usage: veldrin_speed [--quick] [--only ROW[,ROW...]] [--runs N] [--import-mb N]
//                      [--veldrin PATH] [--reference PATH]

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/speed_baselines.h"
#include "bench/speed_rows.h"
#include "bench/speed_scratch.h"

namespace {

// The names --only accepts. A new row needs an entry here, a wanted() call in main and a word in
// the usage text; a name missing here is refused before anything runs.
const char* const kRows[] = {"startup", "survey",     "survey100k", "latency",
                             "import",  "import100k", "memory",     "folders",
                             "items",   "window",     "window100k"};

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: veldrin_speed [--quick] [--only ROW[,ROW...]] [--runs N] [--import-mb N]\n"
               "                     [--veldrin PATH] [--reference PATH]\n"
               "  --quick       small sizes, for a first look (the targets are for full sizes)\n"
               "  --only ROWS   some rows: startup survey survey100k latency import import100k\n"
               "                memory folders items window window100k\n"
               "  --runs N      runs per measurement, the median is shown (default 3)\n"
               "  --import-mb N size of the export whose import memory is measured (default 100)\n"
               "  --veldrin P   the program to measure (default: the veldrin of this build)\n"
               "  --reference P an earlier veldrin whose start-up the program's is held to\n");
}

// Printed before and after the rows, so the reader can see whether the machine was quiet. When
// /proc/loadavg can't be read the load is just left empty.
std::string Machine() {
  std::ifstream in("/proc/loadavg");
  std::string load;
  std::getline(in, load);
  return "load average " + load + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

std::string Now() {
  char text[64];
  const std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
  return text;
}

// Gives the path that Baseline() later starts again. readlink adds no terminating null, which is
// why one byte of the buffer is held back for it.
std::string SelfPath(const char* argv0) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return argv0;
  path[n] = '\0';
  return path;
}

// Takes whole numbers from 1 to 100000 and leaves value alone otherwise. "12x" fails because end
// stops at the x, an empty text because it reads as 0, and a number too large for long because
// strtol returns the largest long.
bool ParseCount(const char* text, int& value) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (!end || *end || n < 1 || n > 100000) return false;
  value = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before all other work: in this role the process is itself the thing being timed, so it
  // must not parse options or make a scratch directory.
  if (argc >= 2 && std::strcmp(argv[1], "--baseline") == 0)
    return BKRunBaseline(std::vector<std::string>(argv + 2, argv + argc));

  BKSpeedSettings settings;
  settings.m_strVeldrin = VELDRIN_PROGRAM;
#ifdef VELDRIN_WINDOW_TIMING
  settings.m_strWindowTiming = VELDRIN_WINDOW_TIMING;
#endif
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value matches no branch below and ends in the usage text with
    // status 2.
    const bool hasValue = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a == "--quick") {
      settings.m_bQuick = true;
    } else if (a == "--only" && hasValue) {
      std::istringstream names(argv[++i]);
      for (std::string name; std::getline(names, name, ',');) {
        bool known = false;
        for (const char* row : kRows) known |= name == row;
        if (!known) {
          std::fprintf(stderr, "veldrin_speed: no row '%s'\n", name.c_str());
          Usage(stderr);
          return 2;
        }
        only.insert(name);
      }
    } else if (a == "--runs" && hasValue && ParseCount(argv[i + 1], settings.m_nRuns)) {
      // ParseCount has only looked ahead at the value, so it is stepped over here. A bad count
      // never gets this far and falls through to the usage text.
      ++i;
    } else if (a == "--import-mb" && hasValue && ParseCount(argv[i + 1], settings.m_nImportMb)) {
      ++i;
    } else if (a == "--veldrin" && hasValue) {
      settings.m_strVeldrin = argv[++i];
    } else if (a == "--reference" && hasValue) {
      settings.m_strReference = argv[++i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  // access takes a path and does not search PATH, so a bare name is looked for in the current
  // directory. An empty reference means none was given and is passed over.
  for (const std::string& program : {settings.m_strVeldrin, settings.m_strReference}) {
    if (!program.empty() && access(program.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "veldrin_speed: no program %s\n", program.c_str());
      return 1;
    }
  }
  settings.m_strSelf = SelfPath(argv[0]);
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/veldrin-speed-XXXXXX";
  // mkdtemp replaces the six X's in place, so it needs the string's own buffer, and scratch holds
  // the real name afterwards.
  if (!mkdtemp(scratch.data())) {
    std::perror("veldrin_speed: scratch directory");
    return 1;
  }
  settings.m_strScratch = scratch;

  std::printf("Veldrin speed, %s%s\n", Now().c_str(), settings.m_bQuick ? " (quick sizes)" : "");
  std::printf("program: %s\n", settings.m_strVeldrin.c_str());
  if (!settings.m_strReference.empty())
    std::printf("reference: %s\n", settings.m_strReference.c_str());
  std::printf("at start: %s; medians of %d runs\n\n", Machine().c_str(), settings.m_nRuns);
  // Output to a file or pipe is held in a buffer; without the flush the heading would not show
  // until the rows had run.
  std::fflush(stdout);

  BKSpeedBench bench(settings);
  // The table comes at the end; meanwhile standard error says what is running.
  auto wanted = [&](const char* row) {
    if (!only.empty() && only.count(row) == 0) return false;
    std::fprintf(stderr, "veldrin_speed: %s...\n", row);
    return true;
  };
  // The rows run in this order whatever order --only names them in.
  if (wanted("startup")) bench.StartupRows();
  if (wanted("survey")) bench.SurveyRows();
  if (wanted("survey100k")) bench.Survey100kRows();
  if (wanted("latency")) bench.LatencyRows();
  if (wanted("import")) bench.ImportRow();
  if (wanted("import100k")) bench.Import100kRows();
  if (wanted("memory")) bench.MemoryRow();
  if (wanted("folders")) bench.FoldersRow();
  if (wanted("items")) bench.ItemsRow();
  if (wanted("window")) bench.WindowRow();
  if (wanted("window100k")) bench.Window100kRows();
  // Rows and notes are held in memory, so the scratch data can go before they are printed.
  BKSpeedRemoveTree(scratch);

  BKPrintTable(bench.Rows());
  std::printf("\n");
  for (const std::string& note : bench.Notes()) std::printf("- %s\n", note.c_str());
  std::printf("- at end: %s\n", Machine().c_str());
  // A missed target or a failed row shows in the table and notes and does not change the exit
  // status.
  return 0;
}
