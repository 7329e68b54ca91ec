// Every command of the window, bound in one place: the menu bar's and the
// panes' pop-ups'. Each runs a function of a pane or of the import and survey
// commands, and its rule says when it is available: greyed in the menus
// otherwise, and ignored should it arrive anyway. The menu bar's folder and
// item commands follow the active pane; a pop-up's belong to the pane that
// shows it. While a survey runs nothing that touches the document or the
// settings file is available (the progress window disables the frame too).

#include <functional>

#include "gui/app/main_frame.h"
#include "gui/import/import_commands.h"
#include "gui/survey/settings_dlg.h"
#include "gui/survey/survey_commands.h"
#include "gui/views/list_view.h"
#include "gui/views/tree_view.h"
#include "gui/widgets/command_ids.h"
#include "survey/text_change.h"

namespace {

struct BKCommand {
  int m_nId;
  std::function<void()> m_run;
  std::function<bool()> m_available;  // none: always
};

}  // namespace

void CMainFrame::BindCommands() {
  CFriendTreeView* tree = m_pTree;
  CFriendListView* list = m_pList;
  CImportCommands* imports = m_pImports.get();
  CSurveyCommands* survey = m_pSurvey.get();
  const auto treeActive = [this] { return GetActivePane() == m_pTree; };
  const auto idle = [survey] { return !survey->IsRunning(); };
  const auto onFolder = [idle, tree] { return idle() && tree->HoldsFolderCommands(); };
  const auto onItems = [idle, treeActive] { return idle() && !treeActive(); };
  const auto mayMakeItem = [idle, list] { return idle() && list->MayMakeItem(); };
  const auto surveyBelow = [survey] { return survey->MaySurveyFromSelected(); };
  // Where 変更内容を表示 finds an item's kept change: the page texts the survey
  // kept (with CompareText or KeepText), by the item's URL.
  const std::string cacheDir = m_surveyContext.m_strTextCacheDir;
  list->SetPageChangeSource(BKPageChangeSource{
      [cacheDir](const std::string&, const BKItem& item) {
        return BKHasTextChange(cacheDir, item.m_strURL);
      },
      [cacheDir](const std::string&, const BKItem& item, BKPageChange& change) {
        BKTextChange kept = BKItemTextChange(cacheDir, item.m_strURL);
        if (kept.m_status != BKTextChangeStatus::changed) return false;
        change.m_strUrl = item.m_strURL;  // the button opens the bookmark itself
        change.m_vecRemoved = std::move(kept.m_diff.m_vecRemoved);
        change.m_vecAdded = std::move(kept.m_diff.m_vecAdded);
        return true;
      }});

  const BKCommand commands[] = {
      // 調査
      {ID_SURVEY_ALL, [survey] { survey->SurveyAll(); }, idle},
      {ID_SURVEY_FROM_SELECTED, [survey] { survey->SurveyFromSelected(); }, surveyBelow},
      {ID_POPUP_SURVEY_FROM_SELECTED, [survey] { survey->SurveyFromSelected(); }, surveyBelow},
      {ID_APP_EXIT, [this] { Close(true); }, {}},
      // 操作: folders in the tree, items in the list, properties of the active pane's
      {ID_FOLDER_NEW, [tree] { tree->NewFolder(); }, [=] { return treeActive() && onFolder(); }},
      {ID_FOLDER_DELETE, [tree] { tree->DeleteFolder(); },
       [=] { return treeActive() && onFolder(); }},
      {ID_POPUP_FOLDER_NEW, [tree] { tree->NewFolder(); }, onFolder},
      {ID_POPUP_FOLDER_DELETE, [tree] { tree->DeleteFolder(); }, onFolder},
      {ID_POPUP_FOLDER_PROPERTY, [tree] { tree->ShowFolderProperties(); }, onFolder},
      {ID_PROPERTY,
       [=] { treeActive() ? tree->ShowFolderProperties() : list->ShowItemProperties(); },
       [=] { return treeActive() ? onFolder() : onItems(); }},
      {ID_ITEM_SET_TARGET, [list] { list->SetTargets(true); }, onItems},
      {ID_ITEM_CLEAR_TARGET, [list] { list->SetTargets(false); }, onItems},
      {ID_ITEM_DELETE, [list] { list->DeleteItems(); }, onItems},
      {ID_ITEM_NEW, [list] { list->NewItem(); }, [=] { return onItems() && mayMakeItem(); }},
      {ID_POPUP_ITEM_SET_TARGET, [list] { list->SetTargets(true); }, idle},
      {ID_POPUP_ITEM_CLEAR_TARGET, [list] { list->SetTargets(false); }, idle},
      {ID_POPUP_ITEM_DELETE, [list] { list->DeleteItems(); }, idle},
      {ID_POPUP_ITEM_NEW, [list] { list->NewItem(); }, mayMakeItem},
      {ID_POPUP_ITEM_PROPERTY, [list] { list->ShowItemProperties(); }, idle},
      // The list's clipboard keys
      {ID_COPY_URLS, [list] { list->CopyUrls(); },
       [list] { return list->GetSelectedItemCount() > 0; }},
      {ID_PASTE_URL, [list] { list->PasteUrl(); }, mayMakeItem},
      {ID_ITEM_OPEN, [list] { list->OpenSelectedItem(); },
       [=] { return onItems() && list->GetFirstSelected() >= 0; }},
      {ID_POPUP_ITEM_OPEN, [list] { list->OpenSelectedItem(); },
       [list] { return list->GetFirstSelected() >= 0; }},
      {ID_ITEM_SHOW_CHANGE, [list] { list->ShowPageChange(); },
       [=] { return onItems() && list->SelectionHasChange(); }},
      {ID_POPUP_ITEM_SHOW_CHANGE, [list] { list->ShowPageChange(); },
       [=] { return idle() && list->SelectionHasChange(); }},
      // ﾂｰﾙ
      {ID_IMPORT_FAVORITES, [imports] { imports->ImportFavorites(); }, idle},
      {ID_IMPORT_NETSCAPE, [imports] { imports->ImportNetscape(); }, idle},
      {ID_IMPORT_FIREFOX, [imports] { imports->ImportBrowser(BKBrowser::firefox); }, idle},
      {ID_IMPORT_CHROMIUM, [imports] { imports->ImportBrowser(BKBrowser::chromium); }, idle},
      {ID_SHOW_LOG, [survey] { survey->ShowLog(); }, {}},
      {ID_SETTINGS, [this] { BKEditSurveySettings(this, m_surveyContext.m_strSettingsFile); },
       idle},
      // 表示
      {ID_VIEW_STATUS_BAR, [this] { ToggleStatusBar(); }, {}},
      {ID_NEXT_PANE, [this] { NextPane(); }, {}},
      {ID_PREV_PANE, [this] { NextPane(); }, {}},
      // ﾍﾙﾌﾟ
      {ID_APP_ABOUT, [this] { ShowAbout(); }, {}},
  };
  for (const BKCommand& command : commands) {
    Bind(
        wxEVT_MENU,
        [command](wxCommandEvent&) {
          if (!command.m_available || command.m_available()) command.m_run();
        },
        command.m_nId);
    if (command.m_available) {
      Bind(
          wxEVT_UPDATE_UI,
          [available = command.m_available](wxUpdateUIEvent& event) { event.Enable(available()); },
          command.m_nId);
    }
  }
  Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateViewStatusBar, this, ID_VIEW_STATUS_BAR);
}
