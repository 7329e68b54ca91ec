// How a bookmark-file import keeps the record of its progress, and how a
// resumed run uses it. The names an import gives follow from the file alone,
// so a resumed run that reads the file again names the recorded links as the
// interrupted run did, without looking at the disk; from there on it looks
// each name up before writing, which finds what that run wrote after its last
// record line. A run that finds a name held by something else goes on by the
// old way's rule (numbered beside it) and marks the record as no longer usable.

#include <unistd.h>

#include <utility>

#include "import/netscape_importer.h"
#include "store/doc.h"
#include "store/item.h"

namespace {

// Items between two marks of the record: the batch settles thousands at a
// time, so a line per commit, not one per mark.
constexpr size_t kMarkEvery = 256;

}  // namespace

void BKNetscapeImporter::StartRecord(int fd) {
  if (m_strRecordDir.empty()) return;
  BKImportSource source;
  source.m_strDataDir = document.DataDir();
  source.m_strDestination = destination;
  if (!BKDescribeImportSource(fd, m_pDestination->FullPath(), source)) return;
  auto record = std::make_unique<BKImportRecord>(m_strRecordDir, source);
  if (m_bResume) {
    std::optional<BKImportMark> mark = record->Read();
    // The last recorded item must still be there as written: the destination
    // may have been emptied, or filled by another run, since.
    if (mark && !mark->m_strItem.empty()) {
      // Gone is no error to show: the import just reads the folder.
      const std::string path = document.ItemFullPath(mark->m_strItem);
      BKItem last;
      if (access(path.c_str(), F_OK) != 0 || !last.Read(path) || last.m_strURL != mark->m_strUrl)
        mark.reset();
    }
    if (!mark) {
      // Every item is read instead; this run keeps no record, for its names
      // depend on what it finds.
      record->Remove();
      return;
    }
    if (!record->Open(true)) return;
    m_earlier = BKImportFolder::Earlier::probed;
    m_folders.clear();
    m_pDestination = &m_folders.try_emplace(destination, document.DataDir(), destination, m_earlier)
                          .first->second;
    m_nReplay = m_nRecorded = mark->m_nLinks;
    m_lastAdded = std::move(*mark);
  } else if (!record->Open(false)) {
    return;
  }
  m_record = std::move(record);
}

void BKNetscapeImporter::Failed() {
  // The failed link's name was given but holds nothing: a resumed run must
  // look for it, and for every link after it.
  m_bFrozen = true;
}

void BKNetscapeImporter::Added(const BKImportFolder& folder, const std::string& name,
                               const std::string& url) {
  if (!m_record) return;
  ++m_nAdded;
  if (!m_bFrozen) {
    m_lastAdded = {m_nLinks, folder.Rel() + "\\" + name, url};
    if (m_nAdded % kMarkEvery == 0) m_marks.push_back({m_nAdded, m_lastAdded});
  }
  AdvanceRecord();
}

void BKNetscapeImporter::AdvanceRecord() {
  const size_t settled = m_batch.Settled();
  std::optional<BKImportMark> mark;
  while (!m_marks.empty() && m_marks.front().adds <= settled) {
    mark = std::move(m_marks.front().mark);
    m_marks.pop_front();
  }
  if (mark && mark->m_nLinks > m_nRecorded) {
    m_record->Note(*mark);
    m_nRecorded = mark->m_nLinks;
  }
}

void BKNetscapeImporter::EndRecord(bool complete) {
  if (!m_record) return;
  if (complete) {
    m_record->Remove();
    return;
  }
  // Stopped or failed: every item written is settled now. Links this run
  // found already there are vouched for only once a sync of its own passed.
  AdvanceRecord();
  if (!m_bFrozen && m_nAdded > 0 && m_batch.Settled() == m_nAdded && m_nLinks > m_nRecorded) {
    m_lastAdded.m_nLinks = m_nLinks;
    m_record->Note(m_lastAdded);
    m_nRecorded = m_nLinks;
  }
}
