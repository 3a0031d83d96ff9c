// The menu command: graphic strings shown as a menu whose item is picked
// with the mouse.
#ifndef VKB_GRAPHICS_RENDER_MENU_H
#define VKB_GRAPHICS_RENDER_MENU_H

// The open menu's graphic-string indices (0-based), ended by -1; vx_menu
// is set while the menu is open.
extern int li_menu[20];
extern volatile int vx_menu;

// menu [n ...]: opens a menu of the graphic strings numbered n (from 1;
// without numbers the last string) and waits for a pick, which sets i_out.
// Under the page mark the wait ends after 10 s. 1 when an item was
// picked, 0 when interrupted, timed out or refused.
int vkMenu();
// A press on graphic string index (0-based, -1 none) while a menu is
// open: when it is an item, i_out = index + 1 and the menu closes; true
// then.
bool menuPick(int index);

#endif
