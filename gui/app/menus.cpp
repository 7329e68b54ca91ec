/*
 * Builds the menu bar from the inside out: entries go into menus, two of these become submenus,
 * and the finished menus are appended to the bar. Each parent takes ownership of what is appended
 * to it, so the caller receives the bar alone and must hand it to a frame or delete it.
 */
#include "gui/app/menus.h"

#include <wx/menu.h>

#include "gui/widgets/command_ids.h"
#include "gui/widgets/make_menu.h"

wxMenuBar* BKCreateMainMenu() {
  wxMenu* survey = BKMakeMenu({
      {ID_SURVEY_ALL, L"調査開始(&S)"},
      {ID_SURVEY_FROM_SELECTED, L"選択されたﾌｫﾙﾀﾞから下を調査(&U)"},
  });
  survey->AppendSeparator();
  // Only the commands the toolkit supplies carry a prompt for the status bar.
  survey->Append(ID_APP_EXIT, L"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", L"ｱﾌﾟﾘｹｰｼｮﾝを終了します");

  wxMenu* folders = BKMakeMenu({
      {ID_FOLDER_NEW, L"ﾌｫﾙﾀﾞを作成(&N)"},
      {ID_FOLDER_DELETE, L"ﾌｫﾙﾀﾞを削除(&D)"},
  });
  wxMenu* items = BKMakeMenu({
      {ID_ITEM_SET_TARGET, L"ｱｲﾃﾑを調査対象にする(&A)"},
      {ID_ITEM_CLEAR_TARGET, L"ｱｲﾃﾑを調査対象から外す(&R)"},
      {ID_ITEM_NEW, L"ｱｲﾃﾑを作成(&H)"},
      {ID_ITEM_DELETE, L"ｱｲﾃﾑを削除(&K)"},
      {ID_ITEM_OPEN, L"ｱｲﾃﾑを開く(&O)"},
  });
  auto* operate = new wxMenu;
  operate->AppendSubMenu(folders, L"ﾌｫﾙﾀﾞを操作(&F)");
  operate->AppendSubMenu(items, L"ｱｲﾃﾑを操作(&I)");
  operate->Append(ID_ITEM_SHOW_CHANGE, L"変更内容を表示(&C)");
  // One entry serves both panes: the frame shows the folder's properties when the tree is active,
  // otherwise the item's.
  operate->Append(ID_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)");

  wxMenu* tools = BKMakeMenu({
      {ID_IMPORT_FAVORITES, L"ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸを読み込む(&I)"},
      {ID_IMPORT_NETSCAPE, L"ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸを読み込む(&N)"},
      {ID_IMPORT_FIREFOX, L"Firefoxのﾌﾞｯｸﾏｰｸを読み込む(&B)"},
      {ID_IMPORT_CHROMIUM, L"Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸを読み込む(&C)"},
      {ID_SHOW_LOG, L"ﾛｸﾞﾌｧｲﾙを表示(&L)"},
  });
  tools->AppendSeparator();
  tools->Append(ID_SETTINGS, L"設定(&O)...");

  auto* view = new wxMenu;
  // It must be a check item, because the frame's update handler sets its tick from the bar's
  // visibility.
  view->AppendCheckItem(ID_VIEW_STATUS_BAR, L"ｽﾃｰﾀｽ ﾊﾞｰ(&S)",
                        L"ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示を切り替えます");

  auto* help = new wxMenu;
  help->Append(ID_APP_ABOUT, L"Veldrin のﾊﾞｰｼﾞｮﾝ情報(&A)...",
               L"ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝ、著作権を表示します");

  auto* bar = new wxMenuBar;
  // The order here is the order on screen; the letters after & differ, so Alt+F opens the first
  // menu.
  bar->Append(survey, L"調査(&F)");
  bar->Append(operate, L"操作(&S)");
  bar->Append(tools, L"ﾂｰﾙ(&T)");
  bar->Append(view, L"表示(&V)");
  bar->Append(help, L"ﾍﾙﾌﾟ(&H)");
  return bar;
}
