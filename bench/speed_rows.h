#pragma once
// The rows of the speed table: each builds its scratch data, runs the
// baseline and the program under test alternately a few times, and adds a
// row with the medians (and notes below the table).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/speed_process.h"
#include "bench/speed_server.h"
#include "bench/speed_table.h"

struct BKSpeedSettings {
  bool m_bQuick = false;
  int m_nRuns = 3;
  int m_nImportMb = 100;          // size of the export whose import memory is measured
  std::string m_strVeldrin;       // the program under test
  std::string m_strReference;     // an earlier veldrin to compare start-up with; may be empty
  std::string m_strSelf;          // this program, for its baselines
  std::string m_strWindowTiming;  // the window timing program; empty when not built
  std::string m_strScratch;       // a fresh directory, removed afterwards
};

class BKSpeedBench {
 public:
  explicit BKSpeedBench(const BKSpeedSettings& settings);

  void StartupRows();
  void SurveyRows();
  void LatencyRows();
  // 100,000 items on one server and over 2,000 origins, against curl (speed_survey_rows.cpp).
  void Survey100kRows();
  void ImportRow();
  // Import and resume at 100,000 links (speed_import_rows.cpp).
  void Import100kRows();
  void MemoryRow();
  void FoldersRow();
  void ItemsRow();
  void WindowRow();
  // The window at 100,000 items (speed_window_rows.cpp).
  void Window100kRows();

  const std::vector<BKSpeedRow>& Rows() const { return m_vecRows; }
  const std::vector<std::string>& Notes() const { return m_vecNotes; }

 private:
  // Runs baseline and ours alternately, m_nRuns times each, and takes the
  // medians; false (with a note) when a run failed.
  bool Alternate(const std::function<bool(double&)>& baseline,
                 const std::function<bool(double&)>& ours, double& baseMedian, double& ourMedian);
  // Alternate, then the row of the medians, or a skipped row when a run
  // failed (the note says why); true when measured.
  bool TimedRow(const std::string& work, const std::string& baseline, double target, bool faster,
                const std::function<bool(double&)>& base, const std::function<bool(double&)>& ours);
  // Runs a program once; false (with a note naming `what`) unless it ended with 0.
  bool Run(const std::string& what, const BKRunRequest& request, BKRun& run);
  // Imports the export into a new program directory named name and removes it
  // again; false (with a note) unless it ended with 0 and made `links` items.
  bool Import(const std::string& file, long long links, const std::string& name, BKRun& run);
  BKRunRequest Veldrin(const std::string& home, std::vector<std::string> args) const;
  BKRunRequest Baseline(std::vector<std::string> args) const;
  // The window timing program under xvfb-run on home (its usage says what and rows).
  BKRunRequest WindowTiming(const std::string& home, const std::string& what, int rows) const;
  // The most connections one host had open during our runs, as a note.
  void NotePeak(const std::string& work, int peak);
  int Scaled(int full, int quick) const { return m_settings.m_bQuick ? quick : full; }
  std::string Dir(const std::string& name) const { return m_settings.m_strScratch + "/" + name; }
  BKSpeedServer& Server();
  // A program directory with one folder, Items, of count items (made once);
  // "" when it could not be written.
  std::string ItemsHome(int count);

  BKSpeedSettings m_settings;
  std::unique_ptr<BKSpeedServer> m_pServer;
  std::vector<BKSpeedRow> m_vecRows;
  std::vector<std::string> m_vecNotes;
  int m_nItemsHome = 0;  // items in ItemsHome's folder, 0 before it is made
};
