// Unique atom order (make unique): canonical numbers of heavy atoms by class
// refinement with a symmetry break, molecules by decreasing mass, atoms and
// bond lists reordered by the numbers.
#include "engine/objects/commands/unique.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>  // for pair
#include <vector>

#include "engine/objects/commands/bondcmd.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/modelcmd_services.h"  // for atst
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // for vknoob
#include "engine/shell/interp/vkshell.h"

namespace unique {

// The sizes depend on each other: a key holds the atom's class plus one slot for each of 8
// neighbours, hence 9, and 65536 atoms is the most whose positions 0 to 65535 fit the 16-bit index
// and classes.
enum { KEYS = 9, MAX_HEAVY = 65536, MAX_NEIGHBOURS = 8 };

// The index is the atom's position in the molecule's heavy-atom list. It travels with the keys
// through each sort, so classes can be written back to the right atom.
struct ClassRecord {
  uint16_t key[KEYS];
  uint16_t index;
};

bool heavy(const S_AT* at) {
  int c = atomCode(at);
  return c >= 50 && !(c >= VK_FIRST_VIRTUAL && c <= VK_LAST_VIRTUAL);
}

// The atom chain runs on from one residue into the next, so the walk stops where an atom names
// another residue. Atoms of one residue must therefore stay contiguous in the chain.
std::vector<S_AT*> atomsOf(S_ML* ml) {
  std::vector<S_AT*> v;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) v.push_back(at);
  return v;
}

bool cepr(const ClassRecord& a, const ClassRecord& b) {
  for (int k = 0; k < KEYS; k++)
    if (a.key[k] != b.key[k]) return a.key[k] < b.key[k];
  return false;
}

bool sameKeys(const ClassRecord& a, const ClassRecord& b) { return !std::memcmp(a.key, b.key, sizeof a.key); }

// Sorts the records stably by their keys and numbers the distinct keys
// from 0 into the atoms' classes; key 0 becomes the class, the others 0.
// The highest class.
int sortAndCondense(std::vector<ClassRecord>& r, std::vector<int>& cls) {
  std::stable_sort(r.begin(), r.end(), cepr);
  int c = 0;
  for (size_t i = 0; i < r.size(); i++) {
    // Sorted keys A, A, B give classes 0, 0, 1. With n atoms the result n - 1 means that no two
    // atoms share a class.
    if (i && !sameKeys(r[i], r[i - 1])) c++;
    cls[r[i].index] = c;
  }
  // The records stay in class order, which the tie split in numberMolecule relies on. Clearing the
  // other keys keeps neighbour classes of one round out of the next.
  for (ClassRecord& x : r) {
    std::memset(x.key, 0, sizeof x.key);
    x.key[0] = static_cast<uint16_t>(cls[x.index]);
  }
  return c;
}

// Canonical classes of one molecule's heavy atoms; false when too many.
bool numberMolecule(S_ML* ml, int* offset) {
  std::vector<S_AT*> all = atomsOf(ml), atoms;
  for (S_AT* at : all) {
    at->uVal = 0;
    if (heavy(at)) atoms.push_back(at);
  }
  int n = static_cast<int>(atoms.size());
  if (n > MAX_HEAVY) return wrer(" Too many heavy atoms: nat=%d", n), false;
  if (!n) return true;
  std::vector<std::vector<int>> nb(n);
  for (int i = 0; i < n; i++) {
    S_AT* at = atoms[i];
    for (int k = 0; at->nb && at->nb[k] && nb[i].size() < MAX_NEIGHBOURS; k++) {
      auto it = std::find(atoms.begin(), atoms.end(), at->nb[k]);
      // Bonds to atoms outside the heavy list, such as hydrogens, are dropped here and so never
      // influence the classes.
      if (it != atoms.end()) nb[i].push_back(static_cast<int>(it - atoms.begin()));
    }
  }
  std::vector<ClassRecord> r(n);
  std::vector<int> cls(n);
  for (int i = 0; i < n; i++) {
    std::memset(&r[i], 0, sizeof r[i]);
    // Weights are compared as whole numbers, and lighter atoms get the lower classes.
    r[i].key[0] = static_cast<uint16_t>(atoms[i]->code ? static_cast<int>(atoms[i]->code->weight) : 0);
    r[i].index = static_cast<uint16_t>(i);
  }
  int mx = sortAndCondense(r, cls);
  // Bonding and charge are only looked at while some atoms still tie on weight.
  if (mx != n - 1) {
    bool warn = settingOn("l_warn");
    for (ClassRecord& x : r) {
      S_AT* at = atoms[x.index];
      double orders = 0;
      for (int k = 0; at->nb && at->nb[k]; k++) {
        if (!heavy(at->nb[k])) continue;
        unsigned code = bondNibble(at->bondCodes, k);
        // A code with bit 4 set counts as one and a half bonds. The sum is cut to a whole number
        // when stored: 1.5 + 1.5 + 1 gives 4, and 1.5 + 1 gives 2.
        orders += code & 4 ? 1.5 : code;
        if (code > 5 && warn) wrwarn("[436] bond type > 5 found.\n Reread the mol file with l_readMolArom=no\n");
      }
      x.key[1] = static_cast<uint16_t>(nb[x.index].size());
      x.key[2] = static_cast<uint16_t>(orders);
      // The key is unsigned, so zero maps to 0, positive charges to even numbers from 2 up, and
      // every negative charge to 1.
      x.key[3] = static_cast<uint16_t>(at->fcharge12 >= 0 ? 2 * at->fcharge12 : 1);
    }
    mx = sortAndCondense(r, cls);
  }
  int previous = mx;
  // Each round extends an atom's class by the classes of its neighbours. As the old class stays
  // the leading key, a round can split classes but never merge them, and a round without a split
  // is followed by a forced one, so the loop ends.
  while (mx != n - 1) {
    for (ClassRecord& x : r) {
      std::vector<uint16_t> c;
      for (int j : nb[x.index]) c.push_back(static_cast<uint16_t>(cls[j]));
      // Sorting makes the key independent of the order of the atom's bond list.
      std::stable_sort(c.begin(), c.end());
      // Unused slots are 0, the same as a neighbour of class 0. This causes no confusion, because
      // the neighbour counts have already separated atoms with different numbers of neighbours.
      for (size_t k = 0; k < c.size(); k++) x.key[k + 1] = c[k];
    }
    mx = sortAndCondense(r, cls);
    if (mx == n - 1) break;
    if (mx != previous) {
      previous = mx;
      continue;
    }
    // Stable classes: split one atom off the first tied class.
    for (size_t i = 1; i < r.size(); i++) {
      if (r[i].key[0] != r[i - 1].key[0]) continue;
      // The first atom of the tie keeps its class and everything after it moves up by one: 0, 1,
      // 1, 2 becomes 0, 1, 2, 3. Both cls and key 0 must change, since neighbours read the former
      // and the next sort the latter.
      for (size_t j = i; j < r.size(); j++) {
        cls[r[j].index]++;
        r[j].key[0]++;
      }
      break;
    }
    previous = mx = mx + 1;
  }
  // The offset continues the numbering over the molecules, and the 1 keeps 0 free for unnumbered
  // atoms: after a molecule of 5 heavy atoms the next one starts at 6.
  for (int i = 0; i < n; i++) atoms[i]->uVal = static_cast<float>(cls[i] + *offset + 1);
  *offset += n;
  return true;
}

// Exchanges bond positions k and k+1 of the atom with their codes.
void exchange(S_AT* at, int k) {
  std::swap(at->nb[k], at->nb[k + 1]);
  unsigned a = bondNibble(at->bondCodes, k), b = bondNibble(at->bondCodes, k + 1);
  at->bondCodes = withBondNibble(withBondNibble(at->bondCodes, k, b), k + 1, a);
  // For these two stereo values bit 4 depends on the neighbour order, so each exchange toggles it
  // and two exchanges restore it.
  if ((at->stereo & 3u) == 1 || (at->stereo & 3u) == 2) at->stereo ^= 4u;
  if (settingOn("l_bug")) wrou("swapped %s and %s", atst(at->nb[k + 1]), atst(at->nb[k]));
}

// Only adjacent positions are exchanged, so bond codes and the stereo bit stay in step. Numbers 3,
// 1, 2 take two exchanges, leaving the bit as it was. Equal numbers are not exchanged, and
// partners numbered 0 come first.
void sortBonds(S_AT* at) {
  int n = bondCount(at);
  for (int k = 0; k + 1 < n;) {
    if (at->nb[k]->uVal > at->nb[k + 1]->uVal) {
      exchange(at, k);
      if (k) k--;
    } else {
      k++;
    }
  }
}

// The new order of a single-residue molecule: numbered atoms by number,
// then (to lose none) numbered atoms that did not fit, then the others.
std::vector<S_AT*> numberedOrder(const std::vector<S_AT*>& atoms) {
  // The smallest number in use becomes slot 0, as later molecules do not start at 1. Numbers 6, 8,
  // 0, 7 fill slots 0, 2 and 1, and the 0 goes to the end.
  float m = 0;
  for (S_AT* at : atoms)
    if (at->uVal != 0 && (m == 0 || at->uVal < m)) m = at->uVal;
  std::vector<S_AT*> slots(atoms.size(), nullptr), rest, zero;
  for (S_AT* at : atoms) {
    if (at->uVal == 0) {
      zero.push_back(at);
      continue;
    }
    double p = static_cast<double>(at->uVal) - m;
    size_t k = static_cast<size_t>(p);
    if (p >= 0 && p < static_cast<double>(slots.size()) && p == static_cast<double>(k) && !slots[k]) slots[k] = at;
    else rest.push_back(at);
  }
  std::vector<S_AT*> out;
  size_t k = 0;
  while (k < slots.size() && slots[k]) out.push_back(slots[k++]);
  // The direct run ends at the first empty slot. Atoms beyond it join the duplicates and misfits
  // and are sorted by number.
  for (; k < slots.size(); k++)
    if (slots[k]) rest.push_back(slots[k]);
  std::stable_sort(rest.begin(), rest.end(), [](const S_AT* a, const S_AT* b) { return a->uVal < b->uVal; });
  out.insert(out.end(), rest.begin(), rest.end());
  out.insert(out.end(), zero.begin(), zero.end());
  return out;
}

// Threads the atom chain through the molecules in list order.
void relinkChain(S_OB* ob, const std::vector<std::vector<S_AT*>>& runs) {
  // The runs must hold all atoms of the object in their final order. Residues' firstAtom pointers
  // are not touched here.
  S_AT* last = nullptr;
  for (const auto& run : runs) {
    for (S_AT* at : run) {
      at->prev = last;
      if (last) last->next = at;
      last = at;
    }
  }
  if (last) last->next = nullptr;
  (void)ob;
}

}  // namespace unique

void reorderAtomsByOu(S_OB* ob) {
  if (ob->type == 0) {
    wrer("[3640] can't sort VEK object");
    return;
  }
  bool warn = settingOn("l_warn");
  std::vector<std::vector<S_AT*>> runs;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    std::vector<S_AT*> atoms = unique::atomsOf(ml);
    // Atoms of a molecule with several residues keep their order, but their bond lists are still
    // sorted below.
    if (ml->firstRes && ml->firstRes->next) {
      int n = 0;
      for (S_RE* re = ml->firstRes; re; re = re->next) n++;
      if (warn) wrwarn("[3637] molecule %s. is skipped since it has %d residues\n", ml->name, n);
    } else if (!atoms.empty()) {
      atoms = unique::numberedOrder(atoms);
      // The residue must point at its new first atom, or later walks would start in the middle of
      // the run.
      ml->firstRes->firstAtom = atoms.front();
    }
    for (S_AT* at : atoms) unique::sortBonds(at);
    runs.push_back(atoms);
  }
  unique::relinkChain(ob, runs);
}

void reorderMolecules(S_OB* ob, int field) {
  if (ob->type == 0) {
    wrer("[3641] can't sort molecules in an VEK object %s", ob->name);
    return;
  }
  // With a single molecule the function returns before any mass is stored in field 15.
  if (!ob->firstMol || !ob->firstMol->next) return;
  if (field > 15) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      double mass = 0;
      for (S_AT* at : unique::atomsOf(ml)) mass += at->code ? at->code->weight : 0;
      ml->props[15] = static_cast<float>(mass);
    }
    field = 15;
  }
  // A negative field sorts by whatever field 15 already holds, without computing masses.
  if (field < 0) field = 15;
  std::vector<S_ML*> order;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) order.push_back(ml);
  std::stable_sort(order.begin(), order.end(),
                   [field](const S_ML* a, const S_ML* b) { return a->props[field] > b->props[field]; });
  std::vector<std::vector<S_AT*>> runs;
  S_ML** link = &ob->firstMol;
  for (S_ML* ml : order) {
    *link = ml;
    // Overwriting the next pointers is harmless because the order was copied to a vector first.
    link = &ml->next;
    runs.push_back(unique::atomsOf(ml));
  }
  *link = nullptr;
  unique::relinkChain(ob, runs);
  countObject();
}

void reorderObjects(int field, unsigned long long flags) {
  if (!sh->firstObject || !sh->firstObject->next) return;
  bool mass = field > 15;
  if (mass && settingOn("l_info")) wrou(" Info> sorting by molecular mass\n");
  // (key, object) in chain order; the object's field 15 is its integer
  // property, and a mass has no field of its own to go to.
  std::vector<std::pair<double, S_OB*>> keys;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    double key = 0;
    if (mass) {
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
        for (S_AT* at : unique::atomsOf(ml)) key += at->code ? at->code->weight : 0;
    } else if (field >= 0 && field < 15) {
      // Field 15 and negative fields fall through to the integer property.
      key = ob->props[field];
    } else {
      key = ob->intProp;
    }
    keys.push_back({key, ob});
  }
  // Keys that are no number go last, in their order, either way.
  auto numbers = std::stable_partition(keys.begin(), keys.end(),
                                       [](const std::pair<double, S_OB*>& k) { return k.first == k.first; });
  bool down = flags & KF_reverse;
  std::stable_sort(keys.begin(), numbers,
                   [down](const std::pair<double, S_OB*>& a, const std::pair<double, S_OB*>& b) {
                     // Reversing the comparison instead of the sorted list keeps objects with
                     // equal keys in their old order.
                     return down ? a.first > b.first : a.first < b.first;
                   });
  S_OB** link = &sh->firstObject;
  for (const auto& k : keys) {
    *link = k.second;
    link = &k.second->next;
  }
  *link = nullptr;
  // The early return guarantees at least two keys, so back() is valid.
  sh->lastObject = keys.back().second;
  countObject();
}

int mkUnique(S_OB* ob, int reorder) {
  // Molecules are put in mass order first because the offset numbers them in chain order. This
  // happens even with reorder 0, and it stays done if numbering fails afterwards.
  reorderMolecules(ob, 16);
  int offset = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    if (!unique::numberMolecule(ml, &offset)) return 0;
  if (reorder) reorderAtomsByOu(ob);
  if (settingOn("l_info")) wrou(" Info> a_%s. finished\n", ob->name);
  return 1;
}

// With a selection slot, every object marked in it is processed; otherwise only the current object
// is. The result is 1 even when no object was finished, which only leads to the warning.
int vkUnique() {
  if (vknoob()) return 0;
  int slot = gecmsl(-1);
  int done = 0;
  if (slot >= 0) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if ((ob->selMask & slotBit(slot)) && mkUnique(ob, 1)) done++;
  } else if (sh->cuob && mkUnique(sh->cuob, 1)) {
    done++;
  }
  if (done && settingOn("l_info"))
    wrou(" Info> unique topology defined for %d object%c\n", done, done == 1 ? ' ' : 's');
  if (!done && settingOn("l_warn")) wrwarn(" Warning> [434] no objects selected\n");
  return 1;
}
