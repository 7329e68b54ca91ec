// The bookmark-file export: escaped text that browsers read, and a round trip
// through the import that gives back the same folders and items.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "import/netscape_exporter.h"
#include "import/netscape_importer.h"
#include "store/doc.h"
#include "store/text_file.h"
#include "support/temp_home.h"
#include "support/veldrin_process.h"

namespace {

// Titles, URLs and comments as lines "folder|title|url|comment", depth first, for comparing trees.
void Flatten(const BKBookmarkNode& node, const std::string& path, std::vector<std::string>& out) {
  for (const BKBookmarkNode& child : node.m_children) {
    if (child.m_bFolder) {
      out.push_back(path + "/" + child.m_strTitle + "/");
      Flatten(child, path + "/" + child.m_strTitle, out);
    } else {
      out.push_back(path + "|" + child.m_strTitle + "|" + child.m_strURL + "|" +
                    child.m_strComment);
    }
  }
}

class NetscapeExport : public ::testing::Test {
 protected:
  void Write(const std::string& itemRel, const std::string& url, const std::string& comment = "") {
    BKItem item;
    item.m_strURL = url;
    item.m_strComment = comment;
    ASSERT_TRUE(m_doc.WriteItem(itemRel, item));
  }
  std::vector<std::string> Tree(const std::string& rel) {
    BKBookmarkNode root;
    EXPECT_TRUE(BKReadBookmarkTree(m_doc, rel, root));
    std::vector<std::string> lines;
    Flatten(root, "", lines);
    return lines;
  }
  BKTempHome m_home;
  CBKDoc m_doc{m_home.DataDir()};
};

TEST_F(NetscapeExport, EscapesWhatMarkupWouldRead) {
  BKBookmarkNode root = BKBookmarkNode::Folder("");
  root.m_children.push_back(BKBookmarkNode::Folder("R&D <new>"));
  root.m_children.back().m_children.push_back(
      BKBookmarkNode::Link("\"Quotes\" & 日本語", "http://127.0.0.1:1/?a=1&b=\"2\"", "line\none"));
  const std::string text = BKNetscapeBookmarkText(root);
  EXPECT_EQ(text.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n", 0), 0u);
  EXPECT_NE(text.find("charset=UTF-8"), std::string::npos);
  EXPECT_NE(text.find("<DT><H3>R&amp;D &lt;new&gt;</H3>\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<DT><A HREF=\"http://127.0.0.1:1/?a=1&amp;b=&quot;2&quot;\">"
                      "&quot;Quotes&quot; &amp; 日本語</A>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<DD>line one\n"), std::string::npos);
}

// Export a branch, import the file into another folder: the same folders
// (an empty one too) and the same items with their URLs and comments.
TEST_F(NetscapeExport, ExportThenImportGivesTheSameFoldersAndItems) {
  // Names hold "&" and what reads as a reference; URLs what markup reads.
  m_home.MakeFolder("BookMark\\Src\\R&D 1");
  m_home.MakeFolder("BookMark\\Src\\R&D 1\\Deep");
  m_home.MakeFolder("BookMark\\Src\\Empty");
  m_home.MakeFolder("BookMark\\Dst");
  Write("BookMark\\Src\\Top 'one' &amp", "http://127.0.0.1:1/top?x=1&y=<\"2\">", "a comment");
  Write("BookMark\\Src\\R&D 1\\ニュース ＆ more", "http://127.0.0.1:1/日本",
        "<b>太字</b> & &amp; a=b  ");
  Write("BookMark\\Src\\R&D 1\\Deep\\x", "http://127.0.0.1:1/x#frag", "two\nlines");
  Write("BookMark\\Src\\Empty", "http://127.0.0.1:1/beside-its-namesake");

  const std::string file = m_home.Dir() + "/out.html";
  // Through the terminal command, as a user runs it.
  const BKRunResult run =
      BKVeldrinProcess(m_home, {"--home", m_home.Dir(), "export-bookmarks", file, "Src"}).Wait();
  ASSERT_EQ(run.status, 0) << run.err;
  BKNetscapeImporter importer("BookMark\\Dst", m_doc);
  ASSERT_TRUE(importer.Import(file));
  EXPECT_EQ(importer.Counts().m_nFailed, 0);
  const std::vector<std::string> source = Tree("BookMark\\Src");
  EXPECT_EQ(source.size(), 7u);
  EXPECT_EQ(Tree("BookMark\\Dst"), source);
  EXPECT_NE(
      std::find(source.begin(), source.end(), "/R&D 1/Deep|x|http://127.0.0.1:1/x#frag|two lines"),
      source.end());
}

// The export file is no item: an earlier one of any size is replaced.
TEST_F(NetscapeExport, ReplacesAnEarlierExportOfAnySize) {
  Write("BookMark\\A", "http://127.0.0.1:1/a");
  const std::string path = m_home.Dir() + "/out.html";
  m_home.WriteFile("out.html", std::string(3 << 20, 'x'));
  BKRunResult run =
      BKVeldrinProcess(m_home, {"--home", m_home.Dir(), "export-bookmarks", path}).Wait();
  ASSERT_EQ(run.status, 0) << run.err;
  std::string text;
  BKFileError error;
  ASSERT_TRUE(BKReadWholeFile(path, text, error));
  EXPECT_LT(text.size(), 4096u);
  EXPECT_NE(text.find("HREF=\"http://127.0.0.1:1/a\""), std::string::npos);
}

}  // namespace
