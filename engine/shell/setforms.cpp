// The window and menu forms of the set command: the place and size of the
// graphics window, a fixed size, and the popup menu lines of objects.
#include "engine/shell/setforms.h"

#include <cstdlib>  // for free, realloc
#include <cstring>  // for strlen, memcpy

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"  // for settingOn
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace {

// Reads the words left on the set command line and applies them to the graphics window or to the
// popup menus of objects. Window numbers come through nextInteger, are range-checked, and go into
// prefWindow while no window exists or to vkResizeWindow once one does. The fixed-size form ends
// in the same resize, at the place the window already has. Menu text lives in a heap block owned
// by each object.
const char kWindowSyntax[] =
    "Syntax:\n set window full [on|off]\n set window [i_X i_Y] i_Width i_Height\n Example: set window 570 30 700 "
    "700\n set window fix i_Width i_Height #set fixed size GUI window\n set window fix off #unset fixed size for GUI "
    "window\n";

const char kMenuSyntax[] = "\n  set menu <os_> [<s_menuDesc>] [append]  ";

// The next integer word, or false when none is left.
bool nextInteger(long long* value) {
  S_CMWD* w = gecmar(WD_INTCONST);
  if (!w) w = gecmar(WD_INTEGER);
  if (!w) return false;
  *value = w->type == WD_INTCONST ? w->code : static_cast<long long>(w->real);
  return true;
}

}  // namespace

int vkSetWindow() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g) return notSupported();
  if (gecmop(cm_full)) {
    gecmop(cm_on);
    if (!sh->graphicsActive) return wrer("[1191] display something first");
    gecmop(cm_off);
    return vkWindowFull();  // a plug's window is never full screen
  }
  const bool exists = g->windowExists != 0;
  bool fix = gecmop(cm_fix) != 0;
  // The word off is looked for only after fix, and the release form then skips all number parsing.
  bool release = fix && gecmop(cm_off);
  long long x = 0, y = 0, w = 0, h = 0;
  if (!release) {
    if (!nextInteger(&x) || x < 0) return wrer("[1192] absent or negative x coordinate\n %s", kWindowSyntax);
    if (!nextInteger(&y) || y < 0) return wrer("[1193] absent or negative y coordinate\n %s", kWindowSyntax);
    long long third = 0;
    // The third number decides what the first two meant. In 570 30 700 700 they are a place and
    // the size follows; in 700 500 there is no third, so they become width 700 and height 500.
    if (nextInteger(&third)) {
      w = third;
      if (w <= 0) return wrer("[1194] absent or non-positive window width\n %s", kWindowSyntax);
      if (!nextInteger(&h) || h <= 0)
        return wrer("[1195] absent or non-positive window height\n %s", kWindowSyntax);
    } else {
      w = x, h = y;
      // Zero is a valid coordinate and passed the checks above, but it is no size: 0 500 stops
      // here.
      if (w <= 0) return wrer("[1194] absent or non-positive window width\n %s", kWindowSyntax);
      if (h <= 0) return wrer("[1195] absent or non-positive window height\n %s", kWindowSyntax);
      // Only the two size entries are written, so a place recorded earlier in prefWindow stays.
      if (!exists) {
        g->prefWindow[2] = static_cast<int>(w);
        g->prefWindow[3] = static_cast<int>(h);
        return 1;
      }
      // The windowExists flag is separate from the currentWindow pointer, so the pointer is still
      // tested; without it the place is 0, 0.
      x = g->currentWindow ? g->currentWindow->x : 0;
      y = g->currentWindow ? g->currentWindow->y : 0;
    }
  }
  if (!exists) {
    g->prefWindow[0] = static_cast<int>(x);
    g->prefWindow[1] = static_cast<int>(y);
    g->prefWindow[2] = static_cast<int>(w);
    g->prefWindow[3] = static_cast<int>(h);
    return 1;
  }
  if (release) return unfixGlWindow();
  // No place is passed on, because fixGlWindow takes it from the current window.
  if (fix) return fixGlWindow(static_cast<int>(w), static_cast<int>(h), 0);
  return vkResizeWindow(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

int fixGlWindow(int width, int height, int) {
  if (!sh->graphicsActive || !sh->ext) return 1;
  // Without a GUI the window keeps its place and takes the size.
  const GF_WINDOW* cw = sh->ext->currentWindow;
  return vkResizeWindow(cw ? cw->x : 0, cw ? cw->y : 0, width, height);
}

int unfixGlWindow() { return 1; }

int vkSetObjectMenu() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (!sel) return wrer("%s", kMenuSyntax);
  // The mask keeps the slot within 0 to 31; code 33 would give slot 1.
  const int slot = static_cast<int>(sel->code) & 31;
  const bool append = gecmop(cm_append) != 0;
  const char* text = gecmst(nullptr);
  int count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    count++;
    if (!append) {
      free(ob->menu);
      // The pointer must be null after the free, since strlen and realloc below read it again.
      ob->menu = nullptr;
    }
    if (!text) continue;
    const size_t old = ob->menu ? strlen(ob->menu) : 0, n = strlen(text);
    // The two extra bytes hold the newline and the terminator. With "Copy\n" (5) and "Paste" (5)
    // the block is 12 bytes: the text goes over the old terminator at 5, the newline at 10, the
    // terminator at 11.
    char* menu = static_cast<char*>(realloc(ob->menu, old + n + 2));
    if (!menu) {
      // A failed realloc leaves the old block valid and still owned by the object; objects handled
      // earlier keep their new line.
      sh->noMemory = 1;
      return wrer("can not allocate memory");
    }
    memcpy(menu + old, text, n);
    menu[old + n] = '\n';
    menu[old + n + 1] = '\0';
    ob->menu = menu;
  }
  if (settingOn("l_info")) wrou(" Info> popup menu for %d objects is %s\n", count, text ? "set" : "cleared");
  return 1;
}
