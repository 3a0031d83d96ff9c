// Conformation stacks after atom changes: fixStack rewrites
// every conformation of a stack for atoms removed or inserted;
// cmdtMolStack and addAtomsStack apply it to molecule deletions and atom
// insertions.
#include "engine/objects/model/stackfix.h"

#include <cstdint>
#include <cstdlib>  // for free
#include <cstring>  // for memmove, memcpy, memset
#include <vector>

#include "engine/objects/model/confstack.h"     // for S_AK layout, storeStackInOb
#include "engine/objects/model/selslots.h"      // for obFirstAtom
#include "engine/shell/interp/cmwords.h"         // for KF_mute
#include "engine/shell/interp/interp_pending.h"  // for dtStack
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // for settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace {

// Blocks of 248 bytes per conformation of n atoms (n may be 0).
int stackStride(int n, bool masks) {
  // A block holds 31 doubles, so the division rounds the 3n coordinate doubles up to blocks and
  // one more block leaves room for the header. For n = 100, 299 / 31 + 2 gives 11. For n = 0 the
  // quotient -1 / 31 truncates to 0, which still gives 2 blocks.
  int64_t sz = (3 * static_cast<int64_t>(n) - 1) / 31 + 2;
  // One block takes 1984 mask bits. 1983 atoms need 248 bytes by bitBytes and get one block; 1984
  // atoms need 249 and get two.
  if (masks) sz += (n / 64) / 31 + 1;
  return static_cast<int>(sz);
}

// Never 0, so the mask buffers hold at least one byte even for an empty stack; 8 atoms give 2
// bytes.
int64_t bitBytes(int n) { return n / 8 + 1; }

// Bits run from the lowest upward: atom 10 is bit 2 of byte 1.
bool bitOf(const unsigned char* bits, int k) { return (bits[k / 8] >> (k % 8)) & 1; }
void setBit(unsigned char* bits, int k, bool on) {
  if (on) bits[k / 8] = static_cast<unsigned char>(bits[k / 8] | (1u << (k % 8)));
  else bits[k / 8] = static_cast<unsigned char>(bits[k / 8] & ~(1u << (k % 8)));
}

char* coordinates(char* conf) { return conf + CF_HEADER; }

double firstValue(const char* conf) {
  double v;
  std::memcpy(&v, conf + CF_HEADER, 8);
  return v;
}

// The molecule-start torsions of an internal-coordinate object after the
// first atoms went: atom k of the new stack is the atom skip + k of the
// object's chain.
void rebaseStarts(const S_OB* object, char* conf, int skip, int n, double c) {
  S_AT* origin = sh && sh->originAtoms ? &sh->originAtoms[2] : nullptr;
  S_AT* at = obFirstAtom(object);
  // The object's chain must still hold the removed atoms here, hence the skip over them.
  for (int i = 0; at && i < skip; i++) at = at->next;
  for (int k = 0; at && k < n; k++, at = at->next) {
    // Molecule starts hang on the shell's origin atom; other torsions do not depend on the
    // object's first atom and stay as stored.
    if (!at->vk || at->vk->parent != origin) continue;
    // D: 0 for the new first atom, else the (re-based) first value.
    double d = k == 0 ? 0.0 : firstValue(conf);
    double v;
    char* p = coordinates(conf) + 24 * static_cast<int64_t>(k);
    std::memcpy(&v, p, 8);
    // The first start holds its torsion outright, later starts hold theirs relative to it. With an
    // old first value c = 30 and stored starts 20 and 40, the new first becomes 20 + 30 = 50 and
    // the next 40 + 30 - 50 = 20, so their sums with the first value, 50 and 70, are kept. Atom 0
    // must therefore be rewritten before the later ones read it.
    v = v + c - d;
    std::memcpy(p, &v, 8);
  }
}

}  // namespace

// Rewrites the conformations in place inside one data block, each as header, coordinates, then
// optional mask bits. Since the stride may change with the atom count, insertion works from the
// last conformation down and removal from the first up. The stack's own fields are updated after
// the data.
int fixStack(S_OB* object, S_AK* stack, int a, int b, int c, int e, const double* values,
             const unsigned char* bits, const char* reason, int) {
  if (!stack) return 0;
  int g = stack->nAtoms;
  if (a < 0 || b < 0 || c < 0 || e < 0 || a + b + e != g) {
    if (settingOn("l_warn")) wrwarn(" Warning> stack doesn't correspond to the object\n");
    return 0;
  }
  // A call that both removes and inserts is not made; it is refused rather
  // than guessed at.
  if (b > 0 && c > 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> stack change removes and inserts atoms at once; stack left unchanged\n");
    return 0;
  }
  bool masks = (stack->flags & AK_MASKS) != 0;
  int n = a + c + e;
  int newStride = stackStride(n, masks);
  // The data is laid out by the stride recorded in the stack, so that one wins; the computed
  // stride serves when none is recorded.
  int oldStride = stack->blocks > 0 ? stack->blocks : stackStride(g, masks);
  int64_t oldSize = static_cast<int64_t>(oldStride) * CF_BLOCK;
  int64_t newSize = static_cast<int64_t>(newStride) * CF_BLOCK;
  int count = stack->data ? stack->count : 0;
  // The mask sits directly behind the coordinates and moves with the atom count, so the old bits
  // are copied out before coordinates are shifted over them.
  std::vector<unsigned char> oldBits(static_cast<size_t>(bitBytes(g)));
  if (b < c) {
    if (count > 0) {
      void* grown = stack->data
                        ? vkRealloc(stack->data, static_cast<size_t>(newSize), count, "pcfak->cf",
                                    "S_CF", __FILE__, __LINE__)
                        : vkNNew(static_cast<size_t>(newSize), count, "S_CF", __FILE__, __LINE__);
      // The atom count and stride are still the old ones here, so a failed allocation leaves them
      // matching the old layout.
      if (!grown) return 0;
      stack->data = grown;
    }
    char* base = static_cast<char*>(stack->data);
    // Going from 10 to 20 atoms without masks widens the stride from 2 to 3 blocks. Conformation 1
    // then lands on bytes 744 to 1239, while conformation 2 still starts at 992, so an ascending
    // loop would overwrite it before it is moved.
    for (int i = count - 1; i >= 0; i--) {
      char* conf = base + i * newSize;
      std::memmove(conf, base + i * oldSize, static_cast<size_t>(oldSize));
      char* xyz = coordinates(conf);
      if (masks) std::memcpy(oldBits.data(), xyz + 24 * static_cast<int64_t>(g), oldBits.size());
      // The e trailing atoms move up first to open the gap; the ranges can overlap, which memmove
      // allows.
      std::memmove(xyz + 24 * static_cast<int64_t>(a + c), xyz + 24 * static_cast<int64_t>(a),
                   24 * static_cast<size_t>(e));
      // The same inserted coordinates go into each conformation.
      if (values) std::memcpy(xyz + 24 * static_cast<int64_t>(a), values, 24 * static_cast<size_t>(c));
      else std::memset(xyz + 24 * static_cast<int64_t>(a), 0, 24 * static_cast<size_t>(c));
      if (masks) {
        unsigned char* nb = reinterpret_cast<unsigned char*>(xyz + 24 * static_cast<int64_t>(n));
        std::memset(nb, 0, static_cast<size_t>(bitBytes(n)));
        for (int k = 0; k < a; k++) setBit(nb, k, bitOf(oldBits.data(), k));
        for (int k = e - 1; k >= 0; k--) setBit(nb, a + c + k, bitOf(oldBits.data(), a + k));
        // The argument bits has one byte per atom, unlike the packed mask; a null pointer leaves
        // the inserted atoms' bits clear.
        for (int k = 0; k < c; k++) setBit(nb, a + k, bits && bits[k]);
      }
    }
  } else {
    char* base = static_cast<char*>(stack->data);
    // Later molecule starts are relative to the first atom of the chain, so they need new values
    // when the cut begins there and the object has internal coordinates.
    bool rebase = a == 0 && object && object->type == 0;
    // Smaller slots are filled in ascending order, so a write does not reach conformations still
    // to be read. The data block keeps its allocated size.
    for (int i = 0; i < count; i++) {
      char* src = base + i * oldSize;
      char* conf = base + i * newSize;
      // Must be read before the moves: with a = 0 the trailing atoms replace this value, and
      // conformation 0 is rewritten at its own address.
      double first = firstValue(src);
      if (masks) std::memcpy(oldBits.data(), coordinates(src) + 24 * static_cast<int64_t>(g), oldBits.size());
      std::memmove(conf, src, CF_HEADER + 24 * static_cast<size_t>(a));
      std::memmove(coordinates(conf) + 24 * static_cast<int64_t>(a),
                   coordinates(src) + 24 * static_cast<int64_t>(a + b), 24 * static_cast<size_t>(e));
      if (masks) {
        unsigned char* nb = reinterpret_cast<unsigned char*>(coordinates(conf) + 24 * static_cast<int64_t>(n));
        std::memset(nb, 0, static_cast<size_t>(bitBytes(n)));
        for (int k = 0; k < a; k++) setBit(nb, k, bitOf(oldBits.data(), k));
        for (int k = 0; k < e; k++) setBit(nb, a + c + k, bitOf(oldBits.data(), a + b + k));
      }
      if (rebase && b > 0) rebaseStarts(object, conf, b, n, first);
    }
  }
  stack->nAtoms = n;
  stack->blocks = newStride;
  if (reason && settingOn("l_info"))
    wrou(" Info> stack size adjusted from %d to %d atoms to reflect %s\n", g, n, reason);
  return 1;
}

// Must run while the molecules are still linked into the object, because the atom counts for
// fixStack come from walking its chain.
bool cmdtMolStack(S_ML* first, S_ML* last, S_AK* stack) {
  if (!first || !first->ob) return false;
  S_OB* ob = first->ob;
  if (!stack && !ob->storedStack) return false;
  std::vector<const S_ML*> run;
  for (const S_ML* ml = first; ml; ml = ml->next) {
    run.push_back(ml);
    if (ml == last) break;
  }
  auto inRun = [&](const S_AT* at) {
    const S_ML* ml = at->re ? at->re->ml : nullptr;
    for (const S_ML* m : run)
      if (m == ml) return true;
    return false;
  };
  // Phase 0 is before the run, 1 inside it, 2 after it. For molecules of 5, 3 and 4 atoms with the
  // second one going, a = 5, b = 3, e = 4. The sum is the object's full atom count, which fixStack
  // compares with the stack's.
  int a = 0, b = 0, e = 0, phase = 0;
  for (S_AT* at = obFirstAtom(ob); at; at = at->next) {
    bool member = inRun(at);
    if (phase == 0 && member) phase = 1;
    else if (phase == 1 && !member) phase = 2;
    (phase == 0 ? a : phase == 1 ? b : e)++;
  }
  if (stack) {
    fixStack(ob, stack, a, b, 0, e, nullptr, nullptr, "molecule deletion");
    return true;
  }
  S_AK temporary{};
  if (!loadStackFromOb(ob, &temporary, KF_mute)) {
    wrer("cannot read stack from object '%s'", ob->name);
    dtStack(&temporary);
    return false;
  }
  fixStack(ob, &temporary, a, b, 0, e, nullptr, nullptr, "molecule deletion");
  bool stored = storeStackInOb(ob, &temporary);
  dtStack(&temporary);
  if (!stored) {
    wrer("cannot store stack into object '%s'", ob->name);
    return false;
  }
  return true;
}

// The new atoms must already be in the object's chain while the stored stack still lacks them: the
// walk counts a and e around them, and their current geometry becomes their value in each
// conformation.
void addAtomsStack(S_AT* first, int n, unsigned char withBits) {
  S_OB* ob = first && first->re && first->re->ml ? first->re->ml->ob : nullptr;
  if (!ob || !ob->storedStack || n <= 0) return;
  std::vector<double> triples(3 * static_cast<size_t>(n), 0.0);
  std::vector<unsigned char> bytes(static_cast<size_t>(n), 0);
  // k is -1 before first is met, then the index of the inserted atom, and stays at n for the atoms
  // behind.
  int a = 0, e = 0, k = -1;
  S_AT* obFirst = obFirstAtom(ob);
  for (S_AT* at = obFirst; at; at = at->next) {
    if (at == first) k = 0;
    if (k < 0) {
      a++;
      continue;
    }
    if (k >= n) {
      e++;
      continue;
    }
    double* t = &triples[3 * static_cast<size_t>(k)];
    if (at->vk) {
      // Stored order is torsion, angle, bond; atoms without an internal-coordinate record store x,
      // y, z in the same three places.
      t[0] = at->vk->torsion;
      t[1] = at->vk->angle;
      t[2] = at->vk->bond;
    } else {
      t[0] = at->x;
      t[1] = at->y;
      t[2] = at->z;
    }
    bytes[static_cast<size_t>(k)] = at->selMask & 1u;
    k++;
  }
  if (k < 0) return;
  const S_AT* before = first->prev;
  // A new molecule behind another stores its starting torsion relative to the object's first atom,
  // the form rebaseStarts expects: 70 with a first torsion of 50 is stored as 20.
  if (before && before->re && first->re && before->re->ml != first->re->ml && first->vk &&
      obFirst && obFirst->vk)
    triples[0] -= obFirst->vk->torsion;
  S_AK temporary{};
  if (!loadStackFromOb(ob, &temporary, KF_mute)) {
    wrer("cannot read stack from object '%s'", ob->name);
    dtStack(&temporary);
    return;
  }
  fixStack(ob, &temporary, a, 0, n, e, triples.data(), withBits ? bytes.data() : nullptr,
           "addition of atoms");
  if (!storeStackInOb(ob, &temporary)) wrer("cannot store stack into object '%s'", ob->name);
  dtStack(&temporary);
}
