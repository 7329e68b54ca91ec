// One pass over the file: a folder is made as soon as its heading is read and
// an item written as soon as its link is read; the items take their names in
// large batches, each made durable by one sync. What was made before a failure
// stays; a folder or link that cannot be written is counted and the rest goes on.

#include "import/netscape_importer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <utility>

#include "app/paths.h"
#include "import/bookmark_name.h"
#include "import/bookmark_reader.h"
#include "import/html_references.h"
#include "import/url_title.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/item.h"
#include "store/item_file.h"
#include "store/text_file.h"

BKNetscapeImporter::BKNetscapeImporter(std::string destinationFolder, CBKDoc& doc, bool resume)
    : destination(std::move(destinationFolder)),
      document(doc),
      m_bResume(resume),
      m_earlier(resume ? BKImportFolder::Earlier::listed : BKImportFolder::Earlier::none) {
  m_pDestination =
      &m_folders.try_emplace(destination, doc.DataDir(), destination, m_earlier).first->second;
}

bool BKNetscapeImporter::Import(const std::string& path) {
  // Another program may be writing the file: wait for it briefly. Anything
  // but a regular file is refused before it could block the read.
  BKLockedFile file;
  BKFileError error;
  BKLockRule rule;
  rule.m_nWaitMs = kBKLockWaitMs;
  rule.m_bRegularOnly = true;
  if (!file.Open(path, O_RDONLY, error, rule)) {
    BKShowOpenError(error);
    return false;
  }

  StartRecord(file.Fd());
  BKBookmarkReader reader(file.Fd());
  std::string line;
  struct stat st {};
  const uint64_t size = fstat(file.Fd(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  // The hook hears of whole blocks only: a few calls for a large file.
  uint64_t told = 0;
  auto tell = [&](uint64_t done) {
    if (m_progress && !m_progress(done, size)) m_bStopped = true;
    return !m_bStopped;
  };
  // Told before the encoding is decided, which may take a pass over the whole file.
  if (tell(0) && reader.Start()) {
    while (reader.Next(line)) {
      if (m_stop && m_stop()) {
        m_bStopped = true;
        break;
      }
      if (reader.BytesTaken() != told) {
        // The lines of the block before are all written: a stop may come here.
        if (told > 0 && !tell(told)) break;
        told = reader.BytesTaken();
      }
      const LineKind kind = ClassifyBookmarkLine(line);
      if (kind == LineKind::Description && m_pendingLink) {
        m_pendingLink->comment = ReadDescription(line);
        m_pendingLink->described = true;
        continue;
      }
      if (kind == LineKind::Other && ContinueDescription(line)) continue;
      WritePendingLink();
      switch (kind) {
        case LineKind::ListOpen: OpenList(); break;
        case LineKind::ListClose: CloseList(); break;
        case LineKind::Heading: AddFolderEntry(line); break;
        case LineKind::Link: AddLinkEntry(line); break;
        case LineKind::Description:
        case LineKind::Rule:
        case LineKind::Other: break;
      }
    }
  }
  // Stopped, the link in hand waits for its description: a resumed run writes it.
  if (!m_bStopped && !reader.Failed()) WritePendingLink();
  FinishWrites();
  EndRecord(!m_bStopped && !reader.Failed() && m_counts.m_nFailed == 0);
  if (m_bStopped) return false;
  if (reader.Failed()) {
    // What was read before the failure stays imported.
    error.m_cause = BKFileCause::generic;
    error.m_strFileName = path;
    BKShowIoError(error);
    return false;
  }
  tell(size);
  m_bStopped = false;  // a stop asked for after the last block came too late
  return true;
}

void BKNetscapeImporter::OpenList() {
  // The list belongs to the entry before it; a link becomes an entry only then.
  if (m_lastLink) entries.push_back(*m_lastLink);
  m_lastLink.reset();
  current = static_cast<int>(entries.size());
}

void BKNetscapeImporter::CloseList() {
  // One closing tag too many leaves us in the destination folder.
  if (current > 0) current = entries[current - 1].parent;
}

BKImportFolder* BKNetscapeImporter::CurrentFolder() {
  return current == 0 ? m_pDestination : entries[current - 1].folder;
}

void BKNetscapeImporter::AddFolderEntry(const std::string& line) {
  m_lastLink.reset();
  BKImportFolder* parent = CurrentFolder();
  const std::string name = BKImportName(ReadHeadingTitle(line));
  // An empty title names no folder: its links go to the enclosing one. Inside
  // a folder that could not be made, nothing can be made either; that folder
  // has been counted and told.
  if (name.empty() || !parent) {
    if (!name.empty()) ++m_counts.m_nFailed;
    entries.push_back({current, parent});
    return;
  }
  std::string fitted;
  if (!parent->PlaceFolder(name, fitted)) {
    // Not one character fits with room for items below: what the heading
    // holds goes into the enclosing folder, so no link is lost for length.
    entries.push_back({current, parent});
    return;
  }
  std::string rel = parent->Rel() + "\\" + fitted;
  auto found = m_folders.find(rel);
  if (found == m_folders.end()) {
    // The import's own limit, measured from the collection's root, decided
    // the name: where the collection lies on this machine does not count.
    std::string full;
    BKFullPath(document.DataDir(), rel, full);
    if (!BKMakeDir(full, true)) {
      Failed();
      ++m_counts.m_nFailed;
      entries.push_back({current, nullptr});
      return;
    }
    found = m_folders.try_emplace(rel, document.DataDir(), rel, m_earlier).first;
    ++m_counts.m_nFolders;
  }
  entries.push_back({current, &found->second});
}

void BKNetscapeImporter::AddLinkEntry(const std::string& line) {
  std::string url, title;
  if (!ReadLink(line, url, title)) return;
  BKImportFolder* folder = CurrentFolder();
  // A stray list after a link (a malformed file) holds its entries beside the link.
  m_lastLink = BKImportEntry{current, folder};
  if (!folder) {
    ++m_nLinks;
    Failed();
    ++m_counts.m_nFailed;
    return;
  }
  m_pendingLink = BKPendingLink{folder, std::move(title), std::move(url), {}, false};
}

bool BKNetscapeImporter::ContinueDescription(const std::string& line) {
  // Other programs write a description's own line breaks as they are; the
  // text runs on until the next tag.
  if (!m_pendingLink || !m_pendingLink->described || line.substr(0, 1) == "<") return false;
  m_pendingLink->comment += '\n';
  m_pendingLink->comment += BKDecodeHtmlReferences(line);
  return true;
}

void BKNetscapeImporter::WritePendingLink() {
  if (!m_pendingLink) return;
  BKPendingLink link = std::move(*m_pendingLink);
  m_pendingLink.reset();
  // Blank lines before the next entry end no comment; line breaks inside one
  // become blanks when the item is written, as a comment given to add does.
  while (!link.comment.empty() && link.comment.back() == '\n') link.comment.pop_back();
  WriteLink(*link.folder, link.title, link.url, link.comment);
}

void BKNetscapeImporter::WriteLink(BKImportFolder& folder, const std::string& linkTitle,
                                   const std::string& url, const std::string& comment) {
  // A link without a title (an icon in a browser's bar) is named after its
  // URL, as an item added without a title is, never a hidden ".url".
  std::string title = BKImportName(linkTitle);
  if (title.empty()) title = BKImportName(BKTitleFromUrl(url));
  std::string name;
  const bool recorded = m_nLinks++ < m_nReplay;
  const BKImportFolder::Place place = folder.PlaceLink(title, url, name, recorded);
  if (folder.Diverged() && m_record && !m_bDiverged) {
    // Before anything is written under a name a later run could not foresee.
    m_record->Diverged();
    m_bDiverged = m_bFrozen = true;
  }
  switch (place) {
    case BKImportFolder::Place::present: ++m_counts.m_nKept; return;
    case BKImportFolder::Place::tooLong: {
      Failed();
      BKFileError error;
      error.m_cause = BKFileCause::badPath;
      error.m_strFileName = document.ItemFullPath(folder.Rel() + "\\" + title);
      BKShowOpenError(error);
      ++m_counts.m_nFailed;
      return;
    }
    case BKImportFolder::Place::fresh:
      if (recorded) {
        ++m_counts.m_nKept;
        return;
      }
      break;
  }
  BKItem item;
  item.m_strTitle = name;
  item.m_strURL = url;
  item.m_strComment = comment;
  // The name is one nobody has in this folder: the folder's names are known.
  std::string bytes = BKItemFile::NewFileBytes(item);
  // The reader refuses a larger item file: such a link would be listed,
  // surveyed and exported never again.
  if (static_cast<off_t>(bytes.size()) > kBKItemMaxBytes) {
    Failed();
    ++m_counts.m_nTooLarge;
    ++m_counts.m_nFailed;
    return;
  }
  BKFileError error;
  bool openFailed = false;
  if (m_batch.Add(folder.FullPath() + "/" + name + ".url", std::move(bytes), error, &openFailed)) {
    ++m_counts.m_nItems;
    Added(folder, name, url);
    return;
  }
  Failed();
  if (openFailed)
    BKShowOpenError(error);
  else
    BKShowIoError(error);
  ++m_counts.m_nFailed;
}

std::string BKTooLargeText(const BKImportCounts& counts) {
  if (counts.m_nTooLarge == 0) return {};
  const int n = counts.m_nTooLarge;
  return std::to_string(n) + (n == 1 ? " link was" : " links were") +
         " not imported: its URL, title or comment is larger than an item file may be (" +
         std::to_string(kBKItemMaxBytes / 1024) + " KiB)";
}

void BKNetscapeImporter::FinishWrites() {
  m_batch.Finish();
  // Items that were written but could not take their place at a commit.
  for (const BKFileError& failure : m_batch.Failures()) BKShowIoError(failure);
  const int failed = static_cast<int>(m_batch.Failures().size());
  m_counts.m_nItems -= failed;
  m_counts.m_nFailed += failed;
}
