#include "import/netscape_exporter.h"

#include "app/message.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/text_file.h"

namespace {

// Text and attribute values alike: the four characters markup reads, and line
// breaks, which would end an entry of this line-based format.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
      case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

void WriteChildren(const BKBookmarkNode& folder, const std::string& indent, std::string& out) {
  out += indent + "<DL><p>\n";
  const std::string inner = indent + "    ";
  for (const BKBookmarkNode& node : folder.m_children) {
    if (node.m_bFolder) {
      out += inner + "<DT><H3>" + Escaped(node.m_strTitle) + "</H3>\n";
      WriteChildren(node, inner, out);
      continue;
    }
    out += inner + "<DT><A HREF=\"" + Escaped(node.m_strURL) + "\">" + Escaped(node.m_strTitle) +
           "</A>\n";
    if (!node.m_strComment.empty()) out += inner + "<DD>" + Escaped(node.m_strComment) + "\n";
  }
  out += indent + "</DL><p>\n";
}

std::string LastComponent(const std::string& rel) {
  const size_t slash = rel.rfind('\\');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

}  // namespace

std::string BKNetscapeBookmarkText(const BKBookmarkNode& root) {
  std::string out =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n";
  WriteChildren(root, "", out);
  return out;
}

bool BKReadBookmarkTree(const CBKDoc& doc, const std::string& folderRel, BKBookmarkNode& root) {
  root = BKBookmarkNode::Folder(LastComponent(folderRel));
  std::vector<std::string> below;
  if (!doc.GetFoldersBelow(folderRel, below)) {
    BKMessageBox(folderRel + "が取得できませんでした");
    return false;
  }
  // The walk lists parents before children, depth first: a stack of the open
  // folders finds each one's parent.
  std::vector<std::pair<std::string, BKBookmarkNode*>> open{{folderRel, &root}};
  const auto readItems = [&](const std::string& rel, BKBookmarkNode& node) {
    BKItemList items;
    if (!doc.ReadFolderItems(rel, items)) {
      BKMessageBox(rel + "が取得できませんでした");
      return false;
    }
    for (const BKItem& item : items)
      node.m_children.push_back(
          BKBookmarkNode::Link(item.m_strTitle, item.m_strURL, item.m_strComment));
    return true;
  };
  // A folder's items follow its subfolders, so they are read when it closes.
  const auto close = [&]() {
    const bool ok = readItems(open.back().first, *open.back().second);
    open.pop_back();
    return ok;
  };
  for (const std::string& rel : below) {
    if (rel == folderRel) continue;  // the walk lists its start too
    while (rel.compare(0, open.back().first.size() + 1, open.back().first + "\\") != 0) {
      if (!close()) return false;
    }
    BKBookmarkNode* parent = open.back().second;
    parent->m_children.push_back(BKBookmarkNode::Folder(LastComponent(rel)));
    open.emplace_back(rel, &parent->m_children.back());
  }
  while (!open.empty()) {
    if (!close()) return false;
  }
  return true;
}

bool BKExportBookmarks(const CBKDoc& doc, const std::string& folderRel, const std::string& path) {
  BKBookmarkNode root;
  if (!BKReadBookmarkTree(doc, folderRel, root)) return false;
  BKFileError error;
  bool openFailed = false;
  if (BKReplaceFileAtomic(path, BKNetscapeBookmarkText(root), error, &openFailed)) return true;
  if (openFailed)
    BKShowOpenError(error);
  else
    BKShowIoError(error);
  return false;
}
