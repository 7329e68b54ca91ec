#pragma once
// Turns a Netscape-format bookmark file (every browser still exports one) into
// folders and items below a destination folder of the store.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/import_folder.h"
#include "import/import_record.h"
#include "store/new_file_batch.h"

class CBKDoc;

// Told as an import goes: how much of how much is done (bytes of a file, files
// of a folder). Returning false stops the import after the piece in hand.
using BKImportProgressFn = std::function<bool(uint64_t done, uint64_t total)>;

// What one import made, and what it could not.
struct BKImportCounts {
  int m_nFolders = 0;  // folders made (or met again when resuming)
  int m_nItems = 0;    // items written
  int m_nKept = 0;     // items an earlier run of the import had written, left alone
  int m_nFailed = 0;   // folders and links that could not be written; each was told
  // Of those, links whose item would be larger than an item file may be
  // (a URL, title or comment of about a megabyte): written, it could never be
  // read back, so it is not written at all.
  int m_nTooLarge = 0;
};

// The summary's line for the links refused as too large ("" when none).
std::string BKTooLargeText(const BKImportCounts& counts);

class BKNetscapeImporter {
 public:
  enum class LineKind { Heading, Link, Description, Rule, ListOpen, ListClose, Other };

  // destination: relative path of the destination folder ("BookMark\...").
  // resume: the destination holds what an interrupted run of the same import
  // wrote; a link found there with its title and URL is not written again.
  BKNetscapeImporter(std::string destination, CBKDoc& document, bool resume = false);

  // True when the whole file was read; Counts() tells whether all was written.
  // Stopped by the progress hook it is false, and Stopped() is true: what was
  // written stays, and a resumed run finishes the import.
  bool Import(const std::string& path);
  const BKImportCounts& Counts() const { return m_counts; }
  // Called before the first line, after each block of lines, and at the end.
  void SetProgress(BKImportProgressFn progress) { m_progress = std::move(progress); }
  // Asked before each line: true stops the import there, within the block in
  // hand (a stop signal's flag). What was written stays, as for a stop by the
  // progress hook.
  void SetStopCheck(std::function<bool()> stop) { m_stop = std::move(stop); }
  bool Stopped() const { return m_bStopped; }
  // Keeps a record of how far the import has got in dir (BKImportRecordDir),
  // removed when it ends complete. Resuming, a record an interrupted run kept
  // there for the same file and destination lets it skip what that run wrote
  // without reading it; without one, every item in the destination is read.
  void KeepRecord(std::string dir) { m_strRecordDir = std::move(dir); }

  // Location of the user's bookmark file in the usual places; false when none.
  static bool FindBookmarkFile(std::string& path);

  // Kind of one line of the file; tags in any letter case. The line loses its
  // leading blanks, "<DT>" and any rule tags before an entry, so that a
  // heading starts with "<Hn", a link with "<A" or "HREF=".
  static LineKind ClassifyBookmarkLine(std::string& line);

  // The pieces of a classified heading, link or description line ("<DD>"),
  // references decoded.
  static std::string ReadHeadingTitle(std::string_view line);
  static std::string ReadDescription(std::string_view line);
  // False when the anchor names no target.
  static bool ReadLink(std::string_view line, std::string& url, std::string& title);

  // The file's bytes as UTF-8: UTF-8 when it says so or is valid UTF-8, else CP932.
  static std::string DecodeBookmarkText(std::string_view bytes);

 private:
  // One heading or link in file order; a list opened after it holds the
  // entries that follow. folder: where those go, null when that folder could
  // not be made (an empty heading or a link stands for its own folder).
  struct BKImportEntry {
    int parent = 0;
    BKImportFolder* folder = nullptr;
  };

  void OpenList();
  void CloseList();
  BKImportFolder* CurrentFolder();
  void AddFolderEntry(const std::string& line);
  void AddLinkEntry(const std::string& line);
  // A line of text after a link's "<DD>": more of its comment. False when it is none.
  bool ContinueDescription(const std::string& line);
  void WritePendingLink();
  void WriteLink(BKImportFolder& folder, const std::string& title, const std::string& url,
                 const std::string& comment);
  void FinishWrites();
  // Chooses how earlier items are found and opens the record, if one is kept.
  void StartRecord(int fd);
  void EndRecord(bool complete);
  // Something failed: the record goes no further than the links before it.
  void Failed();
  // Notes an item handed to the batch; the record advances as the batch settles.
  void Added(const BKImportFolder& folder, const std::string& name, const std::string& url);
  void AdvanceRecord();

  std::vector<BKImportEntry> entries;  // headings, and links a list follows
  // The last entry when it is a link: it joins entries only if a list follows,
  // so that links take no memory of their own.
  std::optional<BKImportEntry> m_lastLink;
  // The link read last, written once the lines after it tell whether a
  // description ("<DD>", its comment) follows.
  struct BKPendingLink {
    BKImportFolder* folder = nullptr;
    std::string title, url, comment;
    bool described = false;
  };
  std::optional<BKPendingLink> m_pendingLink;
  std::string destination;
  CBKDoc& document;
  int current = 0;  // entry whose list holds the next entries; 0: the destination
  bool m_bResume;
  BKImportFolder::Earlier m_earlier = BKImportFolder::Earlier::none;
  // By relative path: two headings of one title in one folder lead to one folder.
  std::unordered_map<std::string, BKImportFolder> m_folders;
  BKImportFolder* m_pDestination;
  BKImportCounts m_counts;
  BKImportProgressFn m_progress;
  std::function<bool()> m_stop;
  bool m_bStopped = false;
  // New items become durable together, not one sync per file.
  BKNewFileBatch m_batch;

  // The record of progress. Links are counted in file order, each link once
  // whatever became of it; those below m_nReplay were written by the run the
  // record tells of and are only named again.
  std::string m_strRecordDir;
  std::unique_ptr<BKImportRecord> m_record;
  long long m_nLinks = 0;
  long long m_nReplay = 0;
  long long m_nRecorded = 0;  // links the record vouches for
  bool m_bFrozen = false;     // a failure or a name found on disk: the record stays as it is
  bool m_bDiverged = false;   // a name found on disk: the record is marked unusable
  size_t m_nAdded = 0;        // items handed to the batch
  BKImportMark m_lastAdded;
  // Marks waiting for the batch to settle their items: each holds once that
  // many items of the batch have settled.
  struct BKPendingMark {
    size_t adds;
    BKImportMark mark;
  };
  std::deque<BKPendingMark> m_marks;
};
