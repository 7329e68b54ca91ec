/*
 * Builds the main menu bar and the two context menus from command ids and labels; no handler is
 * bound here. The context menus repeat labels of the main menu under ID_POPUP_ ids of their own,
 * so a command that appears in both has to be changed in both places.
 */
#include "app/gui/menus.h"

#include <wx/menu.h>

#include "app/gui/command_ids.h"

wxMenuBar* BKCreateMainMenu() {
  auto* survey = new wxMenu;
  survey->Append(ID_SURVEY_ALL, L"調査開始(&S)");
  survey->Append(ID_SURVEY_FROM_SELECTED, L"選択されたﾌｫﾙﾀﾞから下を調査(&U)");
  survey->AppendSeparator();
  // Only the commands the toolkit supplies carry a prompt for the status bar.
  survey->Append(ID_APP_EXIT, L"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", L"ｱﾌﾟﾘｹｰｼｮﾝを終了します");

  auto* folders = new wxMenu;
  folders->Append(ID_FOLDER_NEW, L"ﾌｫﾙﾀﾞを作成(&N)");
  folders->Append(ID_FOLDER_DELETE, L"ﾌｫﾙﾀﾞを削除(&D)");
  auto* items = new wxMenu;
  items->Append(ID_ITEM_SET_TARGET, L"ｱｲﾃﾑを調査対象にする(&A)");
  items->Append(ID_ITEM_CLEAR_TARGET, L"ｱｲﾃﾑを調査対象から外す(&R)");
  items->Append(ID_ITEM_NEW, L"ｱｲﾃﾑを作成(&H)");
  items->Append(ID_ITEM_DELETE, L"ｱｲﾃﾑを削除(&K)");
  // Appending a submenu hands it to its parent menu, which deletes it, so folders and items need
  // no cleanup here.
  auto* operate = new wxMenu;
  operate->AppendSubMenu(folders, L"ﾌｫﾙﾀﾞを操作(&F)");
  operate->AppendSubMenu(items, L"ｱｲﾃﾑを操作(&I)");
  operate->Append(ID_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)");

  auto* tools = new wxMenu;
  tools->Append(ID_IMPORT_FAVORITES, L"ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸを読み込む(&I)");
  tools->Append(ID_IMPORT_NETSCAPE, L"ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸを読み込む(&N)");
  tools->Append(ID_SHOW_LOG, L"ﾛｸﾞﾌｧｲﾙを表示(&L)");

  auto* view = new wxMenu;
  // A new check item starts unchecked; the mark has to be set separately to match the status bar.
  view->AppendCheckItem(ID_VIEW_STATUS_BAR, L"ｽﾃｰﾀｽ ﾊﾞｰ(&S)", L"ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示を切り替えます");

  auto* help = new wxMenu;
  help->Append(ID_APP_ABOUT, L"Veldrin のﾊﾞｰｼﾞｮﾝ情報(&A)...",
               L"ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝ、著作権を表示します");

  // The bar takes ownership of each appended menu, and the order of these calls is the order on
  // screen.
  auto* bar = new wxMenuBar;
  bar->Append(survey, L"調査(&F)");
  bar->Append(operate, L"操作(&S)");
  bar->Append(tools, L"ﾂｰﾙ(&T)");
  bar->Append(view, L"表示(&V)");
  bar->Append(help, L"ﾍﾙﾌﾟ(&H)");
  return bar;
}

// Showing a popup does not transfer ownership in wxWidgets, so the caller must delete the returned
// menu.
wxMenu* BKCreateTreePopup() {
  auto* menu = new wxMenu;
  menu->Append(ID_POPUP_FOLDER_DELETE, L"ﾌｫﾙﾀﾞを削除(&D)");
  menu->Append(ID_POPUP_FOLDER_NEW, L"ﾌｫﾙﾀﾞを作成(&N)");
  menu->Append(ID_POPUP_SURVEY_FROM_SELECTED, L"選択されたﾌｫﾙﾀﾞから下を調査(&U)");
  menu->Append(ID_POPUP_FOLDER_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)");
  return menu;
}

wxMenu* BKCreateListPopup() {
  auto* menu = new wxMenu;
  menu->Append(ID_POPUP_ITEM_SET_TARGET, L"ｱｲﾃﾑを調査対象にする(&A)");
  menu->Append(ID_POPUP_ITEM_CLEAR_TARGET, L"ｱｲﾃﾑを調査対象から外す(&R)");
  menu->Append(ID_POPUP_ITEM_DELETE, L"ｱｲﾃﾑを削除(&K)");
  menu->Append(ID_POPUP_ITEM_NEW, L"ｱｲﾃﾑを作成(&H)");
  menu->Append(ID_POPUP_ITEM_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)");
  return menu;
}
