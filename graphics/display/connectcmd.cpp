// The connect command. Unless append (or add) is given everything is
// disconnected first; then the named graphics objects get GROB_CONNECTED
// and, when no graphics object was named or a selection was given, the
// molecules of the selection (else of the current object) get the connect
// bit. In objects with internal coordinates only molecules placed by the
// first virtual atom can move as rigid bodies: those are connected and
// their placing variables freed.
#include "graphics/display/connectcmd.h"

#include <cstdint>

#include "engine/objects/build/ictree.h"   // vkge
#include "engine/objects/model/fixvars.h"  // unfixMsVtVa
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/center.h"          // clgfsz
#include "graphics/render/connect.h"         // vxVaConnect
#include "graphics/render/groblists.h"  // compileGrob
#include "graphics/render/redraw.h"

namespace connectcmd {

const char kSyntax[] =
    "Connect mouse to object(s), molecule(s) or grob(s). Syntax\n  connect <os>|<ms>|<g1> .. \n  connect none     # "
    "or press Esc : disconnect\n";

const uint32_t kConnectBit = slotBit(2);  // connected objects and molecules
const int kAllLists = 0xf7fff;
const int kFirstVirtual = 302;  // atom code of the atom that places a molecule

// Every graphics object loses its connected flag (and is recompiled when
// it had it); objects and molecules lose the connect bit.
void disconnectAll() {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if (!(g->flags & GROB_CONNECTED)) continue;
    g->flags &= ~static_cast<unsigned>(GROB_CONNECTED);
    compileGrob(g);
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= ~kConnectBit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask &= ~kConnectBit;
  }
  vxVaConnect = 0;
  vxConnect = 0;
}

// The slot of the selection argument, or -1 without one.
int selectionSlot() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  if (!w) w = gecmar(WD_ASELECTION);
  return w ? static_cast<int>(w->code) & 31 : -1;
}

// Makes ob current, rebuilding its internal geometry when it has one.
void makeCurrent(S_OB* ob) {
  sh->cuob = ob;
  if (ob && ob->type == 0) vkge();
}

// Connects the qualifying molecules of one object; *freed counts the
// placing variables freed. False after a topology error.
bool connectObject(S_OB* ob, int slot, bool selection, int* count, int* freed) {
  const bool internal = ob->type == 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (selection && !(ml->selMask & slotBit(slot))) continue;
    if (internal) {
      const S_AT* first = ml->firstRes ? residueAtoms(ml->firstRes) : nullptr;
      if (atomCode(first) != kFirstVirtual) continue;
    }
    ml->selMask |= kConnectBit;
    ob->selMask |= kConnectBit;
    ++*count;
    if (!internal) continue;
    const int n = unfixMsVtVa(ml);
    if (n < 0) return false;
    *freed += n;
  }
  return true;
}

// Connects the molecules of the selection's objects (without a selection
// those of the current object); the current object is the same afterwards.
// False after a failure, which was reported.
bool connectMolecules(int slot, bool selection, int* count) {
  S_OB* remembered = sh->cuob;
  bool ok = true;
  for (S_OB* ob = selection ? sh->firstObject : sh->cuob; ob && ok; ob = selection ? ob->next : nullptr) {
    if (selection && !(ob->selMask & slotBit(slot))) continue;
    makeCurrent(ob);
    int freed = 0;
    ok = connectObject(ob, slot, selection, count, &freed);
    if (ok && freed) ok = vkge() != 0;
  }
  makeCurrent(remembered);
  return ok;
}

void reportConnection(bool additional, int molecules, int grobs) {
  if (!settingOn("l_info")) return;
  wrou(" Info>%s connection to ", additional ? " additional" : "");
  wrou("%d molecule%s%s", molecules, molecules == 1 ? "" : "s", grobs ? " and " : "");
  if (grobs) wrou("%d grob%s", grobs, grobs == 1 ? "" : "s");
  wrou(" established. Hint: center to the connected molecules for easy manipulation\n");
}

}  // namespace connectcmd

int vkConnect() {
  using namespace connectcmd;
  if (gecmop(cm_help)) {
    wrou(" %s\n", kSyntax);
    return 1;
  }
  if (gecmst(nullptr)) return wrer("[1181] Connect is only available under X windows");
  if (!sh->graphicsActive || (!sh->firstObject && sh->nGrobs <= 0)) {
    wrou(" %s\n", kSyntax);
    return wrer("[1182]  nothing to get connected to");
  }
  const int given = selectionSlot();
  const bool selection = given >= 0;
  const int slot = selection ? given : 0;
  const bool additional = (gecmop(cm_append) | gecmop(cm_add)) != 0;  // both words go
  const bool none = gecmop(cm_none) != 0;
  if (!additional) disconnectAll();
  if (!none) {
    int grobs = 0;
    while (S_VAGROB* g = gecmgrob()) {
      g->flags |= GROB_CONNECTED;
      grobs++;
    }
    int molecules = 0;
    const bool wantMolecules = (!grobs || selection) && !vxVaConnect;
    if (wantMolecules) {
      if (!connectMolecules(slot, selection, &molecules)) return 0;
      if (!molecules) return wrer("[1183] empty molecule selection");
      clgfsz(slot);
    }
    vxConnect = 1;
    reportConnection(additional, molecules, grobs);
  }
  compileLists(kAllLists, 0);
  vkRedraw(1);
  return 1;
}
