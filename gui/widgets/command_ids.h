#pragma once
// The program's command numbers and the wx IDs that stand for them. wx trips
// an assertion on menu IDs of 32767 and above, so every command number is
// mapped here, in this one table, to an ID below that limit.

#include <wx/defs.h>

struct BKCommandId {
  int m_nCommand;  // the program's command number (menus, accelerators)
  int m_nWxId;     // the ID the wx menus and event tables use
};

// The program's own commands keep their last digits: 32771 → 6771.
constexpr int BK_OWN_COMMAND_OFFSET = 26000;

inline constexpr BKCommandId kBKCommandIds[] = {
    {32771, 32771 - BK_OWN_COMMAND_OFFSET},  // ﾌｫﾙﾀﾞを削除 (menu bar)
    {32772, 32772 - BK_OWN_COMMAND_OFFSET},  // ﾌｫﾙﾀﾞを作成 (menu bar)
    {32773, 32773 - BK_OWN_COMMAND_OFFSET},  // ﾌｫﾙﾀﾞを削除 (tree pop-up)
    {32774, 32774 - BK_OWN_COMMAND_OFFSET},  // ﾌｫﾙﾀﾞを作成 (tree pop-up)
    {32775, 32775 - BK_OWN_COMMAND_OFFSET},  // ﾌﾟﾛﾊﾟﾃｨ (tree pop-up)
    {32776, 32776 - BK_OWN_COMMAND_OFFSET},  // ﾌﾟﾛﾊﾟﾃｨ (menu bar: folder or item)
    {32777, 32777 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを調査対象にする
    {32778, 32778 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを調査対象から外す
    {32779, 32779 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを削除
    {32780, 32780 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを作成
    {32781, 32781 - BK_OWN_COMMAND_OFFSET},  // list pop-up twins of 32777..32780, 32776
    {32782, 32782 - BK_OWN_COMMAND_OFFSET},
    {32783, 32783 - BK_OWN_COMMAND_OFFSET},
    {32784, 32784 - BK_OWN_COMMAND_OFFSET},
    {32785, 32785 - BK_OWN_COMMAND_OFFSET},
    {32786, 32786 - BK_OWN_COMMAND_OFFSET},  // ｲﾝﾀｰﾈｯﾄｴｸｽﾌﾟﾛｰﾗｰのﾌﾞｯｸﾏｰｸを読み込む
    {32787, 32787 - BK_OWN_COMMAND_OFFSET},  // ﾈｯﾄｽｹｰﾌﾟのﾌﾞｯｸﾏｰｸを読み込む
    {32788, 32788 - BK_OWN_COMMAND_OFFSET},  // 調査開始
    {32789, 32789 - BK_OWN_COMMAND_OFFSET},  // ﾛｸﾞﾌｧｲﾙを表示
    {32792, 32792 - BK_OWN_COMMAND_OFFSET},  // 選択されたﾌｫﾙﾀﾞから下を調査 (menu bar)
    {32793, 32793 - BK_OWN_COMMAND_OFFSET},  // 選択されたﾌｫﾙﾀﾞから下を調査 (tree pop-up)
    {32794, 32794 - BK_OWN_COMMAND_OFFSET},  // Firefoxのﾌﾞｯｸﾏｰｸを読み込む
    {32795, 32795 - BK_OWN_COMMAND_OFFSET},  // Chromium系ﾌﾞﾗｳｻﾞのﾌﾞｯｸﾏｰｸを読み込む
    {32796, 32796 - BK_OWN_COMMAND_OFFSET},  // 設定... (the survey's settings)
    {32797, 32797 - BK_OWN_COMMAND_OFFSET},  // 変更内容を表示 (menu bar)
    {32798, 32798 - BK_OWN_COMMAND_OFFSET},  // 変更内容を表示 (list pop-up)
    {32799, 32799 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを開く (menu bar)
    {32803, 32803 - BK_OWN_COMMAND_OFFSET},  // ｱｲﾃﾑを開く (list pop-up; 6800..6802 are taken)
    {32830, 32830 - BK_OWN_COMMAND_OFFSET},  // the list's Ctrl+C: the selected items' URLs
    {32831, 32831 - BK_OWN_COMMAND_OFFSET},  // the list's Ctrl+V: a new item of a URL
    {57664, wxID_ABOUT},                     // About box
    {57665, wxID_EXIT},                      // ｱﾌﾟﾘｹｰｼｮﾝの終了
    {59393, 6800},                           // ｽﾃｰﾀｽ ﾊﾞｰ
    {57680, 6801},                           // next pane (F6)
    {57681, 6802},                           // previous pane (Shift+F6)
};

// wx ID of a command number; wxID_NONE for a number the program does not have.
constexpr int BKWxId(int command) {
  for (const BKCommandId& c : kBKCommandIds)
    if (c.m_nCommand == command) return c.m_nWxId;
  return wxID_NONE;
}

enum : int {
  ID_FOLDER_DELETE = BKWxId(32771),
  ID_FOLDER_NEW = BKWxId(32772),
  ID_POPUP_FOLDER_DELETE = BKWxId(32773),
  ID_POPUP_FOLDER_NEW = BKWxId(32774),
  ID_POPUP_FOLDER_PROPERTY = BKWxId(32775),
  ID_PROPERTY = BKWxId(32776),
  ID_ITEM_SET_TARGET = BKWxId(32777),
  ID_ITEM_CLEAR_TARGET = BKWxId(32778),
  ID_ITEM_DELETE = BKWxId(32779),
  ID_ITEM_NEW = BKWxId(32780),
  ID_POPUP_ITEM_SET_TARGET = BKWxId(32781),
  ID_POPUP_ITEM_CLEAR_TARGET = BKWxId(32782),
  ID_POPUP_ITEM_DELETE = BKWxId(32783),
  ID_POPUP_ITEM_NEW = BKWxId(32784),
  ID_POPUP_ITEM_PROPERTY = BKWxId(32785),
  ID_IMPORT_FAVORITES = BKWxId(32786),
  ID_IMPORT_NETSCAPE = BKWxId(32787),
  ID_SURVEY_ALL = BKWxId(32788),
  ID_SHOW_LOG = BKWxId(32789),
  ID_SURVEY_FROM_SELECTED = BKWxId(32792),
  ID_POPUP_SURVEY_FROM_SELECTED = BKWxId(32793),
  ID_IMPORT_FIREFOX = BKWxId(32794),
  ID_IMPORT_CHROMIUM = BKWxId(32795),
  ID_SETTINGS = BKWxId(32796),
  ID_ITEM_SHOW_CHANGE = BKWxId(32797),
  ID_POPUP_ITEM_SHOW_CHANGE = BKWxId(32798),
  ID_ITEM_OPEN = BKWxId(32799),
  ID_POPUP_ITEM_OPEN = BKWxId(32803),
  ID_COPY_URLS = BKWxId(32830),
  ID_PASTE_URL = BKWxId(32831),
  ID_APP_ABOUT = BKWxId(57664),
  ID_APP_EXIT = BKWxId(57665),
  ID_VIEW_STATUS_BAR = BKWxId(59393),
  ID_NEXT_PANE = BKWxId(57680),
  ID_PREV_PANE = BKWxId(57681),
};

// The range of the program's own commands, for catch-all handlers.
constexpr int ID_BK_FIRST = ID_FOLDER_DELETE;
constexpr int ID_BK_LAST = ID_POPUP_SURVEY_FROM_SELECTED;
