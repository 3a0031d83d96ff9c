// Special selections across objects and by model data: a selection moved
// onto another object of the same shape (slMove), biological units, tether
// partners and interaction lists (slCustom), molecules similar to a
// sequence, atoms with tether points and atoms moved by fixed torsions.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/objects/model/barcode.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/sequence/align/wordcmp.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace selmove {

const double kTiny = 1.1754943508222875e-32;

// Replaces the bit in the target instead of merging it: with bit 4, to = 6 and from = 1 end as to
// = 2 and from = 1. The two words must be different, since on one shared word the second step
// would clear what the first had kept.
void moveBit(uint32_t* to, uint32_t* from, uint32_t bit) {
  *to = (*to & ~bit) | (*from & bit);
  *from &= ~bit;
}

int atomsOf(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

// The result slot cleared at the target's level.
int emptyResult(int result, int target) {
  zcslat(result);
  // The level is copied from the target's slot, so an empty result still carries a level. The mask
  // keeps the index within 0..31.
  sh->slotLevel[result & 31] = sh->slotLevel[target & 31];
  return 1;
}

// The molecule's bit and its residues' bits moved in parallel; the walk
// stops at the end of the shorter chain.
void moveMolecule(S_ML* from, S_ML* to, uint32_t bit) {
  moveBit(&to->selMask, &from->selMask, bit);
  S_RE* r = from->firstRes;
  for (S_RE* q = to->firstRes; r && q; r = r->next, q = q->next) moveBit(&q->selMask, &r->selMask, bit);
}

// Has to run before any marking, because clearing the slot afterwards would wipe the new marks.
// The level stored here is what finish reads back.
void startLevel(int dest, int level) {
  zcslat(dest);
  sh->slotLevel[dest & 31] = level;
}

void finish(int dest) {
  int level = sh->slotLevel[dest & 31];
  a_ascend_lv(level, dest);
  a_propagate(level, dest);
}

// ---- custom keys

// Molecules of the object whose chain occurs in its biological unit.
bool markBioUnit(S_OB* ob, int unit, uint32_t d) {
  const S_BIOSY* bio = ob->symmetry ? ob->symmetry->bio : nullptr;
  // The unit index is zero-based here, and its lower bound is the caller's duty. An object without
  // this unit returns false, which makes slCustom fail as a whole.
  if (!bio || unit >= bio->nUnits || !bio->units || !bio->units[unit]) return false;
  // The unit's text lists chain letters, so "AB" takes chains A and B. The test for a zero chain
  // is needed because strchr also finds the terminating zero, which would match every unit.
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (ml->chain && strchr(bio->units[unit], ml->chain)) ml->selMask |= d, ob->selMask |= d;
  return true;
}

// The source bit is read on the tethered atom, but the mark goes to its partner, whichever object
// that is in. Only atom bits are set; the levels above are left to finish.
void markTetherPartners(uint32_t s, uint32_t d) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & s) && a->vk && a->vk->tetherTo) a->vk->tetherTo->selMask |= d;
  }
}

// The key may be a shortened form: "t", "z" and "tz" all fit "tz". An empty key is refused first,
// since strstr finds it in any text.
bool isPartOf(const char* key, const char* whole) { return key[0] && strstr(whole, key) != nullptr; }

// ---- sequences

// The molecule's expected length L: the sequence's, plus 2 when the
// molecule starts with a terminal group.
int expectedLength(const S_ML* ml, int n) {
  const S_RE* first = ml->firstRes;
  int klass = first && first->rety ? first->rety->classIndex : RETY_UNKNOWN_CLASS;
  return klass == 5 || klass == 6 ? n + 2 : n;
}

// Whether molecule ml is similar enough to the sequence text.
bool similar(const S_ML* ml, const char* seq, int L, double minIdentity, double tolerance) {
  int nRes = ml->nRes;
  // A tolerance of 0.999 or more switches the length test off. The difference is taken relative to
  // the longer length: L = 100 and nRes = 90 give 0.1, which passes a tolerance of 0.2 and fails
  // one of 0.05.
  if (tolerance < 0.999) {
    double big = L > nRes ? L : nRes;
    if (std::fabs(static_cast<double>(L - nRes)) / big > tolerance + kTiny) return false;
  }
  // Without a wanted identity the length alone decides, and the alignment is skipped.
  if (minIdentity <= 0) return true;
  float similarity = 0;
  int gaps = 0;
  double identity;
  if (ml->seq && ml->seq->se) {
    WL_di(seq, ml->seq->se, &similarity, &gaps);
    int n = ml->seq->length < L ? ml->seq->length : L;
    // Identity is the similarity per position of the shorter length: 45 over lengths 50 and 60
    // gives 0.9. Gaps do not enter it; they appear only in the debug line.
    identity = n > 0 ? similarity / n : 0;
  } else {
    // With no stored sequence the text is built from the molecule's residues. The extra element
    // leaves room for the terminating zero, also when there are no residues.
    std::vector<char> own(static_cast<size_t>(nRes > 0 ? nRes : 0) + 1);
    fill_mlse(ml, own.data());
    WL_di(seq, own.data(), &similarity, &gaps);
    int n = nRes < L ? nRes : L;
    identity = n > 0 ? similarity / n : 0;
  }
  if (settingOn("l_bug")) wrou(" ali of %s with %s dd=%.1f gap=%d\n", seq, ml->name, static_cast<double>(similarity), gaps);
  return identity >= minIdentity;
}

// Bit 0 of tMask is variable slot 0. An atom without variables counts as not free.
bool isFree(const S_AT* a) { return a->vk && (a->vk->tMask & 1u); }

}  // namespace selmove

using namespace selmove;

int slMove(int result, int target) {
  uint32_t bit = slotBit(result);
  S_OB* from = fsslob(result);
  S_OB* to = fsslob(target);
  if (!from || !to) {
    if (settingOn("l_warn")) wrwarn(" Warning> [3314] empty selection in Select(as_source os_target)\n");
    return emptyResult(result, target);
  }
  if (from == to) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3310] can not transfer to the SAME object: target '%s', source: '%s'\n", to->name, from->name);
    // Moving within one object would make moveBit clear the selection, so this ends with an empty
    // result and success, not an error.
    return emptyResult(result, target);
  }
  // Nodes are paired purely by position in their chains, so the counts must agree. Both count
  // checks come before the first moveBit, so a refusal leaves the selection unchanged.
  if (from->nMol != to->nMol)
    return wrer("[3311] can not transfer, the number of molecules is different: %d vs %d", from->nMol, to->nMol);
  int na = atomsOf(from), nb = atomsOf(to);
  if (na != nb) return wrer("[3313] can not transfer, the number of atoms is different: %d vs %d", na, nb);
  if (settingOn("l_info")) wrou(" Info> Moving selection from object '%s'  to object '%s'\n", from->name, to->name);
  moveBit(&to->selMask, &from->selMask, bit);
  S_ML* m = from->firstMol;
  for (S_ML* q = to->firstMol; m && q; m = m->next, q = q->next) moveMolecule(m, q, bit);
  S_AT* a = obFirstAtom(from);
  for (S_AT* b = obFirstAtom(to); a && b; a = a->next, b = b->next) moveBit(&b->selMask, &a->selMask, bit);
  return 1;
}

int slCustom(int source, int dest, const char* key, double number) {
  uint32_t s = slotBit(source), d = slotBit(dest);
  key = key ? key : "";
  if (!strncmp(key, "bio", 3)) {
    startLevel(dest, LEVEL_MOLECULE);
    // The caller counts units from 1 and fractions are cut off: 2.7 becomes index 1. Numbers below
    // 1 fail, with dest already cleared.
    int unit = static_cast<int>(number) - 1;
    if (unit < 0) return 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if ((ob->selMask & s) && !markBioUnit(ob, unit, d)) return 0;
  } else if (isPartOf(key, "tz")) {
    startLevel(dest, LEVEL_ATOM);
    markTetherPartners(s, d);
  } else if (isPartOf(key, "vw,14,hb,cn") || !strcmp(key, "el")) {
    // Interaction lists are the force field's; none are current until it
    // builds them, so these keys add nothing yet.
    startLevel(dest, LEVEL_ATOM);
  } else {
    // A null key, turned into an empty text above, also ends here, with dest untouched.
    return 0;
  }
  finish(dest);
  return 1;
}

int selectBySeqDist(const S_VASE* sequence, int source, int dest, double minIdentity, double tolerance) {
  startLevel(dest, LEVEL_MOLECULE);
  // A negative source gives s = 0, which turns off both source filters below, so all objects are
  // searched.
  uint32_t s = source >= 0 ? slotBit(source) : 0, d = slotBit(dest);
  const char* seq = sequence && sequence->se ? sequence->se : "";
  int n = sequence && sequence->length > 0 ? sequence->length : 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (s && !(ob->selMask & s)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      // A source selects molecules: others of its objects are not searched.
      if (s && !(ml->selMask & s)) continue;
      if (ml->type != 'A' && ml->type != 'N') continue;
      // The object is marked along with its molecule; finish handles the remaining levels.
      if (similar(ml, seq, expectedLength(ml, n), minIdentity, tolerance)) ml->selMask |= d, ob->selMask |= d;
    }
  }
  finish(dest);
  return 1;
}

int selectSelftethers(int source, int dest, unsigned long long flags) {
  uint32_t s = slotBit(source), d = slotBit(dest);
  bool error = flags & (1ull << 61);
  startLevel(dest, LEVEL_ATOM);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & s) || isVirtual(a) || !a->vk) continue;
      const float* p = a->vk->tetherPoint;
      // A tether point of exactly zero in all three coordinates counts as no tether.
      if (!p[0] && !p[1] && !p[2]) continue;
      double dx = a->x - p[0], dy = a->y - p[1], dz = a->z - p[2];
      // The limit applies to the squared distance: with the flag set, an atom 0.3 from its point
      // (0.09) is skipped and one 0.4 away (0.16) is taken.
      if (error && dx * dx + dy * dy + dz * dz <= 0.1) continue;
      a->selMask |= d;
    }
  }
  a_ascend(dest);
  return 1;
}

int selectFixedAtoms(int source, int dest, unsigned flags) {
  uint32_t s = slotBit(source), d = slotBit(dest);
  bool wantFree = flags & 0x10000000u;
  startLevel(dest, LEVEL_ATOM);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0 || !(ob->selMask & s)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & s) || isVirtual(a) || !a->vk || !a->vk->phaseBase) continue;
      // The state is read from the phaseBase atom, not from the atom itself. Atoms without a
      // phaseBase were skipped above, so they appear in neither the free nor the fixed result.
      if (isFree(a->vk->phaseBase) == wantFree) a->selMask |= d;
    }
  }
  // Marks were set on atoms only, the lowest level, so they need carrying upwards but not down.
  a_ascend(dest);
  return 1;
}
