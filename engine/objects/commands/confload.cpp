// Storing and loading conformations: the records of a conformation are
// 31 eight-byte slots each; slot 0 holds the two visit counters, slot 1
// the function value, slots 2-27 the energy terms, 28 the deviation, 29
// the grid layer, then three values per atom and, with masks, one bit per
// atom.
#include "engine/objects/commands/confload.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/objects/model/confstack.h"
#include "engine/objects/build/ictree.h"
#include "engine/sequence/analysis/dssp.h"
#include "engine/shell/interp/objloops.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace {

const unsigned long long kCartesian = 1ULL << 30;
enum { SLOT_FUNC = 1, SLOT_TERMS = 2, SLOT_DEV = 28, SLOT_LAYER = 29, SLOT_VALUES = 30 };
enum { TERM_FUNC = 26, TERM_ENER = 27, TERM_PNLT = 28 };

int atomCount(const S_OB* ob) {
  int n = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) n++;
  return n;
}

// The atoms in atom-chain order.
template <class F>
void eachAtom(const S_OB* ob, F f) {
  int k = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) f(a, k++);
}

// Slot s of conformation k.
unsigned char* slotOf(const S_AK* ak, int k, int s) {
  return static_cast<unsigned char*>(ak->data) + (static_cast<size_t>(k) * ak->blocks * CF_BLOCK) +
         static_cast<size_t>(s) * 8;
}

double* dslot(const S_AK* ak, int k, int s) { return reinterpret_cast<double*>(slotOf(ak, k, s)); }

long long* layerSetting() {
  int type = 0;
  void* r = fnimnaValue("grid4Dlayer", &type);
  return type == WD_INTEGER && r ? &static_cast<S_VAII*>(r)->value : nullptr;
}

void fill(S_AK* ak, S_OB* ob, int k, int nat) {
  uint16_t* counters = reinterpret_cast<uint16_t*>(slotOf(ak, k, 0));
  counters[0]++;
  counters[1]++;
  long long* layer = layerSetting();
  *reinterpret_cast<int32_t*>(slotOf(ak, k, SLOT_LAYER)) = layer ? static_cast<int32_t>(*layer) : 0;
  *dslot(ak, k, SLOT_FUNC) = sh->terms[TERM_FUNC].val;
  for (int t = 0; t < CF_TERMS; t++) *dslot(ak, k, SLOT_TERMS + t) = sh->terms[t].val;
  *dslot(ak, k, SLOT_DEV) = 0;
  bool cartesian = ak->flags & kCartesian;
  double* v = dslot(ak, k, SLOT_VALUES);
  unsigned char* mask = reinterpret_cast<unsigned char*>(v + 3 * static_cast<size_t>(nat));
  if (ak->flags & AK_MASKS) std::memset(mask, 0, static_cast<size_t>(nat + 7) / 8);
  eachAtom(ob, [&](S_AT* a, int i) {
    if (cartesian || !a->vk) {
      v[3 * i] = a->x;
      v[3 * i + 1] = a->y;
      v[3 * i + 2] = a->z;
    } else {
      v[3 * i] = a->vk->torsion;
      v[3 * i + 1] = a->vk->angle;
      v[3 * i + 2] = a->vk->bond;
    }
    if ((ak->flags & AK_MASKS) && (a->selMask & 1u)) mask[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  });
}

}  // namespace

int storeConf(S_AK* ak, int index, unsigned long long flags) {
  S_OB* ob = sh->cuob;
  if (!ob || !ak) return wrer("[2764] object not found. Command skipped");
  if (ak->count > 0) flags |= ak->flags & AK_MASKS;
  int nat = atomCount(ob);
  int blocks = confStride(nat > 0 ? nat : 1, flags & AK_MASKS);
  size_t stride = static_cast<size_t>(blocks) * CF_BLOCK;
  int target = 0;
  if (!ak->data) {
    void* data = NNEW0(unsigned char, stride);
    if (!data) return 0;
    ak->data = data;
    ak->flags = (flags & AK_MASKS) | (ob->type != 0 ? kCartesian : 0);
    ak->blocks = blocks;
    ak->reserved = 0;
    ak->count = 1;
    ak->nAtoms = nat;
  } else {
    if (!(ak->flags & kCartesian) && ob->type != 0)
      return wrer("[2765] Current object is NOT a true VEK-object, it needs conversion");
    if (ak->nAtoms != nat || ak->blocks != blocks)
      return wrer("[1002] existing stack is incompatible with the object. use: delete stack");
    if (index < 0 || index >= ak->count) {
      unsigned char* cf = static_cast<unsigned char*>(ak->data);
      // One conformation per growth; the old block stays on failure.
      if (!NREALLOC(cf, unsigned char, stride * static_cast<size_t>(ak->count + 1))) return 0;
      ak->data = cf;
      unsigned char* grown = cf;
      std::memset(static_cast<unsigned char*>(grown) + stride * static_cast<size_t>(ak->count), 0, stride);
      target = ak->count++;
    } else {
      target = index;
    }
  }
  ak->current = target;
  fill(ak, ob, target, nat);
  return 1;
}

namespace {

int lowestFunction(const S_AK* ak) {
  double best = 3.4028234663852886e38;
  int k = 0;
  for (int i = 0; i < ak->count; i++)
    if (*dslot(ak, i, SLOT_FUNC) < best) {
      best = *dslot(ak, i, SLOT_FUNC);
      k = i;
    }
  return k;
}

int resolveIndex(const S_AK* ak, int index) {
  if (index == -2) return ak->current + 1 < ak->count ? ak->current + 1 : 0;
  if (index == -3) return ak->current > 0 ? ak->current - 1 : ak->count - 1;
  return index == -1 ? lowestFunction(ak) : index;
}

// The function value and energy terms of conformation k; the grid layer
// too with withLayer.
void restoreTerms(const S_AK* ak, int k, bool withLayer) {
  sh->terms[TERM_FUNC].val = *dslot(ak, k, SLOT_FUNC);
  if (long long* layer = withLayer ? layerSetting() : nullptr)
    *layer = *reinterpret_cast<int32_t*>(slotOf(ak, k, SLOT_LAYER));
  double* t = dslot(ak, k, SLOT_TERMS);
  for (int i = 0; i < CF_TERMS; i++) sh->terms[i].val = t[i];
  sh->terms[TERM_ENER].val = t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7];
  sh->terms[TERM_PNLT].val = t[8] + t[9] + t[10] + t[11] + t[12] + t[19];
}

// Bit 30 of a variable-selection mask keeps the variable's free bit (bit
// 0) while a variable conformation is loaded: the internal-coordinate
// model then treats every variable as free, so that every atom is placed
// from the loaded values rather than held in a rigid body.
const uint32_t kSavedFree = 1u << 30;

template <class F>
void eachMask(const S_OB* ob, F f) {
  eachAtom(ob, [&](S_AT* a, int) {
    if (!a->vk) return;
    for (uint32_t* m : {&a->vk->tMask, &a->vk->aMask, &a->vk->bMask}) f(m);
  });
}

void saveFreeBits(const S_OB* ob) {
  eachMask(ob, [](uint32_t* m) { *m = (*m & ~kSavedFree) | ((*m & 1u) << 30) | 1u; });
}

void restoreFreeBits(const S_OB* ob) {
  eachMask(ob, [](uint32_t* m) { *m = (*m & ~(kSavedFree | 1u)) | ((*m & kSavedFree) >> 30); });
}

// Writes the values of conformation k into the atoms: the variables of
// the internal-coordinate records, x, y and z of an atom without one (as
// fill stored them).
void writeValues(const S_AK* ak, const S_OB* ob, int k) {
  const double* v = dslot(ak, k, SLOT_VALUES);
  bool cartesian = ak->flags & kCartesian;
  eachAtom(ob, [&](S_AT* a, int i) {
    if (cartesian || !a->vk) {
      a->x = v[3 * i];
      a->y = v[3 * i + 1];
      a->z = v[3 * i + 2];
    } else {
      a->vk->torsion = v[3 * i];
      a->vk->angle = v[3 * i + 1];
      a->vk->bond = v[3 * i + 2];
    }
  });
}

// Secondary structure of the loaded conformation; its failure leaves the
// load standing. quiet: l_info off during the assignment.
void assignSstructure(S_OB* ob, bool quiet) {
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  if (type != WD_LOGICAL) info = nullptr;
  unsigned char was = info ? info->value : 0;
  if (quiet && info) info->value = 0;
  mkdssp(ob, 1, 0);
  if (info) info->value = was;
}

}  // namespace

int loadConf(S_AK* ak, int index, unsigned long long flags) {
  S_OB* ob = sh->cuob;
  if (!ob || !ak) return wrer("[2764] object not found. Command skipped");
  if (ak->count == 0) return wrer("[1003] stack is empty");
  int nat = atomCount(ob);
  if (settingOn("l_bug")) wrou(" object nat= %d, stack nat= %d\n", nat, ak->nAtoms);
  if (nat != ak->nAtoms) return wrer("[1004] existing stack is incompatible with the object.");
  bool cartesian = ak->flags & kCartesian;
  if (cartesian && ob->type == 0) return wrer("stack is cartesian, but object is VEK");
  if (!cartesian && ob->type != 0) return wrer("stack is VEK, but object is non-VEK");
  if (!ak->data) return wrer("[1005] sorry, the stack is empty");
  if (index < -3 || index >= ak->count) return wrer("[1006] conf number out of range [1:%d]", ak->count);
  int k = resolveIndex(ak, index);
  restoreTerms(ak, k, true);
  if (!cartesian) saveFreeBits(ob);
  writeValues(ak, ob, k);
  if (ak->flags & AK_MASKS) {
    const unsigned char* mask =
        reinterpret_cast<const unsigned char*>(dslot(ak, k, SLOT_VALUES) + 3 * static_cast<size_t>(nat));
    eachAtom(ob, [&](S_AT* a, int i) {
      if (mask[i / 8] & (1u << (i % 8))) a->selMask |= 1u;
      else a->selMask &= ~1u;
    });
  }
  if (!cartesian) {
    // The free variables come back even when the model cannot be built.
    int built = vkge();
    if (built) {
      vkcoat();
      if (flags & CONF_SSTRUCTURE) assignSstructure(ob, flags & CONF_QUIET_SSTRUCTURE);
    }
    restoreFreeBits(ob);
    if (!built || !vkge()) return 0;
  }
  ak->current = k;
  ob->flags |= OB_STACK_CHANGED;
  return 1;
}

// Phase 1 lets every variable be free for the whole run, phase 2 then only
// writes values and places atoms, phase 3 gives the free bits back.
int loadConfFast(S_AK* ak, int index, int phase) {
  S_OB* ob = sh->cuob;
  if (!ob || !ak) return wrer("[2764] object not found. Command skipped");
  if (ak->count == 0) return wrer("[1003] stack is empty");
  if (ak->flags & kCartesian) return phase == CONF_FAST_LOAD ? loadConf(ak, index, CONF_NO_REDRAW) : 1;
  switch (phase) {
    case CONF_FAST_PREPARE:
      if (atomCount(ob) != ak->nAtoms)
        return wrer("[1004] existing stack is incompatible with the object. use: delete stack");
      saveFreeBits(ob);
      if (vkge()) return 1;
      restoreFreeBits(ob);  // a failed preparation leaves the object as it was
      return 0;
    case CONF_FAST_LOAD: {
      if (!ak->data) return wrer("[1005] sorry, the stack is empty");
      if (index < -1 || index >= ak->count) return wrer("[1006] conf number out of range [1:%d]", ak->count);
      int k = index == -1 ? lowestFunction(ak) : index;
      restoreTerms(ak, k, false);
      writeValues(ak, ob, k);
      vkcoat();
      return 1;
    }
    case CONF_FAST_END:
      restoreFreeBits(ob);
      return vkge();
    default:
      return 1;
  }
}
