#include "import/netscape_exporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "app/message.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/file_update.h"
#include "store/text_file.h"
#include "store/write_temp.h"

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

namespace {

// Replaces the export file with text whatever its size: an export is no item,
// so the item reader's limit does not apply and the old content is never read.
// Another program's lock is waited for briefly, a read-only file, a folder or
// a FIFO is refused at the open, and the new file takes the place of the old
// whole or not at all. *openFailed tells an open failure from a write failure.
bool ReplaceExportFile(const std::string& path, const std::string& text, BKFileError& error,
                       bool& openFailed) {
  const std::string target = BKWriteTargetOf(path);
  error.m_strFileName = path;
  openFailed = true;
  BKLockedFile old;
  BKLockRule rule;
  rule.m_nWaitMs = kBKLockWaitMs;
  rule.m_bRegularOnly = true;
  mode_t mode = 0;
  if (old.Open(target, O_RDONLY, error, rule)) {
    const struct stat& st = old.Stat();
    // A file without any write permission is read-only even for root.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      error.m_cause = BKFileCause::accessDenied;
      return false;
    }
    mode = st.st_mode & 07777;
  } else if (error.m_cause != BKFileCause::fileNotFound) {
    error.m_strFileName = path;
    return false;
  }
  error = BKFileError{};
  error.m_strFileName = path;
  BKWriteTemp temp;
  if (!temp.Create(BKParentDir(target))) {
    error.m_cause = BKCauseFromErrno(errno);
    return false;
  }
  openFailed = false;
  const bool written = BKWriteAll(temp.Fd(), text) && (mode == 0 || fchmod(temp.Fd(), mode) == 0) &&
                       fsync(temp.Fd()) == 0 && temp.RenameOver(target);
  if (!written) {
    error.m_cause = BKCauseFromErrno(errno);
    return false;
  }
  // The new name durable too.
  const int dir = open(BKParentDir(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace

bool BKExportBookmarks(const CBKDoc& doc, const std::string& folderRel, const std::string& path) {
  BKBookmarkNode root;
  if (!BKReadBookmarkTree(doc, folderRel, root)) return false;
  BKFileError error;
  bool openFailed = false;
  if (ReplaceExportFile(path, BKNetscapeBookmarkText(root), error, openFailed)) return true;
  if (openFailed)
    BKShowOpenError(error);
  else
    BKShowIoError(error);
  return false;
}
