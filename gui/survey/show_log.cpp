#include "gui/survey/show_log.h"

#include "gui/widgets/launch.h"
#include "app/message.h"

void BKShowLog(const std::string& logPath) {
  // A missing log (no survey yet) is the editor's business, as before.
  std::string reason;
  if (!BKFileLauncher()(logPath, reason))
    BKMessageBox(logPath + "の表示に失敗しました。手動で表示させてください");
}
