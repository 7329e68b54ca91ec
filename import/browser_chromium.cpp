// The Chromium family's bookmarks: the JSON file "Bookmarks" of a profile,
// whose "roots" (bookmark bar, other, mobile) hold nodes of type "folder"
// (with "children") and "url".

#include <nlohmann/json.hpp>

#include "import/browser_bookmarks.h"
#include "store/file_error.h"
#include "store/text_file.h"

// Ordered: the roots after the bar keep the order of the file.
using json = nlohmann::ordered_json;

namespace {

// Deeper than any browser nests.
constexpr int kMaxDepth = 100;

std::string StringField(const json& node, const char* key) {
  const auto found = node.find(key);
  return found != node.end() && found->is_string() ? found->get<std::string>() : "";
}

void Fill(const json& folder, BKBookmarkNode& node, int depth) {
  const auto children = folder.find("children");
  if (depth > kMaxDepth || children == folder.end() || !children->is_array()) return;
  for (const json& child : *children) {
    if (!child.is_object()) continue;
    const std::string type = StringField(child, "type");
    if (type == "url") {
      node.m_children.push_back(
          BKBookmarkNode::Link(StringField(child, "name"), StringField(child, "url")));
    } else if (type == "folder") {
      node.m_children.push_back(BKBookmarkNode::Folder(StringField(child, "name")));
      Fill(child, node.m_children.back(), depth + 1);
    }
  }
}

}  // namespace

bool BKReadChromiumBookmarks(const std::string& profileDir, BKBookmarkNode& root,
                             std::string& why) {
  const std::string path = profileDir + "/Bookmarks";
  std::string bytes;
  BKFileError error;
  if (!BKReadWholeFile(path, bytes, error)) {
    why = path + ": " + error.Description();
    return false;
  }
  const json document = json::parse(bytes, nullptr, false);
  const json* roots = nullptr;
  if (document.is_object() && document.contains("roots") && document["roots"].is_object())
    roots = &document["roots"];
  if (!roots) {
    why = path + " is no bookmark file of a Chromium-family browser";
    return false;
  }
  root = BKBookmarkNode::Folder("");
  // The bar first, as the browser shows it; then the others in the file's order.
  std::vector<std::string> keys{"bookmark_bar"};
  for (const auto& [key, value] : roots->items()) {
    if (key != "bookmark_bar") keys.push_back(key);
  }
  for (const std::string& key : keys) {
    const auto found = roots->find(key);
    if (found == roots->end() || !found->is_object()) continue;
    std::string name = StringField(*found, "name");
    BKBookmarkNode folder = BKBookmarkNode::Folder(name.empty() ? key : name);
    Fill(*found, folder, 1);
    if (!folder.m_children.empty()) root.m_children.push_back(std::move(folder));
  }
  return true;
}
