/*
 * Checks the decoding of HTML character references with a table that pairs each input with the
 * exact text expected back, whether decoded or left as written.
 */
#include "import/html_references.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlReferences, DecodesWhatBrowsersWriteAndLeavesTheRest) {
  struct Row {
    std::string text, decoded;
  };
  // In "&&amp;;&#38;amp;" the first "&" starts no reference and stays, "&amp;" becomes "&", and
  // "&#38;" becomes an "&" that must not join the "amp;" after it, giving "&&;&amp;".
  const Row rows[] = {
      {"https://example.com/a?b=1&amp;c=2&amp;d=3", "https://example.com/a?b=1&c=2&d=3"},
      {"Q&amp;A &lt;b&gt; &quot;x&quot; &#39;y&#39; &apos;z&apos;", "Q&A <b> \"x\" 'y' 'z'"},
      {"&#8211;&#x2014;&#X2F;&#12354;&#x1F600;", "–—/あ😀"},
      {"&nbsp;&copy;&reg;&hellip;&mdash;&ndash;&lsquo;&rsquo;&ldquo;&rdquo;&eacute;",
       "\u00A0©®…—–‘’“”é"},
      // Not references, or none of a usable character: as written.
      {"AT&T & co &amp", "AT&T & co &amp"},
      {"&AMP; &unknown; &amp ; &#; &#x; &#12a; &#xG1;",
       "&AMP; &unknown; &amp ; &#; &#x; &#12a; &#xG1;"},
      {"&#0; &#10; &#x7F; &#150; &#xD800; &#x110000; &#99999999999999999999;",
       "&#0; &#10; &#x7F; &#150; &#xD800; &#x110000; &#99999999999999999999;"},
      {"&&amp;;&#38;amp;", "&&;&amp;"},  // decoded once, never twice
      {"", ""},
      {"日本語&amp;", "日本語&"},
  };
  // A mismatch doesn't end the loop, so one run reports every failing row by its input.
  for (const Row& row : rows) EXPECT_EQ(BKDecodeHtmlReferences(row.text), row.decoded) << row.text;
}

}  // namespace
