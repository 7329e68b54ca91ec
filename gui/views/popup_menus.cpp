/*
 * Builds both pop-up menus from tables of command id and label; the letter after & is the access
 * key.
 */
#include "gui/views/popup_menus.h"

#include "gui/widgets/command_ids.h"
#include "gui/widgets/make_menu.h"

wxMenu* BKCreateTreePopup() {
  return BKMakeMenu({
      {ID_POPUP_FOLDER_DELETE, L"ﾌｫﾙﾀﾞを削除(&D)"},
      {ID_POPUP_FOLDER_NEW, L"ﾌｫﾙﾀﾞを作成(&N)"},
      {ID_POPUP_SURVEY_FROM_SELECTED, L"選択されたﾌｫﾙﾀﾞから下を調査(&U)"},
      {ID_POPUP_FOLDER_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)"},
  });
}

// Makes a new menu on each call, and the caller owns it: the list deletes it once PopupMenu
// returns.
wxMenu* BKCreateListPopup() {
  return BKMakeMenu({
      {ID_POPUP_ITEM_SET_TARGET, L"ｱｲﾃﾑを調査対象にする(&A)"},
      {ID_POPUP_ITEM_CLEAR_TARGET, L"ｱｲﾃﾑを調査対象から外す(&R)"},
      {ID_POPUP_ITEM_DELETE, L"ｱｲﾃﾑを削除(&K)"},
      {ID_POPUP_ITEM_NEW, L"ｱｲﾃﾑを作成(&H)"},
      {ID_POPUP_ITEM_PROPERTY, L"ﾌﾟﾛﾊﾟﾃｨ(&R)"},
      {ID_POPUP_ITEM_OPEN, L"ｱｲﾃﾑを開く(&O)"},
      {ID_POPUP_ITEM_SHOW_CHANGE, L"変更内容を表示(&C)"},
  });
}
