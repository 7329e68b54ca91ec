// The terminal's item and folder commands: each call's exit status, what it
// says and what it leaves on disk; --json output of the listings.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/settings.h"
#include "store/doc.h"
#include "support/date_time.h"
#include "survey/survey_record.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

namespace fs = std::filesystem;

// A collection of BookMark\News\Known and BookMark\Top.
class BKTerminalHome {
 public:
  BKTerminalHome() {
    m_home.MakeFolder("BookMark\\News");
    Write("BookMark\\News", "Known", "http://127.0.0.1:1/known");
    Write("BookMark", "Top", "http://127.0.0.1:1/top");
  }
  void Write(const std::string& folder, const std::string& title, const std::string& url,
             BKDateTime updated = {}) {
    BKItem item;
    item.m_strTitle = title;
    item.m_strURL = url;
    item.m_stLastUpdate = updated;
    ASSERT_TRUE(m_doc.WriteItem(folder + "\\" + title, item));
  }
  BKRunResult Call(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", m_home.Dir()});
    return BKVeldrinProcess(m_home, args).Wait();
  }
  // The item's record, or an empty title when it is not there.
  BKItem Item(const std::string& itemRel) {
    BKItem item;
    if (fs::exists(m_doc.ItemFullPath(itemRel))) m_doc.ReadItem(itemRel, item);
    return item;
  }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

class TerminalCommands : public ::testing::Test, public BKTerminalHome {};

TEST(TerminalCommandTable, EachCommandDoesItsJobOrRefuses) {
  using Fixture = BKTerminalHome;
  using Check = std::function<void(Fixture&)>;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // exactly, when the call succeeds
    std::string err;  // a part of it, when refused
    Check check;
  };
  const std::string url = "http://127.0.0.1:1/a/b%20c/?q=1";
  const Case cases[] = {
      // add: the title made from the URL (its slashes as in an imported name).
      {{"add", url, "--into", "News", "--comment", "c"},
       0,
       "BookMark\\News\\127.0.0.1／a／b c\n",
       "",
       [&](Fixture& f) {
         const BKItem item = f.Item("BookMark\\News\\127.0.0.1／a／b c");
         EXPECT_EQ(item.m_strURL, url);
         EXPECT_EQ(item.m_strComment, "c");
         EXPECT_EQ(item.m_bSearchTaisyo, 1);
       }},
      {{"add", url, "--title", "T"},
       0,
       "BookMark\\T\n",
       "",
       [](Fixture& f) { EXPECT_FALSE(f.Item("BookMark\\T").m_strURL.empty()); }},
      // The same title in another letter case is the same item: refused, or replaced.
      {{"add", url, "--title", "known", "--into", "News"},
       1,
       "",
       "--force",
       [](Fixture& f) {
         EXPECT_EQ(f.Item("BookMark\\News\\Known").m_strURL, "http://127.0.0.1:1/known");
       }},
      {{"add", url, "--title", "known", "--into", "News", "--force"},
       0,
       "BookMark\\News\\known\n",
       "",
       [&](Fixture& f) {
         EXPECT_EQ(f.Item("BookMark\\News\\known").m_strURL, url);
         EXPECT_FALSE(fs::exists(f.m_home.BookMark() + "/News/Known.url"));
       }},
      {{"add", url, "--title", "a:b"}, 1, "", "はアイテム名に使用できません", nullptr},
      {{"add", url, "--into", "Missing"}, 1, "", "could not be read", nullptr},
      {{"add"}, 2, "", "one URL", nullptr},
      {{"add", url, "--into", "../x"}, 2, "", "leaves the collection", nullptr},
      {{"add", url, "--title"}, 2, "", "need a value", nullptr},
      // remove: every item named; one that is not there is told, the rest go.
      {{"remove", "News/Known", "Top"},
       0,
       "",
       "",
       [](Fixture& f) {
         EXPECT_FALSE(fs::exists(f.m_home.BookMark() + "/News/Known.url"));
         EXPECT_FALSE(fs::exists(f.m_home.BookMark() + "/Top.url"));
       }},
      {{"remove", "News/Nope", "News/Known"},
       1,
       "",
       "holds no item titled 'Nope'",
       [](Fixture& f) { EXPECT_FALSE(fs::exists(f.m_home.BookMark() + "/News/Known.url")); }},
      {{"remove"}, 2, "", "one ITEM at least", nullptr},
      {{"remove", "News/"}, 2, "", "names no item", nullptr},
      // mark and unmark: the survey-target flag only.
      {{"unmark", "BookMark/News/Known"},
       0,
       "",
       "",
       [](Fixture& f) {
         const BKItem item = f.Item("BookMark\\News\\Known");
         EXPECT_EQ(item.m_bSearchTaisyo, 0);
         EXPECT_EQ(item.m_strURL, "http://127.0.0.1:1/known");
       }},
      {{"mark", "Top"},
       0,
       "",
       "",
       [](Fixture& f) { EXPECT_EQ(f.Item("BookMark\\Top").m_bSearchTaisyo, 1); }},
      {{"mark", "News/Nope"}, 1, "", "holds no item", nullptr},
      {{"unmark", "/etc/x"}, 2, "", "absolute path", nullptr},
      // mkdir: into a folder that exists, by the tree's name rule.
      {{"mkdir", "News/Sub"},
       0,
       "",
       "",
       [](Fixture& f) { EXPECT_TRUE(fs::is_directory(f.m_home.BookMark() + "/News/Sub")); }},
      {{"mkdir", "News"}, 1, "", "", nullptr},
      {{"mkdir", "Missing/Sub"}, 1, "", "does not exist", nullptr},
      {{"mkdir", "a:b"}, 1, "", "はﾌｫﾙﾀﾞ名に使用できません", nullptr},
      {{"mkdir", "BookMark"}, 1, "", "there already", nullptr},
      {{"mkdir"}, 2, "", "one folder", nullptr},
      // export-bookmarks and import-browser refusals (their work has tests of its own).
      {{"export-bookmarks"}, 2, "", "takes a file", nullptr},
      {{"export-bookmarks", "out.html", "Missing"}, 1, "", "", nullptr},
      {{"import-browser", "opera"}, 2, "", "firefox or chromium", nullptr},
      {{"changed", "A", "B"}, 2, "", "one folder at most", nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    const BKRunResult run = f.Call(c.args);
    const std::string call = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << call << "\n" << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, c.out) << call;
    } else {
      EXPECT_NE(run.err, "") << call;
    }
    EXPECT_NE(run.err.find(c.err), std::string::npos) << call << "\n" << run.err;
    if (c.check) c.check(f);
  }
}

TEST_F(TerminalCommands, ChangedListsWhatTheLastSurveyFound) {
  Write("BookMark\\News", "Fresh", "http://u:secret@127.0.0.1:1/fresh",
        BKTime(2026, 12, 15, 9, 30, 0));
  Write("BookMark\\News", "Moved on", "http://127.0.0.1:1/now-elsewhere");
  Write("BookMark", "Old", "http://127.0.0.1:1/old", BKTime(2026, 12, 1, 0, 0, 0));
  // Before any survey nothing counts as changed.
  BKRunResult run = Call({"changed"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");

  // The record names what the survey counted; items deleted or given another
  // URL since then are no longer what it found.
  BKSurveyRecord record;
  record.m_strStarted = "2026-12-15T09:00:00+09:00";
  record.m_strEnded = "2026-12-15T09:01:00+09:00";
  record.m_nSurveyed = record.m_nUpdated = 4;
  record.m_vecItems = {
      {"BookMark\\News", "Fresh", "http://127.0.0.1:1/fresh", "2026/12/01 00:00:00",
       "2026/12/15 09:30:00", false},
      {"BookMark\\News", "Deleted", "http://127.0.0.1:1/deleted", "", "2026/12/15 09:30:00",
       false},
      {"BookMark\\News", "Moved on", "http://127.0.0.1:1/was-here", "", "2026/12/15 09:30:00",
       false},
      {"BookMark", "Old", "http://127.0.0.1:1/old", "", "2026/12/01 00:00:00", true}};
  std::string error;
  ASSERT_TRUE(BKWriteSurveyRecord(m_home.Dir() + "/LastSurvey.json", record, error)) << error;
  run = Call({"changed"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "BookMark\\News\tFresh\t2026/12/15 09:30:00\thttp://127.0.0.1:1/fresh\n"
            "BookMark\tOld\t2026/12/01 00:00:00\thttp://127.0.0.1:1/old\n");
  EXPECT_EQ(Call({"changed", "Missing"}).status, 1);

  run = Call({"changed", "News", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc["folder"], "BookMark\\News");
  EXPECT_EQ(doc["survey"]["started"], "2026-12-15T09:00:00+09:00");
  ASSERT_EQ(doc["items"].size(), 1u);
  EXPECT_EQ(doc["items"][0], nlohmann::json({{"folder", "BookMark\\News"},
                                             {"title", "Fresh"},
                                             {"url", "http://127.0.0.1:1/fresh"},
                                             {"comment", ""},
                                             {"lastUpdate", "2026-12-15T09:30:00+09:00"},
                                             {"target", true},
                                             {"status", ""},
                                             {"previousUpdate", "2026-12-01T00:00:00+09:00"},
                                             {"opened", false}}));

  // --since keeps the listing by time, whatever the record says.
  EXPECT_EQ(Call({"changed", "--since", "yesterday"}).status, 2);
  run = Call({"changed", "--since", "2026-12-15 09:30"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "BookMark\\News\tFresh\t2026/12/15 09:30:00\thttp://127.0.0.1:1/fresh\n");
  doc = nlohmann::json::parse(Call({"changed", "--since=2026-11-30", "--json"}).out);
  EXPECT_EQ(doc["items"].size(), 2u);
  EXPECT_TRUE(doc["survey"].is_null());

  // A damaged record is said so, not taken for "nothing changed".
  m_home.WriteFile("LastSurvey.json", "{\"version\": 1, \"items\": [");
  run = Call({"changed"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("record could not be read"), std::string::npos) << run.err;
}

TEST_F(TerminalCommands, FoldersAndItemsAsJson) {
  BKRunResult run = Call({"folders", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out),
            nlohmann::json::parse(
                R"({"folders": [{"folder": "BookMark"}, {"folder": "BookMark\\News"}]})"));

  // A title with characters JSON escapes, and an item never surveyed.
  Write("BookMark\\News", "Tab\there 'x' & <y>", "http://127.0.0.1:1/q");
  run = Call({"items", "News", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto doc = nlohmann::json::parse(run.out);
  ASSERT_EQ(doc["items"].size(), 2u);
  EXPECT_EQ(doc["items"][0]["title"], "Known");
  EXPECT_TRUE(doc["items"][0]["lastUpdate"].is_null());
  EXPECT_EQ(doc["items"][1]["title"], "Tab\there 'x' & <y>");
  EXPECT_EQ(Call({"items", "--json", "--bogus"}).status, 2);
}

}  // namespace
