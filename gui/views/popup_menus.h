#pragma once
// The pop-up menus of the two panes. Their commands reach the frame, which
// binds them, like the menu bar's.

class wxMenu;

// Pop-up 134 of the folder tree.
wxMenu* BKCreateTreePopup();
// Pop-up 140 of the item list.
wxMenu* BKCreateListPopup();
