#include "survey/gui/show_log.h"

#include "app/gui/launch.h"
#include "app/message.h"
#include "app/paths.h"

void ShowLog() {
  // A missing log (no survey yet) is the editor's business, as before.
  if (!BKFileLauncher()(g_paths.m_szLogPath))
    BKMessageBox(g_paths.m_szLogPath + "の表示に失敗しました。手動で表示させてください");
}
