#pragma once
// The main window's menu bar (the panes' pop-ups are in gui/views/popup_menus.h).
// It only holds the entries: the frame binds every command.

class wxMenuBar;

// Menu bar 128: 調査, 操作, ﾂｰﾙ, 表示, ﾍﾙﾌﾟ.
wxMenuBar* BKCreateMainMenu();
