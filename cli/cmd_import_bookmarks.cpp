#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "app/message.h"
#include "app/paths.h"
#include "cli/cli.h"
#include "cli/folder_arg.h"
#include "cli/import_progress.h"
#include "import/import_record.h"
#include "import/netscape_importer.h"
#include "store/doc.h"
#include "store/file_error.h"
#include "store/folder_commands.h"

namespace {

constexpr const char* kFailed = "ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸ移行中にｴﾗｰが発生しました";

// The window's file dialog only lets existing files through; here the check
// comes before the destination folder is made, so a mistyped name leaves nothing.
bool CheckReadable(const std::string& path) {
  struct stat st;
  BKFileError error;
  error.m_strFileName = path;
  if (stat(path.c_str(), &st) != 0)
    error.m_cause = BKCauseFromErrno(errno);
  else if (S_ISDIR(st.st_mode))
    error.m_cause = BKFileCause::accessDenied;
  else
    return true;
  BKShowOpenError(error);
  return false;
}

}  // namespace

int BKCmdImportBookmarks(BKCliArgs& args) {
  std::string into = "BookMark", name = "ネットスケープのブックマーク";
  if (BKTakeOption(args.m_args, "--into", into) == BKOption::missingValue ||
      BKTakeOption(args.m_args, "--name", name) == BKOption::missingValue) {
    std::fprintf(stderr, "veldrin: --into and --name need a value\n");
    return 2;
  }
  const bool resume = BKTakeFlag(args.m_args, "--resume");
  if (!BKRejectUnknownOptions(args.m_args)) return 2;
  if (args.m_args.size() != 1) {
    std::fprintf(stderr, "veldrin: import-bookmarks takes one bookmark file\n");
    return 2;
  }
  std::string intoRel;
  if (!BKFolderArg(into, intoRel)) return 2;
  const std::string file = args.m_args.front();
  const std::optional<BKPaths> paths = BKStartUp(args.m_strHome);
  if (!paths) return 1;

  CBKDoc doc(paths->m_szDataDir);
  // A new destination must not exist yet; one that a cut-short run left is
  // taken up again when resuming.
  if (BKCheckNewFolder(doc, intoRel, name, resume) != BKFolderResult::done) return 1;
  if (!CheckReadable(file)) {
    BKMessageBox(kFailed);
    return 1;
  }
  if (BKCreateChildFolder(doc, intoRel, name, resume) != BKFolderResult::done) return 1;
  const std::string destination = intoRel + "\\" + name;
  BKNetscapeImporter importer(destination, doc, resume);
  // Ctrl+C, a crash or a kill: --resume starts where the record says.
  importer.KeepRecord(BKImportRecordDir(*paths));
  bool read;
  {
    BKTerminalImportProgress progress;
    importer.SetProgress(progress.Hook(&importer.Counts()));
    importer.SetStopCheck(progress.StopCheck());
    read = importer.Import(file);
  }
  const int failed = importer.Counts().m_nFailed;
  if (importer.Stopped()) {
    // What was written stays; the same command with --resume writes the rest.
    std::fprintf(stderr,
                 "veldrin: import stopped; import-bookmarks --resume with the same file and "
                 "folder finishes it\n");
    return kBKExitCancelled;
  }
  if (!read || failed > 0) {
    BKMessageBox(kFailed);
    BKPrintImportFailures(importer.Counts(), " of the bookmark file");
    return 1;
  }
  // A file of one long line or of no links at all: nothing imported is no success.
  if (BKNoLinkImported(importer.Counts(), file)) return 1;
  std::printf("ﾌﾞｯｸﾏｰｸの移行に成功しました\n");
  return 0;
}
