// Reading a bookmark file in blocks gives the lines of the whole file decoded
// at once, whatever the encoding and wherever a block ends.

#include "import/bookmark_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "import/netscape_importer.h"
#include "store/text_file.h"
#include "support/scratch_dir.h"

namespace {

std::vector<std::string> ReadLines(const std::string& path, bool& failed) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  BKBookmarkReader reader(fd);
  std::vector<std::string> lines;
  std::string line;
  if (reader.Start()) {
    while (reader.Next(line)) lines.push_back(line);
  }
  failed = reader.Failed();
  close(fd);
  return lines;
}

// Lines long enough that the file spans several blocks and lines cross their ends.
std::string Long(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line + std::to_string(i) + "\r\n";
  return text;
}

TEST(BookmarkReaderTest, GivesTheLinesOfTheWholeText) {
  const std::string utf8Header =
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n<DL><p>\n";
  const std::string cp932Title = "\x83\x79\x81\x5B\x83\x57";  // ページ, 0x5C inside
  const std::vector<std::string> files = {
      "",
      "\n",
      "one line without an end",
      "a\r\nb\n\nc\r",
      "\xEF\xBB\xBF<DL>\n\xE6\x97\xA5\xFF\n",  // BOM: UTF-8, the bad byte replaced
      utf8Header + "<A HREF=\"x\">\xE6\x97\xA5\xFF</A>\n",
      "<DL>\n<A HREF=\"x\">\xE6\x97\xA5\xE6\x9C\xAC</A>\n",  // valid UTF-8 without a word
      "<DL>\n<A HREF=\"x\">" + cp932Title + "</A>\n",        // CP932
      utf8Header + Long("<A HREF=\"http://example.com/\">\xE6\x97\xA5\xE6\x9C\xAC ", 60000),
      Long("<DT><A HREF=\"http://example.com/\">" + cp932Title + " ", 60000) + "last",
      "<DL>\n" + std::string(3 << 20, 'x') + "\n<A>\n",  // one line longer than a block
  };
  BKScratchDir dir;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    BKWriteTestFile(dir.Path("b.html"), files[i]);
    bool failed = true;
    EXPECT_EQ(ReadLines(dir.Path("b.html"), failed),
              BKSplitLines(BKNetscapeImporter::DecodeBookmarkText(files[i])));
    EXPECT_FALSE(failed);
  }
}

// A file written without line breaks: each entry's tag starts a line of its own.
TEST(BookmarkReaderTest, EntryTagsInsideALineStartLinesOfTheirOwn) {
  const struct {
    std::string file;
    std::vector<std::string> lines;
  } rows[] = {
      {"<DL><p><DT><A HREF=\"x\">a</A><DD>note<dt><H3>F</H3><dl><p></DL><p>\r\n",
       {"<DL><p>", "<DT><A HREF=\"x\">a</A>", "<DD>note", "<dt><H3>F</H3>", "<dl><p>", "</DL><p>"}},
      // An indent before a tag keeps it on its line.
      {"  <DD>text\n\t<DT><A>x</A>  <DD>y", {"  <DD>text", "\t<DT><A>x</A>  ", "<DD>y"}},
      // Only those tags, and only whole ones.
      {"<A>x<DTX><B></dd><DLx</DL", {"<A>x<DTX><B></dd><DLx", "</DL"}},
      // A heading starts a line unless it is the entry's own.
      {"<!DOCTYPE x><H1>M</H1><DT> <h3>F</h3><HR><H7>",
       {"<!DOCTYPE x>", "<H1>M</H1>", "<DT> <h3>F</h3><HR><H7>"}},
  };
  BKScratchDir dir;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    BKWriteTestFile(dir.Path("b.html"), row.file);
    bool failed = true;
    EXPECT_EQ(ReadLines(dir.Path("b.html"), failed), row.lines);
  }
}

}  // namespace
