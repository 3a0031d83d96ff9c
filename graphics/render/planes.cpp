// Display planes: copy plane and clear plane (cpPlane), the set plane
// command with its legend, switching planes on and off, and the working
// words recomputed from the planes that are on (udsegm).
#include "graphics/render/planes.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsstate.h"
#include "graphics/display/paircmd.h"
#include "graphics/render/glsetup.h"

namespace planes {

const char kPlaneSyntax[] = "Syntax:\n set plane new|<iPlane>|<s_planeName> [only] [on|off] [move] name=<s_newName>\n ";

// The copy is made before the old name is freed, so a failed malloc leaves the plane with the name
// it had. Duplicates are not refused: vkSetPlane then finds the lowest-numbered plane with that
// name.
int rename(int n, const char* name) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (!copy) return wrer("[4] not enough memory: %d elements of type %s", static_cast<int>(std::strlen(name) + 1), "char");
  std::strcpy(copy, name);
  std::free(sh->ext->gfPlaneName[n]);
  sh->ext->gfPlaneName[n] = copy;
  return 1;
}

// Keeps gfPlanesTop at least one above plane n, so plane 3 gives 4 or more. It never lowers the
// value; cpPlane does that when it clears the top plane.
void raiseTop(int n) {
  if (sh->ext->gfPlanesTop < n + 1) sh->ext->gfPlanesTop = static_cast<signed char>(n + 1);
}

// graphicsActive is tested before glIsList because GL calls need a context. The caller's table
// entry is not zeroed here; glIsList filters out a number whose list is already gone.
void deleteList(unsigned int list) {
  if (list && sh->graphicsActive && glIsList(list)) glDeleteLists(list, 1);
}

void legend() {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  std::string header, state;
  for (int i = 1; i <= DS_PLANES; i++) {
    const unsigned b = 1u << i;
    header += i == g->gfPlane ? "[" + std::to_string(i) + "]" : " " + std::to_string(i);
    // A dot needs both the used and the on bit clear. The current plane gets '#' only while it is
    // on; switched off, it is marked by the brackets in the header alone.
    char c = !(g->gfPlanesUsed & b) && !(g->gfPlanesOn & b) ? '.' : (g->gfPlanesOn & b) ? '+' : '-';
    if (c == '+' && i == g->gfPlane) c = '#';
    state += ' ';
    state += c;
  }
  wrou("%s  Legend:  . virgin  - off  + on  # current\n%s\n", header.c_str(), state.c_str());
}

}  // namespace planes

using namespace planes;

void udsegm() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) udsegmob(ob);
  const unsigned on = sh->ext->gfPlanesOn;
  for (int k = 0; sh->vagrob && k < sh->nGrobs; k++) {
    unsigned int* w = sh->vagrob[k].display;
    // Word 0 is rebuilt from zero, not merged: bits held by word 0 alone are lost unless they were
    // copied into a plane that is on. With on = 0x06 the result is w[1] | w[2] | 0x400.
    unsigned int v = 0;
    for (int i = 1; i < DS_WORDS; i++)
      if (on & (1u << i)) v |= w[i];
    w[0] = v | 0x400;
  }
  pairdist_update_gf(on);
  gf_ascend(1, nullptr);
}

// Bit n of mask stands for plane n, so 0x0C means planes 2 and 3; toggling that on an on-mask of
// 0x06 gives 0x0A. The used mask and the current plane are left as they are.
void setPlane(int mask, int how, int flags) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const unsigned char m = static_cast<unsigned char>(mask);
  if (how == cm_off)
    g->gfPlanesOn &= static_cast<unsigned char>(~m);
  else if (how == cm_on)
    g->gfPlanesOn |= m;
  else if (how == 0)
    g->gfPlanesOn ^= m;
  if (flags & 0x200) {
    if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
    vkRedraw(1);
  }
}

int cpPlane(const char* name, int n, int flags) {
  if (n < 1 || n > DS_PLANES) return wrer("the target plane number %d out of range [1:%d]", n, DS_PLANES);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  // Renaming comes before the first change to a display word, so running out of memory returns 0
  // with the planes' contents untouched.
  if (name && !rename(n, name)) return 0;
  const bool clear = (flags & 0x100) != 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[n] = clear ? 0 : a->dsw[0];
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      for (S_RE* re = ml->firstRes; re; re = re->next) re->dsw[n] = clear ? 0 : re->dsw[0];
      for (S_SWFT* s = ml->sites; s; s = s->next) s->dsw[n] = clear ? 0 : s->dsw[0];
    }
  }
  for (int k = 0; sh->vagrob && k < sh->nGrobs; k++)
    sh->vagrob[k].display[n] = clear ? 0 : sh->vagrob[k].display[0];
  const unsigned char b = static_cast<unsigned char>(1u << n);
  if (clear) {
    g->gfPlanesOn &= static_cast<unsigned char>(~b);
    // Plane 1 stays marked as used even when cleared, so "set plane new" does not hand it out, and
    // it is also the fallback when the current plane is cleared.
    if (n != 1) g->gfPlanesUsed &= static_cast<unsigned char>(~b);
    if (g->gfPlanesTop == n + 1) g->gfPlanesTop--;
    deleteList(g->planeLists[n]);  // its number stays in the table
    if (g->gfPlane == n) g->gfPlane = 1;
  } else {
    // The lowest plane that is on and has a list passes that list to plane n. With plane 1 on and
    // holding one, a copy to plane 4 deletes the old list of 4, moves the number there and zeroes
    // entry 1, so no list has two owners.
    for (int i = 1; i <= DS_PLANES; i++) {
      if (!(g->gfPlanesOn & (1u << i)) || !g->planeLists[i]) continue;
      if (i != n) {
        deleteList(g->planeLists[n]);
        g->planeLists[n] = g->planeLists[i];
        g->planeLists[i] = 0;
      }
      break;
    }
    // The copy is marked as used but not switched on: its contents count in word 0 only if plane n
    // was on already.
    g->gfPlanesUsed |= b;
    raiseTop(n);
  }
  pairdist_copy_to_plane(n, clear ? 0u : ~0u);
  // Every plane word must be written by now, since udsegm derives word 0 from them; the lists are
  // compiled and the picture drawn only after that.
  udsegm();
  if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
  vkRedraw(1);
  return 1;
}

int vkSetPlane() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const bool move = gecmop(cm_move) != 0, on = gecmop(cm_on) != 0, off = gecmop(cm_off) != 0;
  const bool isNew = gecmop(cm_new) != 0, only = gecmop(cm_only) != 0;
  const char* newName = geopst(cm_name);
  if (on && off) return wrer("[574] make up your mind... on OR off ?. %s", kPlaneSyntax);
  int n = 0;
  bool switchOn = on;
  if (isNew) {
    // Finds the lowest plane whose used bit is clear: a used mask of 0x06 gives plane 3. With none
    // left, the command reports it and goes on with the last plane, whose contents are kept.
    for (n = 1; n <= DS_PLANES && (g->gfPlanesUsed & (1u << n)); n++) {
    }
    if (n > DS_PLANES) {
      wrer("[575] cannot set a new plane, using last plane #%d. %s", DS_PLANES, kPlaneSyntax);
      n = DS_PLANES;
    }
    if (!off) switchOn = true;
  } else if (const char* text = gecmst(nullptr)) {
    n = 0;
    for (int i = 1; i <= DS_PLANES && !n; i++)
      if (g->gfPlaneName[i] && std::strcmp(g->gfPlaneName[i], text) == 0) n = i;
    if (!n) return wrer("[576] s_planeName is invalid: no such plane (\"%s\"). %s", text, kPlaneSyntax);
  } else {
    n = gecmii(-1);
    // A negative number gets message 577, while 0 and numbers above DS_PLANES get 578.
    if (n < 0) return wrer("[577] wrong plane number. %s", kPlaneSyntax);
    if (n < 1 || n > DS_PLANES) return wrer("[578] plane number %d out of range [1:%d]. %s", n, DS_PLANES, kPlaneSyntax);
  }
  if (move) g->gfPlane = static_cast<signed char>(n);
  bool masks = true;
  if (newName) {
    if (!rename(n, newName)) return 0;
    // A rename without on, off or new must skip the mask step, or the toggle below would switch
    // the plane as a side effect.
    masks = switchOn || off || isNew;
  }
  if (masks) {
    const unsigned char b = static_cast<unsigned char>(1u << n);
    // only is tested first and so wins over on and off; with none of the three, the plane is
    // toggled.
    if (only) {
      g->gfPlanesOn = b;
      g->gfPlanesUsed |= b;
    } else if (switchOn) {
      g->gfPlanesOn |= b;
      g->gfPlanesUsed |= b;
    } else if (off) {
      g->gfPlanesOn &= static_cast<unsigned char>(~b);
    } else if (!(g->gfPlanesOn & b)) {
      g->gfPlanesOn |= b;
      g->gfPlanesUsed |= b;
    } else {
      g->gfPlanesOn &= static_cast<unsigned char>(~b);
    }
    if (move) g->gfPlane = static_cast<signed char>(n);
    // Planes never used are dropped from the on-mask, except the current one; a current number out
    // of range counts as 1. With used 0x02 and current plane 3, an on-mask of 0x0E becomes 0x0A.
    const int cur = g->gfPlane >= 1 && g->gfPlane <= DS_PLANES ? g->gfPlane : 1;
    g->gfPlanesOn &= static_cast<unsigned char>(g->gfPlanesUsed | 1u | (1u << cur));
    udsegm();
    if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
    vkRedraw(1);
  }
  if (settingOn("l_info")) legend();
  // i_out receives the current plane, which differs from n unless move was given or n was current
  // already.
  setSettingInteger("i_out", g->gfPlane);
  raiseTop(n);
  return 1;
}
