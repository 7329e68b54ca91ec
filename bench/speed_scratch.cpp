/*
 * Generates benchmark input on disk: item files, nested item folders, program directories and one
 * large bookmark export. The content depends only on the arguments, so equal calls give equal
 * bytes. The item writers share one formatter for content, one for numbered names and one write
 * helper, while the export streams through stdio. On failure they leave what was already written.
 */
#include "bench/speed_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// Pads n with zeros to at least width digits, so names sort in numeric order while n fits: item, 7
// and 5 give item00007.
std::string Numbered(const char* prefix, int n, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, width, n);
  return text;
}

}  // namespace

std::string BKSpeedItemBytes(const std::string& url) {
  return "[InternetShortcut]\r\nURL=" + url +
         "\r\nLAST_UPDATE=2001/02/03 04:05:06\r\nCOMMENT=\r\nSEARCHED_STATUS=\r\n"
         "SEARCH_TAISYO=1\r\n";
}

bool BKSpeedWriteFile(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close comes first in the condition, so the descriptor is released even after a short or failed
  // write, and an error reported only at close also fails the call.
  return close(fd) == 0 && ok;
}

bool BKSpeedMakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return !ec;
}

void BKSpeedRemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

long long BKSpeedCountItems(const std::string& folder) {
  long long count = 0;
  std::error_code ec;
  // An iteration error ends the loop without throwing; the count so far is returned, 0 for a
  // folder that does not exist.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == ".url") ++count;
  }
  return count;
}

bool BKSpeedMakeHome(const std::string& dir, const std::string& settings) {
  return BKSpeedMakeDirs(dir + "/Data/BookMark") &&
         (settings.empty() || BKSpeedWriteFile(dir + "/Veldrin.conf", settings));
}

bool BKSpeedWriteItems(const std::string& folder, const std::vector<std::string>& urls,
                       std::vector<std::string>* paths) {
  if (!BKSpeedMakeDirs(folder)) return false;
  for (size_t i = 0; i < urls.size(); ++i) {
    const std::string path = folder + "/" + Numbered("item", static_cast<int>(i), 5) + ".url";
    if (!BKSpeedWriteFile(path, BKSpeedItemBytes(urls[i]))) return false;
    if (paths) paths->push_back(path);
  }
  return true;
}

bool BKSpeedWriteFolderTree(const std::string& root, int count, int top, int items) {
  auto fill = [items](const std::string& folder, int n) {
    // An existing folder is accepted, but its parent must exist, which is why each top folder is
    // filled before those below it.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    for (int i = 0; i < items; ++i) {
      const std::string url =
          "http://www.example.com/" + std::to_string(n) + "/" + std::to_string(i) + ".html";
      if (!BKSpeedWriteFile(folder + "/" + Numbered("page", i, 3) + ".url", BKSpeedItemBytes(url)))
        return false;
    }
    return true;
  };
  if (!BKSpeedMakeDirs(root)) return false;
  // count includes the top folders: count 10 and top 3 leave 7, shared out as 3, 2 and 2. made
  // runs on over both levels, so the URLs differ from folder to folder.
  const int below = count - top;
  int made = 0;
  for (int t = 0; t < top; ++t) {
    const std::string folder = root + "/" + Numbered("Top", t, 3);
    if (!fill(folder, made++)) return false;
    // Spread the rest evenly: the first (below % top) tops take one more.
    const int mine = below / top + (t < below % top ? 1 : 0);
    for (int b = 0; b < mine; ++b) {
      if (!fill(folder + "/" + Numbered("Sub", b, 4), made++)) return false;
    }
  }
  return true;
}

long long BKSpeedWriteExport(const std::string& path, int folders, int links, int iconBytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::string icon;
  if (iconBytes > 0) {
    icon = " ICON=\"data:image/png;base64,";
    // Base64 text of no particular picture; the reader only carries it along.
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 7 and 64 share no factor, so each run of 64 characters uses the whole alphabet once; i / 64
    // shifts the next run by one, so i = 0 gives A and i = 64 gives B.
    for (int i = 0; i < iconBytes; ++i) icon += kAlphabet[(i * 7 + i / 64) % 64];
    icon += "==\"";
  }
  std::string chunk =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks Menu</H1>\n\n<DL><p>\n";
  for (int d = 0; d < folders; ++d) {
    chunk += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000001\">フォルダ " +
             std::to_string(d) + "</H3>\n    <DL><p>\n";
    for (int l = 0; l < links; ++l) {
      const std::string n = std::to_string(d) + "-" + std::to_string(l);
      chunk += "        <DT><A HREF=\"http://www.example.com/section/" + n +
               "/index.html?from=bookmarks\" ADD_DATE=\"1700000000\" "
               "LAST_MODIFIED=\"1700000001\"" +
               icon + ">ページの題名 " + n + " ニュースと話題</A>\n";
    }
    chunk += "    </DL><p>\n";
    // Written once per folder, so memory holds one folder's text at a time; the heading goes out
    // with the first.
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) {
      std::fclose(f);
      return 0;
    }
    chunk.clear();
  }
  chunk += "</DL>\n";
  const bool written = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
  // The size is taken before fclose but returned only if fclose, which flushes the buffered rest,
  // succeeds.
  const long long size = written ? static_cast<long long>(std::ftell(f)) : 0;
  return std::fclose(f) == 0 ? size : 0;
}
