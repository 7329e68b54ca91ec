#pragma once
// The menu bar and the two pop-up menus of the main window.

#include <string>

class wxMenu;
class wxMenuBar;

// Menu bar 128: 調査, 操作, ﾂｰﾙ, 表示, ﾍﾙﾌﾟ. settingsFile: what 設定... edits.
wxMenuBar* BKCreateMainMenu(const std::string& settingsFile);
// Pop-up 134 of the folder tree.
wxMenu* BKCreateTreePopup();
// Pop-up 140 of the item list.
wxMenu* BKCreateListPopup();
