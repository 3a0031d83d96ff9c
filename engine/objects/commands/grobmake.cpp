// make grob skin, surface and clash: the atom slots and options of the
// command, the skin surface built into the shell's skin arrays, and those
// arrays handed to a new graphics object as a solid (points merged unless
// nosort) or as a wire model.
#include "engine/objects/commands/grobmake.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/skin.h"  // skFreeVertices
#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"  // dtGrob
#include "engine/shell/interp/varcounts.h"  // append2sout
#include "engine/shell/vars/varfree.h"    // freeGrob
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace grobskin {

const char kSkinSyntax[] = "Syntax:\n  make grob skin [<as1> [<as2>]] [name=<s>]|[delete] <alpha>";
const int kGrobMode = 133;  // the surface builder's mode word of make grob
const int kSurfaceFlag = 0x40000000, kClashFlag = 0x10000000;

// Frees the shell's skin arrays and sets them back to none.
void clearSkin() { skFreeVertices(); }

// The arrays now belong to a graphics object: the shell forgets them.
void forgetSkin() {
  sh->coskvx = sh->nrskvx = sh->krskvx = nullptr;
  sh->nskvx = 0;
}

// Gives the current object back on every way out.
class KeepCurrent {
public:
  KeepCurrent() : object_(sh->cuob) {}
  ~KeepCurrent() {
    if (object_ && sh->cuob != object_) setCurrentVekObject(object_);
  }

private:
  S_OB* object_;
};

// A numeric argument v in (0, 255]: v itself from 1 up, v * 255 below.
int transparency() {
  S_CMWD* w = gecmnu();
  if (!w) return 0;
  double v = w->real;
  if (!(v > 0 && v <= 255)) return 0;
  return static_cast<int>(v >= 1 ? v : v * 255);
}

// A temporary slot from the top counter; -1 after "too many a_selections".
// (Taken here rather than through the expression words' helper, whose
// header would put a second unlinkWord into this file's unity batch.)
int temporarySlot() {
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  return sh->tmpAtomSlot--;
}

// Slot 1: the first selection, else a temporary one of the whole current
// object. Slot 2: the second selection; else slot 1's temporary slot; else
// a temporary copy of slot 1 raised to whole objects. 0 after "too many
// a_selections".
int skinSlots(int* slot1, int* slot2) {
  *slot1 = gecmsl(-1);
  bool temporary = false;
  if (*slot1 < 0) {
    if ((*slot1 = temporarySlot()) < 0) return 0;
    sh->slotLevel[*slot1] = LEVEL_ATOM;
    slcuob(*slot1);
    temporary = true;
  }
  *slot2 = gecmsl(-1);
  if (*slot2 >= 0) return 1;
  if (temporary) {
    *slot2 = *slot1;
    return 1;
  }
  if ((*slot2 = temporarySlot()) < 0) return 0;
  a_copy(*slot2, *slot1);
  sh->slotLevel[*slot2] = LEVEL_OBJECT;
  a_propagate(LEVEL_OBJECT, *slot2);
  return 1;
}

// "g_<object>_<molecule>" of the slot's first molecule.
void defaultName(int slot, char* name, size_t size) {
  const S_ML* ml = fnFirstMol(slot);
  const char* object = ml && ml->ob ? ml->ob->name : sh->cuob ? sh->cuob->name : "";
  std::snprintf(name, size, "g_%s_%s", object, ml ? ml->name : "");
}

// The graphics object of the name: the exact name's object deleted first
// with delete, the name made valid and unique, stored in s_out, the
// variable made (or reused) and emptied. Null after a message.
S_VAGROB* skinTarget(int slot, unsigned options, const char* given) {
  char text[VA_NAME_SIZE + 128];
  if (given) std::snprintf(text, sizeof text, "%s", given);
  else defaultName(slot, text, sizeof text);
  int index = -1;
  if ((options & SKIN_DELETE) && fnimna(text, &index) == WD_GROB && index >= 0 && !dtGrob(index, nullptr))
    return nullptr;
  char name[VA_NAME_SIZE];
  std::snprintf(name, sizeof name, "%s", makeVekName(text, -1, MKNAME_VALID | MKNAME_UNIQUE));
  if (!append2sout(nullptr) || !append2sout(name)) return nullptr;
  index = -1;
  if (!mkshva(name, WD_GROB, &index) || index < 0) return nullptr;
  S_VAGROB* g = &sh->vagrob[index];
  freeGrob(g);
  return g;
}

}  // namespace grobskin

int mkGrobFromSkin(int slot, unsigned options, int transparency, const char* name) {
  namespace gs = grobskin;
  const int n = sh->coskvx ? sh->nskvx : 0;
  if (n <= 0) {
    gs::clearSkin();
    return wrer("[1951] no surface produced. Empty selection?. %s", gs::kSkinSyntax);
  }
  S_VAGROB* g = gs::skinTarget(slot, options, name);
  const bool wire = options & SKIN_WIRE;
  int* index = g ? NNEW(int, wire ? 2LL * n : n) : nullptr;
  if (!index) {
    gs::clearSkin();
    return 0;
  }
  for (int v = 0; v < n; v++) index[v] = v;
  g->transp = static_cast<unsigned char>(transparency);
  g->points = sh->coskvx;
  g->kr = sh->krskvx;
  g->npoints = n;
  int ok = 1;
  if (!wire) {
    g->norm = sh->nrskvx;
    g->tr = index;
    g->ntr = n / 3;
    // uniqueGrobPoints knows the skin by its points, still the shell's.
    if (!(options & SKIN_NOSORT)) ok = uniqueGrobPoints(options & SKIN_SMOOTH ? 1 : 0, g);
  } else {
    std::free(sh->nrskvx);
    ok = packSkinWire(g, index);
    if (!ok && g->ll != index) std::free(index);
  }
  gs::forgetSkin();
  if (!ok) return 0;
  g->flags |= VA_MODIFIED;
  if (settingOn("l_info")) {
    if (wire)
      wrou(" Info> skin grob \"%s\" created (wire model: %d points, %d lines)\n", g->name, g->npoints, g->nll);
    else
      wrou(" Info> skin grob \"%s\" created (solid model: %d points, %d lines, %d triangles, %d alpha)\n", g->name,
           g->npoints, g->nll, g->ntr, g->transp);
  }
  return 1;
}

int vkMkGrobSkin(int kind) {
  namespace gs = grobskin;
  gs::KeepCurrent keep;
  unsigned options = 0;
  if (gecmop(cm_wire)) options |= SKIN_WIRE;
  if (gecmop(cm_delete)) options |= SKIN_DELETE;
  if (gecmop(cm_nosort)) options |= SKIN_NOSORT;
  if (gecmop(cm_smooth)) options |= SKIN_SMOOTH;
  int slot1 = -1, slot2 = -1;
  if (!gs::skinSlots(&slot1, &slot2)) return 0;
  const int alpha = gs::transparency();
  const char* name = geopst(cm_name);
  if (!name) name = gecmst(nullptr);
  unsigned long long flags = gecmo_(cm_molecule) | gecmo_(cm_color);
  if (kind == cm_surface) flags |= gs::kSurfaceFlag;
  if (kind == cm_clash) flags |= gs::kClashFlag;
  gs::clearSkin();
  if (!mkmlsf(slot1, slot2, gs::kGrobMode, flags)) {
    gs::clearSkin();
    return 0;
  }
  return mkGrobFromSkin(slot1, options, alpha, name);
}
