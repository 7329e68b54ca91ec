#include "cli/folder_arg.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderArgTest, InsideTheCollectionOnly) {
  struct Case {
    const char* arg;
    bool ok;
    const char* rel;
  };
  const Case cases[] = {
      {"BookMark", true, "BookMark"},
      {"News", true, "BookMark\\News"},
      {"News/Tech", true, "BookMark\\News\\Tech"},
      {"BookMark/News", true, "BookMark\\News"},
      {"BookMark\\News\\", true, "BookMark\\News"},
      {"./BookMark//News/.", true, "BookMark\\News"},
      {"News/BookMark", true, "BookMark\\News\\BookMark"},
      {"bookmark", true, "BookMark\\bookmark"},  // names are case-sensitive here
      {"..", false, ""},
      {"../..", false, ""},
      {"BookMark/../..", false, ""},
      {"News\\..\\..\\x", false, ""},
      {"/abs", false, ""},
      {"\\abs", false, ""},
      {"", false, ""},
      {"/", false, ""},
      {".", false, ""},
  };
  for (const Case& c : cases) {
    std::string rel;
    testing::internal::CaptureStderr();
    EXPECT_EQ(BKFolderArg(c.arg, rel), c.ok) << c.arg;
    std::string err = testing::internal::GetCapturedStderr();
    if (c.ok) {
      EXPECT_EQ(rel, c.rel) << c.arg;
      EXPECT_EQ(err, "") << c.arg;
    } else {
      EXPECT_NE(err.find("inside the collection"), std::string::npos) << c.arg << ": " << err;
    }
  }
}

}  // namespace
