/*
 * Does the bare network and file work that the speed table holds veldrin against. BKRunBaseline
 * picks a worker by its first argument and the exact argument count, and the worker's result
 * becomes the exit status, so a failure reaches the bench as a non-zero exit. HeadLoop uses one
 * curl handle for its whole list, counts failures and goes on; Write and ReadFolder stop at the
 * first step they find failed.
 */
#include "bench/speed_baselines.h"

#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "bench/speed_scratch.h"

namespace {

// libcurl calls this for each header line and does not end the data with a null, so the length
// comes from size * count. Returning any other number would make libcurl abort the transfer.
size_t KeepLastModified(char* data, size_t size, size_t count, void* user) {
  const std::string line(data, size * count);
  constexpr const char kName[] = "last-modified:";
  // sizeof counts the terminating null, so the name is 14 characters long.
  if (line.size() > sizeof kName - 1) {
    std::string name = line.substr(0, sizeof kName - 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (name == kName) *static_cast<std::string*>(user) = line.substr(sizeof kName - 1);
  }
  return size * count;
}

int HeadLoop(const std::string& list) {
  std::ifstream in(list);
  if (!in) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  CURL* curl = handle.get();
  std::string lastModified;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: text/*");
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "Veldrin");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepLastModified);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &lastModified);
  int failures = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    const std::string url = line.substr(0, tab);
    // The string is shared by all transfers; without this an answer lacking the header would pass
    // on the previous page's date.
    lastModified.clear();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (curl_easy_perform(curl) != CURLE_OK) ++failures;
    // With no tab, substr above has already taken the whole line as the URL and there is no file
    // to rewrite.
    if (tab == std::string::npos) continue;
    const std::string path = line.substr(tab + 1), temp = path + ".tmp";
    if (!BKSpeedWriteFile(temp, BKSpeedItemBytes(url) + "X-LAST-MODIFIED=" + lastModified) ||
        rename(temp.c_str(), path.c_str()) != 0)
      ++failures;
  }
  handle.reset();
  curl_slist_free_all(headers);
  curl_global_cleanup();
  return failures == 0 ? 0 : 1;
}

// mkdir fails on a folder that exists, so dir must exist and hold none of these folders yet.
int Write(const std::string& dir, int folders, int links) {
  for (int f = 0; f < folders; ++f) {
    const std::string folder = dir + "/folder " + std::to_string(f);
    if (mkdir(folder.c_str(), 0755) != 0) return 1;
    for (int l = 0; l < links; ++l) {
      const std::string n = std::to_string(f) + "-" + std::to_string(l);
      if (!BKSpeedWriteFile(folder + "/ページの題名 " + n + " ニュースと話題.url",
                            BKSpeedItemBytes("http://www.example.com/section/" + n +
                                             "/index.html?from=bookmarks")))
        return 1;
    }
  }
  return 0;
}

int ReadFolder(const std::string& dir) {
  struct Closer {
    void operator()(DIR* d) const { closedir(d); }
  };
  std::unique_ptr<DIR, Closer> d(opendir(dir.c_str()));
  if (!d) return 1;
  std::vector<std::string> names;
  while (dirent* e = readdir(d.get())) {
    const std::string name = e->d_name;
    // The size must exceed 4, so a file called just ".url" is left out.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".url") == 0) names.push_back(name);
  }
  // readdir gives no useful order.
  std::sort(names.begin(), names.end());
  std::string bytes;
  for (const std::string& name : names) {
    int fd = open((dir + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    char buffer[4096];
    ssize_t got;
    bytes.clear();
    while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
    close(fd);
    std::printf("%s\t%zu\n", name.c_str(), bytes.size());
  }
  return 0;
}

}  // namespace

int BKRunBaseline(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "start") return 0;
  if (args.size() == 2 && args[0] == "head-loop") return HeadLoop(args[1]);
  if (args.size() == 4 && args[0] == "write")
    return Write(args[1], std::stoi(args[2]), std::stoi(args[3]));
  if (args.size() == 2 && args[0] == "read-folder") return ReadFolder(args[1]);
  std::fprintf(stderr, "veldrin_speed: unknown baseline\n");
  return 2;
}
