#pragma once
// The menu bar and the two pop-up menus of the main window.

class wxMenu;
class wxMenuBar;

// Menu bar 128: 調査, 操作, ﾂｰﾙ, 表示, ﾍﾙﾌﾟ.
wxMenuBar* BKCreateMainMenu();
// Pop-up 134 of the folder tree.
wxMenu* BKCreateTreePopup();
// Pop-up 140 of the item list.
wxMenu* BKCreateListPopup();
