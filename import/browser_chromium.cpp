// The Chromium family's bookmarks: the JSON file "Bookmarks" of a profile,
// whose "roots" (bookmark bar, other, mobile) hold nodes of type "folder"
// (with "children") and "url". The file is read as a stream of JSON events, so
// a collection of any size takes no more memory than its tree.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "app/c_handle.h"
#include "import/browser_bookmarks.h"
#include "store/file_error.h"

using json = nlohmann::json;

namespace {

// Deeper than any browser nests (a hundred folders, each an object and its
// "children" array): what lies deeper is passed over.
constexpr size_t kMaxFrames = 2 * 100;

// Builds the tree as the parser reports what it reads. A node's members come
// in any order (the browser writes "children" before "name" and "type"), so
// each open object collects them and becomes a node when it closes.
class BKBookmarksSax : public nlohmann::json_sax<json> {
 public:
  // The roots by their key, in the file's order; empty ones too.
  std::vector<std::pair<std::string, BKBookmarkNode>> m_roots;
  bool m_bHasRoots = false;

  bool null() override { return Value({}); }
  bool boolean(bool) override { return Value({}); }
  bool number_integer(number_integer_t) override { return Value({}); }
  bool number_unsigned(number_unsigned_t) override { return Value({}); }
  bool number_float(number_float_t, const string_t&) override { return Value({}); }
  bool string(string_t& value) override { return Value(std::move(value)); }
  bool binary(binary_t&) override { return Value({}); }

  bool key(string_t& name) override {
    m_frames.back().m_strKey = std::move(name);
    return true;
  }

  bool start_object(std::size_t) override {
    Frame frame;
    frame.m_bObject = true;
    if (!m_frames.empty()) {
      const Frame& parent = m_frames.back();
      // Where this object sits decides what it can be.
      if (m_frames.size() == 1 && parent.m_strKey == "roots") {
        frame.m_role = Role::roots;
        m_bHasRoots = true;
      } else if (parent.m_role == Role::roots) {
        frame.m_role = Role::node;
        frame.m_strRootKey = parent.m_strKey;
      } else if (parent.m_role == Role::children && m_frames.size() < kMaxFrames) {
        frame.m_role = Role::node;
      }
    }
    m_frames.push_back(std::move(frame));
    return true;
  }

  bool end_object() override {
    Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    if (frame.m_role != Role::node) return true;
    BKBookmarkNode node;
    if (frame.m_strType == "url") {
      node = BKBookmarkNode::Link(std::move(frame.m_strName), std::move(frame.m_strURL));
    } else if (frame.m_strType == "folder" || !frame.m_strRootKey.empty()) {
      node = BKBookmarkNode::Folder(std::move(frame.m_strName));
      node.m_children = std::move(frame.m_children);
    } else {
      return true;  // a separator or a kind of node this program does not know
    }
    if (!frame.m_strRootKey.empty()) {
      m_roots.emplace_back(std::move(frame.m_strRootKey), std::move(node));
    } else {
      // A node's parent is the "children" array of an open folder.
      m_frames[m_frames.size() - 2].m_children.push_back(std::move(node));
    }
    return true;
  }

  bool start_array(std::size_t) override {
    Frame frame;
    if (!m_frames.empty() && m_frames.back().m_role == Role::node &&
        m_frames.back().m_strKey == "children")
      frame.m_role = Role::children;
    m_frames.push_back(std::move(frame));
    return true;
  }

  bool end_array() override {
    m_frames.pop_back();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Role { other, roots, node, children };
  struct Frame {
    bool m_bObject = false;
    Role m_role = Role::other;
    std::string m_strKey;      // the member being read, in an object
    std::string m_strRootKey;  // a root folder: its key in "roots"
    std::string m_strName, m_strType, m_strURL;
    std::vector<BKBookmarkNode> m_children;
  };

  // A plain value: only the strings of a node's name, type and url matter.
  bool Value(std::string text) {
    if (m_frames.empty()) return true;
    Frame& frame = m_frames.back();
    if (frame.m_role != Role::node) return true;
    if (frame.m_strKey == "name")
      frame.m_strName = std::move(text);
    else if (frame.m_strKey == "type")
      frame.m_strType = std::move(text);
    else if (frame.m_strKey == "url")
      frame.m_strURL = std::move(text);
    return true;
  }

  std::vector<Frame> m_frames;
};

}  // namespace

bool BKReadChromiumBookmarks(const std::string& profileDir, BKBookmarkNode& root,
                             std::string& why) {
  const std::string path = profileDir + "/Bookmarks";
  // Anything but a regular file is refused before it could block the read.
  // Any size is read: the stream holds only the tree.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  BKFileError error;
  error.m_strFileName = path;
  if (fd < 0 || fstat(fd, &st) != 0)
    error.m_cause = BKCauseFromErrno(errno);
  else if (!S_ISREG(st.st_mode))
    error.m_cause = BKFileCause::accessDenied;
  BKCHandle<std::FILE, std::fclose> file(error.m_cause == BKFileCause::none ? fdopen(fd, "rb")
                                                                            : nullptr);
  if (!file) {
    if (error.m_cause == BKFileCause::none) error.m_cause = BKCauseFromErrno(errno);
    if (fd >= 0) close(fd);
    why = path + ": " + error.Description();
    return false;
  }
  BKBookmarksSax sax;
  if (!json::sax_parse(file.get(), &sax) || !sax.m_bHasRoots) {
    why = path + " is no bookmark file of a Chromium-family browser";
    return false;
  }
  root = BKBookmarkNode::Folder("");
  // The bar first, as the browser shows it; then the others in the file's order.
  std::stable_partition(sax.m_roots.begin(), sax.m_roots.end(),
                        [](const auto& entry) { return entry.first == "bookmark_bar"; });
  for (auto& [key, folder] : sax.m_roots) {
    if (folder.m_strTitle.empty()) folder.m_strTitle = key;
    if (!folder.m_children.empty()) root.m_children.push_back(std::move(folder));
  }
  return true;
}
