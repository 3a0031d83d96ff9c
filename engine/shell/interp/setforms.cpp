// The window and menu forms of the set command: the place and size of the
// graphics window, a fixed size, and the popup menu lines of objects; and
// the forms of set drestraint and set tether on a pair-distance set, and
// the stereo switch.
#include "engine/shell/interp/setforms.h"

#include <cstdlib>  // for free, realloc
#include <cstring>  // for strlen, memcpy

#include "engine/objects/commands/pairrestraint.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/stereo_services.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D

namespace {

const char kWindowSyntax[] =
    "Syntax:\n set window full [on|off]\n set window [i_X i_Y] i_Width i_Height\n Example: set window 570 30 700 "
    "700\n set window fix i_Width i_Height #set fixed size GUI window\n set window fix off #unset fixed size for GUI "
    "window\n";

const char kMenuSyntax[] = "\n  set menu <os_> [<s_menuDesc>] [append]  ";

const char kDrestraintSyntax[] =
    "Syntax: (only atoms in VEK object can be restrainted)\n  set drestraint <i_ty>|<R3_low_up_wt>   <as_1> <as_2> "
    "[only]\n  set drestraint all <i_ty> <as_group1> <as_group2> [only] # multiple restraint\n  set drestraint "
    "<distpairs> [<os_VEK>] [<i_cntype>|<R3_low_up_wt>] [only] [find [edit]]\n  set drestraint field <distmatrix> "
    "[<os_>] [<r_distance_scale_factor>(1.)] \n  see also:  set drestraint type ... \n";

// The first object of the next atom selection; *given tells whether a
// selection was there.
S_OB* selectedObject(bool* given) {
  // A WD_ASELCONST word is preferred; WD_ASELECTION is looked up only when there is none.
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  *given = sel != nullptr;
  if (!sel) return nullptr;
  // The low five bits of the code are the slot number, so a code of 35 gives slot 3.
  const uint32_t bit = slotBit(static_cast<int>(sel->code) & 31);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) return ob;
  // Here a selection was given but holds no object. The result is null as in the case without a
  // selection, and only *given tells the two apart.
  return nullptr;
}

// Does nothing unless i_out exists and is an integer, so the type test must precede the write.
void setOut(long long value) {
  int type = 0;
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (v && type == WD_INTEGER) v->value = value;
}

// The next integer word, or false when none is left.
bool nextInteger(long long* value) {
  // A constant is looked for first and a variable only when no constant is found. The type of the
  // word then decides where the number is read: code for a constant, real for a variable.
  S_CMWD* w = gecmar(WD_INTCONST);
  if (!w) w = gecmar(WD_INTEGER);
  if (!w) return false;
  *value = w->type == WD_INTCONST ? w->code : static_cast<long long>(w->real);
  return true;
}

}  // namespace

// Takes either width and height or x, y, width and height. The numbers are read one at a time, and
// whether a third one follows decides what the first two meant. While no window exists, the values
// are stored in prefWindow instead of being applied.
int vkSetWindow() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  // The window record is made at start-up and lives until the exit.
  if (!g) return wrer("[1196] vek-absurd in vkSetWindow");
  if (gecmop(cm_full)) {
    gecmop(cm_on);
    if (!sh->graphicsActive) return wrer("[1191] display something first");
    gecmop(cm_off);
    return vkWindowFull();  // a plug's window is never full screen
  }
  const bool exists = g->windowExists != 0;
  bool fix = gecmop(cm_fix) != 0;
  // The off word is looked up here only after fix. A release needs no numbers, so the whole
  // parsing block is skipped.
  bool release = fix && gecmop(cm_off);
  long long x = 0, y = 0, w = 0, h = 0;
  if (!release) {
    if (!nextInteger(&x) || x < 0) return wrer("[1192] absent or negative x coordinate\n %s", kWindowSyntax);
    if (!nextInteger(&y) || y < 0) return wrer("[1193] absent or negative y coordinate\n %s", kWindowSyntax);
    long long third = 0;
    // For "570 30 700 600" the third number is found, so x and y stay 570 and 30 and the size
    // becomes 700 by 600.
    if (nextInteger(&third)) {
      w = third;
      if (w <= 0) return wrer("[1194] absent or non-positive window width\n %s", kWindowSyntax);
      if (!nextInteger(&h) || h <= 0)
        return wrer("[1195] absent or non-positive window height\n %s", kWindowSyntax);
    } else {
      // For "700 500" the first two numbers turn out to be the size and move to w and h. They
      // passed the coordinate tests, which allow 0, so they must be tested again as sizes.
      w = x, h = y;
      if (w <= 0) return wrer("[1194] absent or non-positive window width\n %s", kWindowSyntax);
      if (h <= 0) return wrer("[1195] absent or non-positive window height\n %s", kWindowSyntax);
      // Only the size entries are written, so a preferred position stored earlier in entries 0 and
      // 1 is kept.
      if (!exists) {
        g->prefWindow[2] = static_cast<int>(w);
        g->prefWindow[3] = static_cast<int>(h);
        return 1;
      }
      // x and y still hold the size at this point; they are replaced by the present position so
      // that the resize does not move the window.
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
  // The fixed form passes on only the size. A position given with it is checked above but not
  // used, because fixGlWindow keeps the window where it is.
  if (fix) return fixGlWindow(static_cast<int>(w), static_cast<int>(h), 0);
  return vkResizeWindow(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
}

int fixGlWindow(int width, int height, int) {
  // Without active graphics there is nothing to resize, and this counts as success.
  if (!sh->graphicsActive || !sh->ext) return 1;
  // Without a GUI the window keeps its place and takes the size.
  const GF_WINDOW* cw = sh->ext->currentWindow;
  return vkResizeWindow(cw ? cw->x : 0, cw ? cw->y : 0, width, height);
}

int unfixGlWindow() { return 1; }

// Each object owns its menu as one heap string in which every line ends with a newline. Without
// append the old string is dropped first; a command with neither text nor append thus removes the
// menus of the selected objects.
int vkSetObjectMenu() {
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (!sel) return wrer("%s", kMenuSyntax);
  const int slot = static_cast<int>(sel->code) & 31;
  const bool append = gecmop(cm_append) != 0;
  const char* text = gecmst(nullptr);
  int count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    count++;
    if (!append) {
      free(ob->menu);
      // The null is needed: the length test and realloc below would otherwise use the freed block.
      // With null, realloc simply allocates a new one.
      ob->menu = nullptr;
    }
    if (!text) continue;
    const size_t old = ob->menu ? strlen(ob->menu) : 0, n = strlen(text);
    // The 2 extra bytes hold the newline and the NUL. Appending "Close" to "Open\n" gives old 5
    // and n 5, so 12 bytes, with the newline at index 10 and the NUL at 11.
    char* menu = static_cast<char*>(realloc(ob->menu, old + n + 2));
    // A failed realloc leaves the old block valid, and ob->menu still points to it because the
    // result went into a local variable. Objects handled earlier in the loop keep their new menus.
    if (!menu) {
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

int vkSetDrestraintPairs() {
  // Called only when the command holds an array of atom pairs.
  S_VAPTAY* sets = gecmptay(PT_LABEL3D);
  if (!sets) return wrer("[1199] vek-absurd in vkSetDrestraintPairs");
  bool given = false;
  S_OB* target = selectedObject(&given);
  // A null target passes this test, whether no selection was given or it holds no object;
  // set_cn_from_pairs then receives null.
  if (target && target->type != 0)
    return wrer(" can not impose drestraints to a non vek object 'a_%s.'. It needs convertion. %s", target->name,
                kDrestraintSyntax);
  const int type = gecmii(-1);
  const S_VADBAY* values = gecmdbay();
  unsigned long long options = 0;
  // The sense is reversed: the flag is set when the find word is absent.
  if (!gecmop(cm_find)) options |= PR_AS_GIVEN;
  if (gecmop(cm_edit)) options |= PR_EDIT;
  if (gecmop(cm_only)) options |= PR_ONLY;
  if (settingOn("l_info")) options |= PR_INFO;
  int count = 0;
  // The count reaches i_out only when this call succeeds; after a failure i_out keeps its former
  // value.
  if (!set_cn_from_pairs(sets, target, type, values ? values->pt : nullptr, values ? values->size : 0, &count,
                         options))
    return 0;
  setOut(count);
  return 1;
}

int vkSetTetherPairs() {
  // Called only when the command holds an array of atom pairs.
  S_VAPTAY* sets = gecmptay(PT_LABEL3D);
  if (!sets) return wrer("[1185] vek-absurd in vkSetTetherPairs");
  bool given = false;
  S_OB* object = selectedObject(&given);
  // The current object stands in only when no selection was given. A selection that holds no
  // object leaves object null and ends in the error below instead of silently using the current
  // one.
  if (!given) object = sh->cuob;
  if (!object || (!given && object->type != 0))
    return wrer(" [4118] VEK object not found. Syntax: set tether <atompairs> <os_VEK>");
  const unsigned long long info = settingOn("l_info") ? PR_INFO : 0ULL;
  int count = 0;
  return set_tz_from_pairs(sets, object, &count, info);
}

int vkSetStereo() {
  const bool on = gecmop(cm_on) != 0;
  // One of the two words is required, and on wins when both are present. The check comes before
  // the graphics test, so a wrong command is reported even without graphics, while a correct one
  // then returns 1 with no effect.
  if (!on && !gecmop(cm_off)) return wrer("[2570] wrong arguments of  %s  command", "set");
  const bool simple = gecmop(cm_simple) != 0;
  if (!sh->graphicsActive) return 1;
  if (simple)
    vkSbsStereo(on ? 1 : 0);
  else
    vkHdwStereo(on ? 1 : 0);
  vkRedraw(1);
  return 1;
}
