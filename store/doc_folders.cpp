#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/c_handle.h"
#include "app/message.h"
#include "app/paths.h"
#include "store/doc.h"
#include "store/folder_walk.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {


// Moves without ever replacing what is at the destination: plain rename(2)
// would silently replace an empty directory of that name.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
  return static_cast<int>(
      syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
#endif
}

bool CollectFolders(const BKFolderRef& start, std::vector<std::string>& folders) {
  std::vector<BKFolderRef> found;
  if (!BKWalkFolders(start, found)) return false;
  folders.push_back(start.m_strRel);
  for (const BKFolderRef& f : found) folders.push_back(f.m_strRel);
  return true;
}

// Adds the ".url" entries of one listed folder to the counts. Only regular
// files (or links to them) are items; a directory, FIFO or device named like
// one is not.
void CountItems(const std::string& fullPath, const std::vector<BKDirEntry>& entries,
                int32_t& nFiles, uint32_t& dwBytes) {
  for (const BKDirEntry& entry : entries) {
    if (!entry.m_bRegular || !BKHasUrlExtension(entry.m_strName)) continue;
    ++nFiles;
    struct stat st;
    if (stat((fullPath + "/" + entry.m_strName).c_str(), &st) == 0) {
      dwBytes += static_cast<uint32_t>(st.st_size);
    }
  }
}

// Where the file system keeps no trash (tmpfs, some network mounts) the user
// may still want the folder gone: ask, then delete it for good. remove_all
// removes symbolic links themselves and never follows them out of the tree.
bool DeleteForGood(const std::string& rel, const std::string& full) {
  if (BKMessageBox("この場所ではごみ箱を使えません。\n" + rel + "を完全に削除しますか？",
                   BKIcon::question, BKButtons::yesNo) != BKAnswer::yes) {
    return false;
  }
  std::error_code ec;
  std::filesystem::remove_all(full, ec);
  if (!ec) return true;
  BKMessageBox("ﾌｫﾙﾀﾞを削除できませんでした\n" + ec.message(), BKIcon::stop);
  return false;
}

}  // namespace

bool CBKDoc::GetAllFolders(std::vector<std::string>& folders) const {
  return CollectFolders({"BookMark", m_strDataDir + "/BookMark"}, folders);
}

bool CBKDoc::GetFoldersBelow(const std::string& rel, std::vector<std::string>& folders) const {
  BKFolderRef start{rel, ""};
  FullPath(rel, start.m_strFull);
  return CollectFolders(start, folders);
}

bool CBKDoc::DeleteFolder(const std::string& rel) const {
  std::string full;
  FullPath(rel, full);
  BKCHandle<GFile, g_object_unref> file(g_file_new_for_path(full.c_str()));
  GError* raw = nullptr;
  bool ok = g_file_trash(file.get(), nullptr, &raw);
  BKCHandle<GError, g_error_free> error(raw);
  if (ok) return true;
  if (g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
    return DeleteForGood(rel, full);
  }
  std::string text = "ﾌｫﾙﾀﾞを削除できませんでした\n";
  if (error && error->message) text += error->message;
  BKMessageBox(text, BKIcon::stop);
  return false;
}

bool CBKDoc::MoveFolder(const std::string& srcRel, const std::string& dstRel) const {
  std::string src, dst;
  FullPath(srcRel, src);
  FullPath(dstRel, dst);
  if (RenameNoReplace(src, dst) == 0) return true;
  int err = errno;
  if (err == EACCES) {
    BKMessageBox("指定したディレクトリが既に存在するか、パスが無効で作成できません。");
  } else if (err == ENOENT) {
    BKMessageBox("移動元ﾌｫﾙﾀﾞが見つかりません");
  } else {
    BKMessageBox("名前に無効な文字が使われている。");
  }
  return false;
}

bool CBKDoc::CheckFolderPath(const std::string& rel) const {
  std::string full;
  if (!FullPath(rel, full)) {
    BKMessageBox("ﾌｫﾙﾀﾞ名が長すぎます");
    return false;
  }
  struct stat st;
  if (lstat(full.c_str(), &st) == 0) {
    BKMessageBox("同じ名前のﾌｫﾙﾀﾞが既に存在します");
    return false;
  }
  return true;
}

bool CBKDoc::CreateFolder(const std::string& rel, bool existOk) const {
  std::string full;
  if (!FullPath(rel, full)) {
    BKMessageBox("ﾌｫﾙﾀﾞ名が長すぎます");
    return false;
  }
  return BKMakeDir(full, existOk);
}

bool CBKDoc::GetFolderInfo(const std::string& rel, BKFolderInfo& info) const {
  // The length limit guards creation only; a folder that exists is summed up.
  std::string full;
  FullPath(rel, full);
  if (!BKCreationTime(full, info.m_timeCreated)) return false;
  info.m_strPath = full;
  info.m_strName = full.substr(full.rfind('/') + 1);

  // The items are counted from the listings the walk makes anyway.
  std::vector<BKFolderRef> found;
  int32_t nFiles = 0;
  uint32_t dwBytes = 0;
  auto count = [&](const BKFolderRef& folder, const std::vector<BKDirEntry>& entries) {
    CountItems(folder.m_strFull, entries, nFiles, dwBytes);
  };
  if (!BKWalkFolders({rel, full}, found, count)) return false;
  info.m_nFolders = static_cast<int32_t>(found.size());
  info.m_nFiles = nFiles;
  info.m_dwBytes = dwBytes;
  return true;
}
