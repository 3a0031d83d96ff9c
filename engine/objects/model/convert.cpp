// Conversion of a Cartesian object: rebuilding the tree. A new object is
// made beside the source with copies of its molecules and residues; every
// residue is built again from the residue library (or from an entry written
// on the spot), every built atom is tethered to the source atom of its
// name, molecules bonded to others hang on their partner atoms, and the
// result goes to the fit (convertFit). A failure deletes the new object.
#include "engine/objects/model/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/mmfftypes.h"  // setMMFFtypes
#include "engine/forcefield/energy/restypes.h"   // rd_rety
#include "engine/objects/build/objnames.h"      // rest, atst, mlst, obst
#include "engine/objects/build/reslib.h"        // rdResidue, rdVtResidue
#include "engine/objects/build/topology.h"      // vkzzob
#include "engine/objects/build/unfixall.h"      // unfixAll
#include "engine/objects/build/wrlib.h"         // vkWrLib
#include "engine/objects/commands/unique.h"        // mkUnique
#include "engine/objects/model/atomextra.h"     // copy_*_extra
#include "engine/objects/model/objcopy.h"       // cpObjectDataTo, cpMolFeatures
#include "engine/objects/model/objdelete.h"     // dtMolecule
#include "engine/objects/model/objfile.h"       // copy_object_preview
#include "engine/objects/model/objgeom.h"       // cotoad
#include "engine/objects/model/regularize.h"    // setVt1
#include "engine/objects/model/restype.h"       // furety, S_RETY
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interrupt.h"       // dtInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"       // settingOn
#include "engine/shell/interp/objloops.h"        // skip_incomplete_residue
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace convtree {

const double kConvPi = 3.141592653589793;
// Molecule flag: residues between converted ones were left out.
const uint32_t kGapMark = 1u << 22;

bool failWith(S_CONVERT& cv, const char* reason) {
  std::strncpy(cv.reason, reason, sizeof cv.reason - 1);
  cv.reason[sizeof cv.reason - 1] = 0;
  return false;
}

S_AT* originTail() { return &sh->originAtoms[VK_ORIGIN_ATOMS - 1]; }

bool tethered(const S_AT* a) { return a && a->vk && a->vk->tetherTo; }

S_AT* parentOf(const S_AT* a) { return a && a->vk ? a->vk->parent : nullptr; }

// A new residue with the source residue it is built from; gap: residues
// of the source were left out before it.
struct ResiduePair {
  S_RE* re;
  S_RE* src;
  bool gap;
};

struct Rebuild {
  Rebuild(S_CONVERT& c, int s, S_AT* r, bool level, uint32_t b)
      : cv(c), scaffold(s), root(r), residueLevel(level), bit(b) {}
  S_CONVERT& cv;
  int scaffold;
  S_AT* root;
  bool residueLevel;  // only the slot's molecules and residues
  uint32_t bit;       // the conversion slot's mask bit
  std::vector<std::pair<S_ML*, S_ML*>> mols;  // new molecule, its source
  std::vector<OxtEnd> ends;
  int nEnds = 0;
  S_AT* pair[2] = {nullptr, nullptr};
  int converted = 0;
};

bool outOfSlot(const Rebuild& b, const S_RE* re) { return b.residueLevel && !(re->selMask & b.bit); }

bool leftOut(const Rebuild& b, const S_RE* re) {
  return outOfSlot(b, re) || skip_incomplete_residue(re);
}

// ---- preparation and library -------------------------------------------------

bool prepare(S_CONVERT& cv) {
  if (cv.flags & KF_type) setMMFFtypes(cv.source, nullptr, cv.slot);
  // The slot walk (fnNextAtom) keeps no state between calls, so refresh
  // with none has nothing to restart.
  if (cv.flags & KF_unique) {
    if (!mkUnique(cv.source, 1)) return false;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [440] the order of atoms in %s has been changed\n", obst(cv.source));
  }
  return true;
}

// Whether a residue of the source needs a library entry: one that is
// neither private nor, by name, unknown or hetero.
bool needsLibrary(const S_OB* ob) {
  for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (const S_RE* re = ml->firstRes; re; re = re->next) {
      if (isPrivateRety(ml, re->rety)) continue;
      int k = rtClass(furety(re->name));
      if (k != RETY_UNKNOWN_CLASS && k != RETY_HETERO_CLASS) return true;
    }
  return false;
}

bool readLibrary(const S_CONVERT& cv) {
  if ((cv.flags & KF_exact) && !needsLibrary(cv.source)) {
    // Every residue gets an entry written from its atoms.
    if (settingOn("l_bug")) wrou(" ###### Skipping rd_rety()\n");
    return true;
  }
  return rd_rety(0, KF_simple) != 0;
}

// The new object's record, at the end of the shell's chain.
bool newObject(S_CONVERT& cv, const char* name) {
  dtInteractionLists();
  S_OB* t = NEW0(S_OB);
  if (!t) return false;
  if (!cpObjectDataTo(t, cv.source, nullptr, 0, name, 0, cv.flags & KF_selection)) {
    dtObject(t, 0);
    return false;
  }
  cv.target = t;
  if (cv.source->preview && !(t->preview = copy_object_preview(cv.source->preview))) return false;
  t->selMask = cv.flags & KF_selection ? cv.source->selMask : 1u;
  return true;
}

// ---- molecule and residue skeleton -------------------------------------------

// 1 for a protein chain of one atom per residue, 2 of two; else 0.
int backboneOnly(const S_ML* ml) {
  if (!ml->firstRes || rtClass(ml->firstRes->rety) != 0) return 0;
  int residues = 0, atoms = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    residues++;
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (atomCode(a) < 302) atoms++;
  }
  return atoms == residues ? 1 : atoms == 2 * residues ? 2 : 0;
}

uint32_t maskOf(const Rebuild& b, uint32_t mask) { return b.cv.flags & KF_selection ? mask : 1u; }

bool copyMolecule(Rebuild& b, S_ML* src, S_ML*** tail) {
  S_ML* dst = cpMoleculeRecord(src, b.cv.target, maskOf(b, src->selMask), true, tail);
  if (!dst) return failWith(b.cv, "1");
  b.mols.push_back({dst, src});
  return cpMolSites(dst, src);
}

// A library entry written from the source residue's atoms in a temporary
// slot; the new private type goes to the new molecule as well.
bool writeEntry(Rebuild& b, S_RE* src, S_RE* dst, int slot) {
  const uint32_t bit = slotBit(slot);
  zcslat(slot);
  sh->slotLevel[slot] = LEVEL_ATOM;
  int marked = 0;
  for (S_AT* a = residueAtoms(src); a && a->re == src; a = a->next)
    if (a->selMask & b.bit) {
      a->selMask |= bit;
      marked++;
    }
  if (marked != 1) {
    for (S_AT* a = residueAtoms(src); a && a->re == src; a = a->next) a->selMask |= bit;
    sh->slotLevel[slot] = LEVEL_RESIDUE;
  }
  src->selMask |= bit;
  src->ml->selMask |= bit;
  b.cv.source->selMask |= bit;
  unsigned long long f = KF_auto | (b.cv.flags & (KF_refresh | KF_tree | KF_simple));
  if (!vkWrLib(slot, b.scaffold, b.root, f)) return failWith(b.cv, "3");
  if (!isPrivateRety(src->ml, src->rety))
    return wrer("vek-absurd in convert[+write library auto]"), false;
  S_RETY* type = copyRety(src->rety);
  if (!type) return false;
  type->next = dst->ml->ownTypes;
  dst->ml->ownTypes = type;
  dst->rety = type;
  return true;
}

bool autoEntry(Rebuild& b, S_RE* src, S_RE* dst) {
  if (sh->nAtomSelections + 3 >= sh->tmpAtomSlot) return wrer("too many a_selections"), false;
  const int slot = sh->tmpAtomSlot--;
  bool ok = writeEntry(b, src, dst, slot);
  // Given back at once: a source of many unknown residues would run out.
  sh->tmpAtomSlot++;
  return ok;
}

// A lone residue written with exact gets a name no library entry has,
// unless it is a three-letter name ending in "oh" (waters and the like).
const char* lookupName(const Rebuild& b, const S_RE* src) {
  const char* name = src->name;
  bool lone = src->ml->firstRes == src && !src->next;
  bool oh = std::strlen(name) == 3 && name[1] == 'o' && name[2] == 'h';
  return (b.cv.flags & KF_exact) && lone && !oh ? ".Foo" : name;
}

bool copyResidue(Rebuild& b, S_RE* src, S_ML* dml, S_RE*** tail) {
  S_RE* dst = NEW(S_RE);
  if (!dst) return failWith(b.cv, "2");
  *dst = *src;
  dst->firstAtom = nullptr;
  dst->next = nullptr;
  dst->linkedRes = nullptr;
  dst->ml = dml;
  dst->labelAtom = nullptr;
  dst->baseAtom = nullptr;
  dst->mm = nullptr;
  dst->tamm = nullptr;
  dst->blockBytes = 0;
  dst->extra = nullptr;
  dst->ssPartner = nullptr;
  std::memset(dst->dsw, 0, sizeof dst->dsw);
  dst->selMask = maskOf(b, src->selMask);
  **tail = dst;
  *tail = &dst->next;
  copy_res_extra(dst, dml, src);
  const bool wasPrivate = isPrivateRety(src->ml, src->rety);
  S_RETY* type = furety(lookupName(b, src));
  src->rety = dst->rety = type;
  const char mlType = src->ml->type;
  const bool automatic = wasPrivate || !type || type->classIndex == RETY_UNKNOWN_CLASS ||
                         type->entry == -1 || mlType == 'H' || mlType == 'U';
  return !automatic || autoEntry(b, src, dst);
}

bool skeleton(Rebuild& b) {
  S_ML** mlTail = &b.cv.target->firstMol;
  const bool info = settingOn("l_info");
  for (S_ML* sml = b.cv.source->firstMol; sml; sml = sml->next) {
    if (b.residueLevel && !(sml->selMask & b.bit)) continue;
    if (int only = backboneOnly(sml)) {
      if (info && only == 1) wrou(" Info> skipping Ca-only chain '%s'\n", sml->name);
      if (info && only == 2) wrou(" Info> skipping CO-only chain '%s'\n", sml->name);
      continue;
    }
    if (!copyMolecule(b, sml, &mlTail)) return false;
    S_ML* nml = b.mols.back().first;
    S_RE** reTail = &nml->firstRes;
    for (S_RE* re = sml->firstRes; re; re = re->next)
      if (!leftOut(b, re) && !copyResidue(b, re, nml, &reTail)) return false;
    if (nml->firstRes) continue;
    // Nothing of it is converted: it goes again.
    b.mols.pop_back();
    dtMolecule(nml, KF_object);
    mlTail = &b.cv.target->firstMol;
    while (*mlTail) mlTail = &(*mlTail)->next;
  }
  return true;
}

// ---- atoms --------------------------------------------------------------------

// The new residues of a molecule with their sources, walked as the skeleton
// chose them.
bool pairResidues(Rebuild& b, S_ML* nml, S_ML* sml, std::vector<ResiduePair>* out) {
  S_RE* s = sml->firstRes;
  for (S_RE* re = nml->firstRes; re; re = re->next) {
    bool gap = false;
    for (; s && leftOut(b, s); s = s->next) gap = gap || outOfSlot(b, s);
    if (!s) return failWith(b.cv, "hint: rm a_.CATRACE");
    out->push_back({re, s, gap});
    s = s->next;
  }
  return true;
}

// A bond of the source from a non-virtual atom of the first residue to a
// non-virtual atom of another molecule or beyond the first two residues;
// disulfides are left to the bond rebuild.
bool findBond(const S_RE* first, S_AT** from, S_AT** to) {
  const S_RE* second = first->next;
  for (S_AT* a = residueAtoms(first); a && a->re == first; a = a->next) {
    if (isVirtual(a)) continue;
    S_AT* partner = nullptr;
    for (S_AT** p = a->nb; p && *p && !partner; p++) {
      S_AT* q = *p;
      if (isVirtual(q) || !q->re) continue;
      if (q->re->ml != first->ml || (q->re != first && q->re != second)) partner = q;
    }
    if (!partner) continue;
    if (!std::strcmp(a->name, "sg") && !std::strcmp(partner->name, "sg")) continue;
    *from = a;
    *to = partner;
    return true;
  }
  return false;
}

// The new molecule hangs on p, the rebuilt partner of the source atom
// bonded: p's first own torsion gives way and its hydrogen nearest the
// bond goes. The torsion reference of the molecule's first atom, or null.
S_AT* hangOn(Rebuild& b, S_ML* nml, S_AT* p, const S_AT* bonded) {
  if (settingOn("l_info")) wrou(" Info> attaching %s to %s\n", mlst(nml), atst(p));
  S_AT* g = parentOf(p);
  if (tethered(p) && tethered(g) && tethered(parentOf(g))) {
    S_AT* child = nullptr;
    for (S_AT* a = p->next; a && a->vk && a->vk->parent == p && !child; a = a->next)
      if (a->vk->tKind == 1) child = a;
    if (child) {
      // The hydrogens are placed with their torsions as built, so the
      // child's torsion changes after the choice.
      dropBondHydrogen(p, bonded, b.pair);
      if (child->re) {
        child->vk->tKind = 0;
        child->vk->tName[0] = 'f';
      }
    }
  }
  S_ML* after = p->re->ml->next;
  if (!after || after == nml) return nullptr;
  S_AT* start = nullptr;
  for (S_RE* re = after->firstRes; re && !start; re = re->next) start = residueAtoms(re);
  for (S_AT* a = start; a; a = a->next)
    if (a->vk && a->vk->parent == p) return a;
  return nullptr;
}

void dependentTorsion(S_AT* a) {
  a->vk->tKind = 0;
  a->vk->tName[0] = 'f';
  a->vk->phaseBase = nullptr;
}

void setVarName(char* to, const char* from) {
  std::memset(to, 0, 5);
  std::memcpy(to, from, std::min<size_t>(std::strlen(from), 4));
}

// The first atom after a molecule's virtual start places the molecule.
void molecularStart(S_AT* f) {
  S_VK* v = f->vk;
  v->torsion = kConvPi;
  v->angle = kConvPi / 2;
  v->bond = 1.0;
  v->tNum = 25;
  v->aNum = 50;
  v->bNum = 40;
  setVarName(v->tName, "tvt3");
  setVarName(v->aName, "avt3");
  setVarName(v->bName, "bvt3");
  v->tKind = 1;
  v->phaseBase = f;
  v->tMask |= 1u;
}

S_AT* namedIn(const S_RE* re, const char* name) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (!std::strncmp(a->name, name, 4)) return a;
  return nullptr;
}

void matchAtom(Rebuild& b, S_AT* a, S_AT* s) {
  const unsigned long long f = b.cv.flags;
  S_VK* v = a->vk;
  v->tetherTo = s;
  a->occ = s->occ;
  a->bfac = s->bfac;
  a->bondCodes = s->bondCodes;
  a->stereo |= s->stereo;
  if (f & KF_selection) a->selMask = s->selMask;
  if (f & KF_graphic) {
    // The palette indices of every representation and label.
    std::memcpy(&a->wireColor, &s->wireColor, static_cast<size_t>(&a->bondLabelColor - &a->wireColor) + 1);
    for (int i = 0; i < 8; i++) a->dsw[i] = s->dsw[i] & ~0x380u;
  }
  if (f & KF_charge) {
    a->charge = s->charge;
    v->chargeCopy = s->charge;
  }
  v->tetherPoint[0] = static_cast<float>(s->x);
  v->tetherPoint[1] = static_cast<float>(s->y);
  v->tetherPoint[2] = static_cast<float>(s->z);
  copy_atom_extra(a, a->re->ml, s);
  unsigned mark = a->stereo & 3u;
  if ((mark == 1 || mark == 2) && settingOn("l_bug")) wrou(" chiral %s %d", atst(a), mark);
  b.cv.matched++;
}

// Built atoms from first on take the source atom of their name (a "'"
// in the name may stand as "*" in the source).
void matchAtoms(Rebuild& b, S_RE* re, S_AT* first, const S_RE* src) {
  for (S_AT* a = first; a && a->re == re; a = a->next) {
    S_AT* s = namedIn(src, a->name);
    if (!s && !a->vk->tetherTo) {
      char alt[5];
      std::memcpy(alt, a->name, sizeof alt);
      if (char* q = std::strchr(alt, '\'')) {
        *q = '*';
        s = namedIn(src, alt);
      }
    }
    if (s) matchAtom(b, a, s);
  }
}

int bondsOf(const S_AT* a) {
  if (a->nb) return n_neib(a);
  return tethered(a) ? n_neib(a->vk->tetherTo) : 0;
}

void pickLabel(S_RE* re) {
  S_AT* l = re->labelAtom;
  if (!l || l->re != re || l->name[0] == 'h') {
    l = nullptr;
    int most = -1;
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      if (isVirtual(a)) continue;
      int n = bondsOf(a);
      if (n > most) {
        most = n;
        l = a;
      }
    }
    if (!l) l = re->labelAtom && re->labelAtom->re == re ? re->labelAtom : residueAtoms(re);
  }
  for (int i = 0; i < 2 && l && isVirtual(l) && l->next && l->next->re == re; i++) l = l->next;
  re->labelAtom = l;
}

// Proline's ring hydrogen hd2 placed against the ring closure: its torsion
// follows that of n about cd, measured on the source atoms (the new atoms
// have no positions yet).
void prolineRing(S_RE* re) {
  S_AT* n = namedIn(re, "n");
  S_AT* cd = namedIn(re, "cd");
  S_AT* hd2 = namedIn(re, "hd2");
  if (!n || !cd || !hd2) return;
  S_AT* cg = parentOf(cd);
  S_AT* cb = parentOf(cg);
  if (!tethered(n) || !tethered(cd) || !tethered(cg) || !tethered(cb)) return;
  double bond = 0, angle = 0, xi3 = 0;
  if (!cotoad(cb->vk->tetherTo, cg->vk->tetherTo, cd->vk->tetherTo, n->vk->tetherTo, &bond, &angle, &xi3))
    return;
  if (settingOn("l_bug"))
    wrou(" Proline %s found. xi3=%.2f b=%.1f a=%.1f\n", rest(re), xi3 * 180 / kConvPi, bond,
         angle * 180 / kConvPi);
  double t = xi3 - 2 * kConvPi / 3;
  hd2->vk->torsion = t - 6.283185 * std::rint(t / 6.283185);
}

// The third atom of the molecule's chain, where a gap's virtual atoms hang.
S_AT* thirdAtom(const S_ML* ml) {
  S_AT* a = nullptr;
  for (S_RE* re = ml->firstRes; re && !a; re = re->next) a = residueAtoms(re);
  for (int i = 0; i < 2 && a; i++) a = a->next;
  return a && a->re && a->re->ml == ml ? a : nullptr;
}

bool buildResidue(Rebuild& b, S_ML* nml, const ResiduePair& rp, S_AT* reference) {
  S_RE* re = rp.re;
  if (rp.gap) {
    nml->flags |= kGapMark;
    if (re != nml->firstRes) {
      S_AT* hook = thirdAtom(nml);
      if (!hook) return failWith(b.cv, "5");
      b.pair[0] = hook;
      S_AT* vt = rdVtResidue(b.pair, re);
      if (!vt) return failWith(b.cv, "5");
      dependentTorsion(vt);
    }
  }
  S_AT* f = rdResidue(nullptr, b.pair, re);
  if (!f) return failWith(b.cv, "6");
  S_AT* head = residueAtoms(re);
  if (head && atomCode(head) == 302) molecularStart(f);
  if (reference) {
    f->vk->phaseBase = reference;
    f->vk->tKind = 0;
    f->vk->tName[0] = 'f';
  }
  if (b.cv.flags & KF_graphic) {
    std::memcpy(re->dsw, rp.src->dsw, sizeof re->dsw);
    re->resLabelColor = rp.src->resLabelColor;
    std::memcpy(re->labelShift, rp.src->labelShift, sizeof re->labelShift);
  }
  matchAtoms(b, re, f, rp.src);
  pickLabel(re);
  if (rtClass(re->rety) == RETY_UNKNOWN_CLASS) re->rety = furety(re->name);
  if (re->dform)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (a->vk && !std::strcmp(a->vk->tName, "fcb")) a->vk->torsion = -a->vk->torsion;
  if (!std::strncmp(re->name, "pro", 3)) prolineRing(re);
  re->selMask |= 1u;
  return true;
}

bool buildMolecule(Rebuild& b, S_ML* nml, S_ML* sml) {
  std::vector<ResiduePair> residues;
  if (!pairResidues(b, nml, sml, &residues)) return false;
  S_AT* hang = nullptr;
  S_AT* reference = nullptr;
  S_AT* ringFrom = nullptr;
  S_AT* ringTo = nullptr;
  const bool lone = sml == b.cv.source->firstMol && sml->firstRes && !sml->firstRes->next;
  S_AT *from = nullptr, *to = nullptr;
  if (!lone && findBond(residues.front().src, &from, &to)) {
    if ((hang = rebuiltOf(b.cv.target, to))) {
      reference = hangOn(b, nml, hang, from);
    } else {
      ringFrom = from;
      ringTo = to;
    }
  }
  if (hang) {
    b.pair[0] = hang;
  } else {
    b.pair[0] = originTail();
    S_AT* vt = rdVtResidue(b.pair, nml->firstRes);
    if (!vt) return failWith(b.cv, "4");
    if (b.converted > 0) dependentTorsion(vt);
  }
  for (const ResiduePair& rp : residues)
    if (!buildResidue(b, nml, rp, rp.re == nml->firstRes ? reference : nullptr)) return false;
  if (!mergeCterminal(b.cv, nml, b.pair)) return false;
  if (ringFrom) closeRing(b.cv.target, ringFrom, ringTo, b.pair);
  collectOxt(sml, nml, b.ends.data(), &b.nEnds);
  if (!mergeNterminal(b.cv, nml, b.pair)) return false;
  b.converted++;
  nml->selMask |= 1u;
  return true;
}

bool buildAtoms(Rebuild& b) {
  b.ends.assign(static_cast<size_t>(b.cv.source->nMol > 0 ? b.cv.source->nMol : 0) + b.mols.size(), OxtEnd{});
  b.nEnds = 0;
  // One library text for all residues.
  ResidueLibraryHold hold;
  for (auto& m : b.mols)
    if (!buildMolecule(b, m.first, m.second)) return false;
  return true;
}

// ---- completion ---------------------------------------------------------------

bool complete(Rebuild& b) {
  S_OB* t = b.cv.target;
  t->selMask |= 1u;
  if (!t->firstMol) return failWith(b.cv, "10");
  unfixAll(t);
  t->type = 0;
  for (int i = 0; i < b.nEnds; i++)
    if (!addOxt(b.ends[static_cast<size_t>(i)], b.cv.flags)) return false;
  if (!vkzzob(t, KF_link)) return failWith(b.cv, "11");
  setVt1();
  return true;
}

}  // namespace convtree

bool vkConvertObject_(S_OB* source, const char* name, int slot, int scaffold, S_AT* root,
                      unsigned long long flags) {
  if (!sh || !source || !name) return false;
  S_CONVERT cv{};
  cv.source = source;
  cv.slot = slot;
  cv.flags = flags;
  if (!convtree::prepare(cv) || !convtree::readLibrary(cv)) return false;
  if (!convtree::newObject(cv, name)) {
    if (cv.target) dtObject(cv.target, 0);
    return false;
  }
  convtree::Rebuild b{cv, scaffold, root, sh->slotLevel[slot & 31] == LEVEL_RESIDUE, slotBit(slot)};
  bool ok = convtree::skeleton(b) && convtree::buildAtoms(b) && convtree::complete(b) && convertFit(cv);
  if (ok) return true;
  if (cv.reason[0]) wrer("[3421] [%s] can not convert object  a_%s.", cv.reason, source->name);
  dtObject(cv.target, 0);
  return false;
}
