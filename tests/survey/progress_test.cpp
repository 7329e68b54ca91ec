// The progress model: each observer hears every change until it is removed
// (a window gone before the model must never be called), and a cancel sticks.

#include "survey/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class BKNamedObserver : public BKProgressObserver {
 public:
  BKNamedObserver(std::vector<std::string>& log, std::string name)
      : m_log(log), m_strName(std::move(name)) {}
  void OnProgressChanged(const BKProgress& progress) override {
    m_log.push_back(m_strName + " " + std::to_string(progress.GetProgress()) + " " +
                    std::to_string(progress.m_nDone) + "/" + std::to_string(progress.m_nTotal));
  }
  void OnStatusLineChanged(const BKProgress& progress) override {
    m_log.push_back(m_strName + " " + progress.GetStatusLine());
  }

 private:
  std::vector<std::string>& m_log;
  std::string m_strName;
};

TEST(ProgressTest, ObserversHearEveryChangeUntilRemoved) {
  std::vector<std::string> log;
  BKProgress progress;
  BKNamedObserver dialog(log, "dialog"), line(log, "line");
  progress.AddObserver(dialog);
  progress.AddObserver(line);
  progress.m_nTotal = 4;
  progress.m_nDone = 1;
  EXPECT_EQ(progress.SetProgress(40), 0);
  EXPECT_EQ(progress.SetProgress(40), 40);  // an unchanged position is heard too
  progress.SetStatusLine("http://127.0.0.1/\nok");
  progress.RemoveObserver(dialog);
  EXPECT_EQ(progress.SetProgress(100), 40);
  EXPECT_EQ(log, (std::vector<std::string>{"dialog 40 1/4", "line 40 1/4", "dialog 40 1/4",
                                           "line 40 1/4", "dialog http://127.0.0.1/\nok",
                                           "line http://127.0.0.1/\nok", "line 100 1/4"}));
  EXPECT_FALSE(progress.IsCancelled());
  progress.Cancel();
  progress.SetProgress(100);
  EXPECT_TRUE(progress.IsCancelled());
}

}  // namespace
