// The skin surface entry mkmlsf: modes and option bits, the hidden
// parameters in R_out, the radius rule, the skin list of the current
// plane, the object and molecule passes, interruption and the one failure
// path that puts the objects back.
#include <cmath>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/skin.h"
#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/model/dsbits.h"  // DS_SKIN
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"

// The display library's form removes the skin display of a slot's atoms.
__attribute__((weak)) void undsSkin(int, int) {}

namespace skinentry {

const int kSurfaceBit = 30;  // SK_SURFACE_FLAG's slot
const double kHiddenKey = 33.0;
const double kMostHidden = 1.5;
const double kMostProbeIncrement = 0.7;
const int kFirstSkinList = 84, kLastSkinList = 90;
const int kDebugList = 5;
const int kUndisplayDelete = 0x100;

// What a pass changes in the object and must put back: the molecule
// list and atom chain cut for a molecule pass, the first atom's back-link.
struct Cut {
  S_OB* ob = nullptr;
  S_ML* firstMol = nullptr;   // the object's molecule list
  S_ML* ml = nullptr;         // molecule of the pass, null: no cut
  S_ML* mlNext = nullptr;
  S_AT* last = nullptr;       // last atom of the molecule's run
  S_AT* lastNext = nullptr;
  S_AT* first = nullptr;      // first atom of the pass chain
  S_AT* firstPrev = nullptr;
};

// One call's state beyond sk: what the exits put back.
struct Call {
  int s1 = 0;
  S_OB* saved = nullptr;      // current object at entry
  Cut cut;                    // the pass in work, ob null: none
  int stipple = 0;            // polygon stipple switched on
  unsigned long long flags = 0;
};

// a and b of the hidden parameters: R_out of exactly {a, b, 33}, zeroed
// once read.
void hiddenParameters(double* a, double* b) {
  *a = *b = 0;
  int type = 0;
  S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
  if (!r || type != WD_RARRAY || r->size != 3 || !r->pt || r->pt[2] != kHiddenKey) return;
  *a = r->pt[0];
  *b = std::fmin(r->pt[1], kMostProbeIncrement);
  r->pt[0] = r->pt[1] = r->pt[2] = 0;
  if (std::fabs(*a) > kMostHidden || std::fabs(*b) > kMostHidden) *a = *b = 0;
}

// The current plane (1 to 7; the table also has a word for the working
// plane 0); -1 without a display state.
int currentPlane() {
  if (!sh->ext) return -1;
  int p = sh->ext->gfPlane;
  return p >= 0 && p <= 7 ? p : 1;
}

// The skin list id of the plane: its own, else the lowest of 84 to 90 no
// plane holds (*fresh set); 0 when all seven are taken.
int planeListId(int plane, int* fresh) {
  *fresh = 0;
  unsigned int* lists = sh->ext->planeLists;
  if (lists[plane]) return static_cast<int>(lists[plane]);
  for (int id = kFirstSkinList; id <= kLastSkinList; id++) {
    bool taken = false;
    for (int q = 1; q <= 7 && !taken; q++) taken = lists[q] == static_cast<unsigned int>(id);
    if (!taken) return *fresh = 1, id;
  }
  return 0;
}

// Display set-up after the id is known: old lists deleted, compiling
// started unless l_bug draws immediately, the stipple for transparency.
void startDisplayList(Call& c, int plane, int id, int fresh) {
  if (fresh) sh->ext->planeLists[plane] = static_cast<unsigned int>(id);
  else if (skglListExists(id)) skglDeleteList(id);
  if (skglListExists(kDebugList)) skglDeleteList(kDebugList);
  if (!sk.bug) {
    skglNewList(id);
    sk.displayList = id;
  }
  if (sh->ext->transparentRep & DS_SKIN) {
    skglStipple(1);
    c.stipple = 1;
  }
}

void endDisplayList(Call& c) {
  if (c.stipple) skglStipple(0);
  c.stipple = 0;
  if (sk.displayList) skglEndList();
  sk.displayList = 0;
}

long long chainLength(const S_OB* ob) {
  long long n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

// Rebuilds the back-links of the pass chain, borrowed by the work
// records; the first atom keeps the link it had.
void relinkChain(const Cut& cut) {
  if (!cut.ob) return;
  S_AT* before = nullptr;
  for (S_AT* a = obFirstAtom(cut.ob); a; a = a->next) {
    a->prev = before;
    before = a;
  }
  if (cut.first) cut.first->prev = cut.firstPrev;
}

// Cuts the object down to molecule ml and its run of atoms; false when
// the molecule holds no atom.
bool cutMolecule(Cut& cut, S_OB* ob, S_ML* ml) {
  S_AT* first = ml->firstRes ? ml->firstRes->firstAtom : nullptr;
  if (!first || first->re->ml != ml) return false;
  S_AT* last = first;
  while (last->next && last->next->re && last->next->re->ml == ml) last = last->next;
  cut.ml = ml;
  cut.mlNext = ml->next;
  cut.last = last;
  cut.lastNext = last->next;
  ob->firstMol = ml;
  ml->next = nullptr;
  last->next = nullptr;
  return true;
}

// Puts back the links a pass changed; the pass record is then empty.
void restorePass(Cut& cut) {
  if (!cut.ob) return;
  relinkChain(cut);
  if (cut.ml) {
    cut.last->next = cut.lastNext;
    cut.ml->next = cut.mlNext;
    cut.ob->firstMol = cut.firstMol;
  }
  cut = Cut();
}

void makeCurrent(S_OB* ob) {
  if (!ob || sh->cuob == ob) return;
  sh->cuob = ob;
  if (ob->type == 0 && sh->rbob != ob) vkge();
}

// The failure path: the pass undone, the current object back, the list
// under construction ended, the skin of S1 undisplayed.
int fail(Call& c) {
  skFreePass();
  restorePass(c.cut);
  makeCurrent(c.saved);
  endDisplayList(c);
  undsSkin(c.s1, kUndisplayDelete);
  return 0;
}

// Before surface atom `done` of the pass: an interrupt request fails.
bool interrupted(int done) {
  if ((sk.flags & SKF_NO_INTERRUPT) || !sh->interruptRequest) return false;
  wrer("[2053] Interrupted after %.1f%% done. Surface will have defects", 100.0 * done / (sk.nSurface + 0.5));
  sh->interruptRequest = 0;
  return true;
}

// The patches of one surface atom. 1, or 0 after the phase's message.
int atomPatches(S_AT* a) {
  if (!skAtomNeighbours(a)) return 0;
  const int contour = skAtomContour();
  if (contour < 0) return 0;
  if (contour == 0) return 1;  // wholly buried
  return buildConvexLoops() && triangulateConvexPatch() && buildConcavePatches();
}

// One pass over the chain of sk.ob (the object, or one molecule of it).
// 1, or 0 after the message (the caller runs the failure path).
int pass() {
  if (!skSurfaceSearch()) return 0;
  if (sk.nSurface > 0) {
    if (!skWorkRecords()) return 0;
    const bool progress = sk.info && !sk.bug;
    if (progress) cdots(" Surface", sk.nSurface);
    int done = 0;
    for (S_AT* a = obFirstAtom(sk.ob); a; a = a->next) {
      if (!(a->selMask & SK_SURFACE_FLAG)) continue;
      if (interrupted(done)) return 0;
      if (!atomPatches(a)) return 0;
      done++;
      if (progress) cdots(".", 1);
    }
    if (progress) ::done("!\n");
    for (int i = 0; i < sk.nRecords; i++)
      if (skProbeContour(&sk.records[i]) < 0 || !triangulateImproperPatch(&sk.records[i])) return 0;
    if (sk.info && !sk.molecule) wrou(" Info> finished basic surface element calculations\n");
  }
  skFreePass();
  return 1;
}

// One pass over object ob, or over its molecule ml when ml is set; *n
// gets the atoms of the pass chain. 1 with the links put back, or 0 with
// the cut left in c for the failure path.
int runPass(Call& c, S_OB* ob, S_ML* ml, long long base, long long* n) {
  c.cut = Cut();
  c.cut.ob = ob;
  c.cut.firstMol = ob->firstMol;
  *n = 0;
  if (ml && !cutMolecule(c.cut, ob, ml)) {
    c.cut = Cut();
    return 1;
  }
  c.cut.first = obFirstAtom(ob);
  c.cut.firstPrev = c.cut.first ? c.cut.first->prev : nullptr;
  *n = chainLength(ob);
  sk.ob = ob;
  sk.atomBase = base;
  if (!pass()) return 0;
  restorePass(c.cut);
  return 1;
}

// The passes of one selected object; *base counts its atoms in.
int objectPasses(Call& c, S_OB* ob, long long* base) {
  if (sk.mode == SK_GROB) makeCurrent(ob);
  long long n = 0;
  if (!sk.molecule) {
    if (!runPass(c, ob, nullptr, *base, &n)) return 0;
    *base += n;
    return 1;
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    if (!runPass(c, ob, ml, *base, &n)) return 0;
    *base += n;
  }
  return 1;
}

// Steps 1 to 3 of the set-up: hidden parameters, radius rule, probe.
void setUp(int s1, int s2, int mode, unsigned long long flags) {
  double a = 0, b = 0;
  hiddenParameters(&a, &b);
  sk.flags = flags;
  sk.m1 = slotBit(s1) | 1u;
  sk.m2 = slotBit(s2) | 1u;
  sk.clash = (flags & SKF_CLASH) != 0;
  sk.surface = sk.clash || (flags & SKF_SURFACE) != 0;
  sk.molecule = (flags & SKF_MOLECULE) != 0;
  // Rvwel with l_ecep off in the measuring and display modes, and in the
  // energy mode with l_ecep on.
  sk.useElectrostatic = !settingOn("l_ecep") != (mode == SK_ENERGY);
  const double water = settingReal("waterRadius", 1.4);
  sk.expand = sk.surface ? water : a;
  sk.p = sk.surface ? 0 : water + b;
  sk.p2 = sk.p * sk.p;
  sk.pinv = sk.p != 0 ? 1 / sk.p : 0;
  sh->sfProbe = sk.p;
  sk.bug = settingOn("l_bug");
  sk.warn = settingOn("l_warn");
  sk.info = settingOn("l_info");
  sk.displayList = 0;
  sk.nSurface = 0;  // no pass yet: no surface atoms to report
}

// Sets bit `to` of every object, molecule, residue and atom to its bit
// `from`; from -1 clears bit `to`.
void copySlotBit(int from, int to) {
  const uint32_t t = slotBit(to);
  auto copy = [&](uint32_t& mask) {
    const bool on = from >= 0 && (mask & slotBit(from));
    mask = on ? mask | t : mask & ~t;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    copy(ob->selMask);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      copy(ml->selMask);
      for (S_RE* re = ml->firstRes; re; re = re->next) copy(re->selMask);
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) copy(a->selMask);
  }
}

// The slot on the surface flag's bit (the selection parser's working
// slot) would be wiped by the surface search: its marks go to a free
// temporary slot for the build. The slot to use, or -1 after the message.
int movedSlot(int s, int* moved) {
  if ((s & 31) != kSurfaceBit) return s;
  if (*moved >= 0) return *moved;
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  *moved = sh->tmpAtomSlot--;
  copySlotBit(kSurfaceBit, *moved);
  return *moved;
}

void dropMovedSlot(int moved) {
  if (moved < 0) return;
  copySlotBit(-1, moved);
  sh->tmpAtomSlot++;
}

int destination(int token) {
  switch (token) {
    case SK_AREA:
    case SK_ENERGY:
    case SK_GROB:
    case SK_VOLUME: return token;
    default: return SK_DISPLAY;
  }
}

// The build after the plane's list id is settled (slots as the build
// reads them).
int build(Call& c, int s1, int s2, int plane, int id, int fresh) {
  setUp(s1, s2, sk.mode, c.flags);
  skResetSums();
  sh->nskvx = 0;
  c.saved = sh->cuob;
  mkbsgb();
  if (id) startDisplayList(c, plane, id, fresh);
  long long base = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if ((ob->selMask & sk.m1) != sk.m1) {
      base += chainLength(ob);
      continue;
    }
    if (!objectPasses(c, ob, &base)) return fail(c);
  }
  skFinish();
  endDisplayList(c);
  makeCurrent(c.saved);
  return 1;
}

}  // namespace skinentry

int mkmlsf(int s1, int s2, int mode, unsigned long long flags) {
  skinentry::Call c;
  c.s1 = s1;
  c.flags = flags;
  sk.mode = skinentry::destination(mode);
  // The plane's list id is settled first: without a free one nothing
  // is changed.
  int plane = -1, id = 0, fresh = 0;
  if (sk.mode == SK_DISPLAY && (plane = skinentry::currentPlane()) >= 0) {
    id = skinentry::planeListId(plane, &fresh);
    if (!id) {
      wrer(" [1234] too many skins created already");
      undsSkin(s1, skinentry::kUndisplayDelete);
      return 0;
    }
  }
  int moved = -1;
  const int b1 = skinentry::movedSlot(s1, &moved);
  const int b2 = b1 < 0 ? -1 : skinentry::movedSlot(s2, &moved);
  const int r = b2 < 0 ? 0 : skinentry::build(c, b1, b2, plane, id, fresh);
  skinentry::dropMovedSlot(moved);
  return r;
}
