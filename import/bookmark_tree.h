#pragma once
// Bookmarks as a tree in memory: what the export writes and what a browser's
// own store is read into before it lands in the collection.

#include <string>
#include <vector>

struct BKBookmarkNode {
  bool m_bFolder = false;
  std::string m_strTitle;                  // UTF-8, as the browser or the collection has it
  std::string m_strURL;                    // links only
  std::string m_strComment;                // links only; may be empty
  std::vector<BKBookmarkNode> m_children;  // folders only, in their order

  static BKBookmarkNode Folder(std::string title) {
    BKBookmarkNode node;
    node.m_bFolder = true;
    node.m_strTitle = std::move(title);
    return node;
  }
  static BKBookmarkNode Link(std::string title, std::string url, std::string comment = {}) {
    BKBookmarkNode node;
    node.m_strTitle = std::move(title);
    node.m_strURL = std::move(url);
    node.m_strComment = std::move(comment);
    return node;
  }
};
