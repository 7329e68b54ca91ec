#include "import/import_folder.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "import/bookmark_name.h"
#include "store/ascii_case.h"
#include "store/doc.h"
#include "store/folder_walk.h"
#include "store/item.h"

namespace {

std::string Folded(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = BKLowerAscii(c);
  return key;
}

}  // namespace

BKImportFolder::BKImportFolder(std::string dataDir, std::string rel, Earlier earlier)
    : m_strDataDir(std::move(dataDir)), m_strRel(std::move(rel)), m_earlier(earlier) {
  BKFullPath(m_strDataDir, m_strRel, m_strFull);
}

BKImportFolder::Place BKImportFolder::PlaceLink(const std::string& name, const std::string& url,
                                                std::string& chosen, bool recorded) {
  if (!BKFitImportItemName(m_strRel, name, "", chosen)) return Place::tooLong;
  const std::string base = Folded(chosen);
  if (m_earlier == Earlier::listed && !m_bListed) ListEarlierItems();
  if (m_earlier != Earlier::none && !recorded && ClaimEarlier(base, url, chosen))
    return Place::present;
  const bool probe = m_earlier == Earlier::probed && !recorded;
  if (IsFree(base)) {
    if (const std::optional<Place> place = Take(base, url, chosen, probe)) return *place;
  }
  // Every number below next is taken, so a folder of many links of one title
  // costs one step per link, not one per earlier link.
  int& next = m_mapNext[base];
  if (next < 2) next = 2;
  for (;; ++next) {
    if (!BKFitImportItemName(m_strRel, name, " (" + std::to_string(next) + ")", chosen)) {
      return Place::tooLong;
    }
    const std::string key = Folded(chosen);
    if (!IsFree(key)) continue;
    if (const std::optional<Place> place = Take(key, url, chosen, probe)) {
      ++next;
      return *place;
    }
  }
}

std::optional<BKImportFolder::Place> BKImportFolder::Take(const std::string& key,
                                                          const std::string& url,
                                                          const std::string& chosen, bool probe) {
  switch (probe ? ProbeName(chosen, url) : Probe::absent) {
    case Probe::absent: m_setTaken.insert(key); return Place::fresh;
    case Probe::same: m_setTaken.insert(key); return Place::present;
    case Probe::other: return std::nullopt;
  }
  return std::nullopt;
}

// The earlier run gave this link this very name if it wrote it at all; an
// item of another URL there is someone else's, and is left alone.
BKImportFolder::Probe BKImportFolder::ProbeName(const std::string& name, const std::string& url) {
  const std::string path = m_strFull + "/" + name + ".url";
  struct stat st;
  // A folder that cannot be looked at cannot be written either: the write tells.
  if (lstat(path.c_str(), &st) != 0) return Probe::absent;
  BKItem item;
  const bool read = S_ISREG(st.st_mode) && item.Read(path);
  if (read && item.m_strURL == url) return Probe::same;
  NoteEarlier(name, read ? &item.m_strURL : nullptr);
  m_bDiverged = true;
  return Probe::other;
}

bool BKImportFolder::PlaceFolder(const std::string& title, std::string& chosen) {
  if (const auto known = m_mapFolders.find(title); known != m_mapFolders.end()) {
    chosen = known->second;
    return true;
  }
  if (!BKFitImportFolderName(m_strRel, title, "", chosen)) return false;
  // Two titles shortened alike stay two folders.
  for (int next = 2; m_setFolders.count(chosen); ++next) {
    if (!BKFitImportFolderName(m_strRel, title, " (" + std::to_string(next) + ")", chosen))
      return false;
  }
  m_setFolders.insert(chosen);
  m_mapFolders.emplace(title, chosen);
  // A folder named "X.url" holds the file name of the link "X".
  if (BKHasUrlExtension(chosen)) m_setTaken.insert(Folded(chosen.substr(0, chosen.size() - 4)));
  return true;
}

bool BKImportFolder::IsFree(const std::string& key) const {
  return m_setTaken.count(key) == 0 && m_setEarlier.count(key) == 0;
}

bool BKImportFolder::ClaimEarlier(const std::string& base, const std::string& url,
                                  std::string& chosen) {
  auto [first, last] = m_mapEarlier.equal_range(base + '\n' + url);
  for (auto it = first; it != last; ++it) {
    const std::string key = Folded(it->second);
    if (m_setTaken.count(key)) continue;  // another link of this run was that item
    m_setTaken.insert(key);
    chosen = it->second;
    return true;
  }
  return false;
}

// Reads every item once: which link of the file each one is can only be told
// by its URL.
void BKImportFolder::ListEarlierItems() {
  m_bListed = true;
  std::vector<BKDirEntry> entries;
  BKListDir(m_strFull, entries);
  for (const BKDirEntry& entry : entries) {
    if (!BKHasUrlExtension(entry.m_strName)) continue;
    const std::string name = entry.m_strName.substr(0, entry.m_strName.size() - 4);
    BKItem item;
    const bool read = entry.m_bRegular && item.Read(m_strFull + "/" + entry.m_strName);
    NoteEarlier(name, read ? &item.m_strURL : nullptr);
  }
}

void BKImportFolder::NoteEarlier(const std::string& name, const std::string* url) {
  const std::string key = Folded(name);
  m_setEarlier.insert(key);  // whatever it is, the name is taken
  if (!url) return;
  m_mapEarlier.emplace(key + '\n' + *url, name);
  // "Same (2)": the second link titled "Same".
  const size_t open = key.rfind(" (");
  if (open != std::string::npos && key.back() == ')' &&
      key.find_first_not_of("0123456789", open + 2) == key.size() - 1 && key.size() > open + 3) {
    m_mapEarlier.emplace(key.substr(0, open) + '\n' + *url, name);
  }
}
