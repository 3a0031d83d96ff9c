// Connect mode: which molecules, objects and graphics objects move with
// the mouse, set by the Connect and Connect Object actions and cleared by
// maskRestore (Escape, or a click without motion in a connect mode).
#include "graphics/render/connect.h"

#include <cstdint>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsstate.h"  // dsClearShown
#include "graphics/render/animate.h"  // stopPlayStack
#include "graphics/render/cursors.h"

// Keeps the connected marks, a selMask bit on objects and molecules and a flag on graphics
// objects, together with vxConnect. connectToggle and vkConnectObject turn a picked atom into its
// molecule, flip marks and then call compileLists. maskRestore clears the marks and the related
// modes but compiles nothing itself, so vkConnectObject does that after calling it. All three
// return early when there is no shell; the helpers use sh unchecked and rely on that.
int vxAltConnect = 0, vxVaConnect = 0;

namespace {

const uint32_t kConnectedMark = slotBit(2);  // connected mark of objects and molecules
const unsigned kConnectStale = 0x400;       // display word: the object's lists are stale

template <class F>
void forAllGrobs(F f) {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) f(&sh->vagrob[i]);
}

// Disconnects every graphics object except keep; those that were
// connected need new lists.
void disconnectGrobs(const S_VAGROB* keep) {
  // A null keep disconnects them all. Only objects that were connected are marked stale, so the
  // others keep their lists.
  forAllGrobs([keep](S_VAGROB* g) {
    if (g == keep || !(g->flags & GROB_CONNECTED)) return;
    g->flags &= ~static_cast<unsigned>(GROB_CONNECTED);
    g->display[0] |= kConnectStale;
  });
}

bool anyGrobConnected() {
  bool any = false;
  forAllGrobs([&any](S_VAGROB* g) { any = any || (g->flags & GROB_CONNECTED); });
  return any;
}

// Objects carry their own copy of the mark, so both levels are cleared together. Graphics objects
// are not touched.
void disconnectMolecules() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= ~kConnectedMark;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask &= ~kConnectedMark;
  }
}

// An object is connected exactly when one of its molecules is; true when
// any molecule is.
bool objectsFollowMolecules() {
  // Rebuilds the object marks from the molecules: with one of three molecules marked the object is
  // marked, and once that one is cleared the object's mark goes too.
  bool any = false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    bool on = false;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) on = on || (ml->selMask & kConnectedMark);
    ob->selMask = on ? ob->selMask | kConnectedMark : ob->selMask & ~kConnectedMark;
    any = any || on;
  }
  return any;
}

S_ML* connectMolecule(const S_AT* a) { return a && a->re ? a->re->ml : nullptr; }

// Does nothing when the name is not a preference or has too few items, so even choice 0 is refused
// for an empty one.
void setPrefChoice(const char* name, int choice) {
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
  if (p && type == WD_PREFERENCE && choice < p->nItems) p->current = choice;
}

}  // namespace

int connectToggle(S_AT* atom, S_VAGROB* grob, int toggle) {
  if (!sh) return 0;
  if (S_ML* ml = connectMolecule(atom)) {
    if (!toggle) {
      disconnectGrobs(nullptr);
      // Object marks can be left as they are here, because objectsFollowMolecules rebuilds them
      // below.
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        for (S_ML* m = ob->firstMol; m; m = m->next)
          if (m != ml) m->selMask &= ~kConnectedMark;
    }
    // A flip even in the exclusive case: picking the only connected molecule again disconnects it.
    ml->selMask ^= kConnectedMark;
    vxConnect = objectsFollowMolecules();
  } else if (grob) {
    grob->flags ^= GROB_CONNECTED;
    if (!toggle) {
      // The picked object was flipped above and is passed as keep, or its new state would be lost.
      disconnectGrobs(grob);
      disconnectMolecules();
    }
    vxVaConnect = 0;
    if (anyGrobConnected()) {
      vxConnect = 1;
      compileLists(0xf7fff, 0);
      return 1;
    }
    // With no graphics object connected, the molecules alone decide; after an exclusive pick they
    // have just been cleared, which gives 0.
    vxConnect = objectsFollowMolecules();
  } else {
    return 0;
  }
  compileLists(0xf7fff, 0);
  return 1;
}

int vkConnectObject(S_AT* atom, S_VAGROB* grob) {
  if (!sh) return 0;
  S_ML* ml = connectMolecule(atom);
  if (!ml && !grob) {
    maskRestore();
    compileLists(0xf7fff, 0);
    return 1;
  }
  vxConnect = 1;
  if (grob) {
    grob->flags ^= GROB_CONNECTED;
    // disconnectGrobs skips the picked object, so it has to be marked stale here.
    grob->display[0] |= kConnectStale;
  }
  disconnectGrobs(grob);
  if (ml) {
    S_OB* own = ml->ob;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (ob == own) {
        ob->selMask ^= kConnectedMark;
        for (S_ML* m = ob->firstMol; m; m = m->next) m->selMask ^= kConnectedMark;
      } else {
        ob->selMask &= ~kConnectedMark;
        for (S_ML* m = ob->firstMol; m; m = m->next) m->selMask &= ~kConnectedMark;
      }
    }
  }
  compileLists(1, 0);
  return 1;
}

int maskRestore() {
  if (!sh) return 1;
  // Must run before the flags are cleared and vxConnect is zeroed below, since it reads both to
  // find the objects whose lists need renewal.
  if (vxConnect)
    forAllGrobs([](S_VAGROB* g) {
      if (g->flags & GROB_CONNECTED) g->display[0] |= kConnectStale;
    });
  forAllGrobs([](S_VAGROB* g) {
    g->flags &= ~static_cast<unsigned>(GROB_CONNECTED);
    dsClearShown(g->display, GROB_EDITED);
  });
  sh->rocking = 0;
  vxConnect = vxGrobEdit = vxAltConnect = 0;
  setSettingLogical("GRAPHICS.resLabelDrag", 0);
  if (GF_WINDOW_DATA_EXT* g = sh->ext) {
    g->rockRestart = 1;
    g->rockCycles = 0;
    g->boxOn = 0;
  }
  stopPlayStack();
  disconnectMolecules();
  setPrefChoice("GRAPHICS.mode", 0);
  setPrefChoice("GRAPHICS.atomValueCircles", 0);
  if (sh->graphicsActive) gfDefineCursor(0);
  return 1;
}
