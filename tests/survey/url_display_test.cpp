#include "survey/url_display.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlDisplayTest, UserInfoIsLeftOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://user:secret@host/page", "http://host/page"},
      {"http://user@host:8080/", "http://host:8080/"},
      {"HTTP://u:p@host", "HTTP://host"},
      {"http://u:p@ss@host/a@b", "http://host/a@b"},  // the last '@' of the authority
      {"http://u:p@host?q=a@b#c@d", "http://host?q=a@b#c@d"},
      {"http://:secret@host/", "http://host/"},
      {"http://u:p@bad host/", "http://bad host/"},  // no valid URL: still hidden
      {"//u:p@host/", "//host/"},
      {"http://host/path@x", "http://host/path@x"},  // '@' outside the authority
      {"http://host/", "http://host/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"not a url @ all", "not a url @ all"},
      {"", ""},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(BKUrlForDisplay(url), shown) << url;
}

}  // namespace
