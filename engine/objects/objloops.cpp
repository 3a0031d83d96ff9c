// Loops over selected nodes, atom and residue lists, and the standard
// checks of commands that work on objects.
#include "engine/objects/objloops.h"

#include <cstring>

#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"  // KF_new
#include "engine/shell/messages.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vkshell.h"
#include "engine/util/vkalloc.h"

namespace objloops {

// The slot's explicit list when it is of the level, else null.
void** explicitList(int slot, int level) {
  // Slot numbers wrap at 32, so 33 means slot 1. A null result sends the callers to the walk over
  // selection masks instead; a list found here takes precedence over the masks.
  slot &= 31;
  return sh->slotLevel[slot] == level && sh->lisl[slot].at ? reinterpret_cast<void**>(sh->lisl[slot].at) : nullptr;
}

// After a call: 1 when the user interrupted (the flag cleared).
int interrupted() {
  if (!sh->userInterrupt) return 0;
  sh->userInterrupt = 0;
  return 1;
}

// Needs a null-terminated list. 0 means the callback asked to stop; an interruption ends the loop
// early but still gives 1, like a full pass.
template <class T>
int thruList(void** list, bool (*f)(T*, void*), void* context) {
  for (; *list; list++) {
    if (!f(static_cast<T*>(*list), context)) return 0;
    if (interrupted()) return 1;
  }
  return 1;
}

template <class F>
void eachAtom(const S_RE* re, F f) {
  // The atom chain continues into the next residue, so the owner check ends the loop.
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
}

// Calls take for the non-virtual atoms of the scope selected by mask.
template <class F>
void selectedAtoms(uint32_t mask, S_OB* ob, S_ML* ml, F take) {
  auto inMol = [&](S_ML* m) {
    for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
      if (!(r->selMask & mask)) continue;
      eachAtom(r, [&](S_AT* a) {
        if ((a->selMask & mask) && !isVirtual(a)) take(a);
      });
    }
  };
  // With a molecule given, neither its own mask nor its object's is tested, just those of its
  // residues and atoms.
  if (ml) return inMol(ml);
  // A given object makes this a single pass, yet its mask must still match; null means the shell's
  // whole chain.
  for (S_OB* o = ob ? ob : sh->firstObject; o; o = ob ? nullptr : o->next) {
    if (!(o->selMask & mask)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next)
      if (m->selMask & mask) inMol(m);
  }
}

template <class F>
void selectedResidues(uint32_t mask, S_OB* ob, F take) {
  for (S_OB* o = ob ? ob : sh->firstObject; o; o = ob ? nullptr : o->next) {
    if (!(o->selMask & mask)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & mask)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next)
        if (r->selMask & mask) take(r);
    }
  }
}

// The list's space: a zeroed heap block with the new flag, else scratch.
template <class T>
T** listSpace(int n, unsigned long long flags, const char* type) {
  // Space is requested for exactly n pointers with no room for a terminator, so users must go by
  // the count. A KF_new list belongs to the caller.
  if (flags & KF_new) return static_cast<T**>(vkNNew0(sizeof(T*), n, type, __FILE__, __LINE__));
  return static_cast<T**>(banew0(sizeof(T*) * static_cast<size_t>(n)));
}

}  // namespace objloops

int thruObjects(int slot, bool (*f)(S_OB*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_OBJECT)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  // The next link is read after the callback returns, so the callback must not free the node it
  // was given.
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if ((o->selMask & bit) && !f(o, context)) return 0;
  return 1;
}

int thruMolecules(int slot, bool (*f)(S_ML*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_MOLECULE)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if ((m->selMask & bit) && !f(m, context)) return 0;
      if (objloops::interrupted()) return 1;
    }
  }
  return 1;
}

// In the mask walk a residue is reached when its object and molecule carry the slot's bit as well;
// a marked residue under an unmarked molecule is passed over.
int thruResidues(int slot, bool (*f)(S_RE*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_RESIDUE)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
        if ((r->selMask & bit) && !f(r, context)) return 0;
        if (objloops::interrupted()) return 1;
      }
    }
  }
  return 1;
}

int thruAtoms(int slot, bool (*f)(S_AT*, void*), void* context) {
  if (void** list = objloops::explicitList(slot, LEVEL_ATOM)) return objloops::thruList(list, f, context);
  uint32_t bit = slotBit(slot);
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* m = o->firstMol; m; m = m->next) {
      if (!(m->selMask & bit)) continue;
      for (S_RE* r = m->firstRes; r && r->ml == m; r = r->next) {
        if (!(r->selMask & bit)) continue;
        for (S_AT* a = residueAtoms(r); a && a->re == r; a = a->next)
          if ((a->selMask & bit) && !f(a, context)) return 0;
        // Interruption is checked once per residue, so the callback still sees the residue's
        // remaining atoms after the user interrupts.
        if (objloops::interrupted()) return 1;
      }
    }
  }
  return 1;
}

// A positive n is the caller's capacity and saves the counting pass; otherwise a first walk counts
// the atoms. With n = 10 and 7 matching atoms, count is 7 and the last 3 entries stay null.
S_AT** mkatli(uint32_t mask, S_OB* ob, S_ML* ml, int n, int most, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  if (n <= 0) {
    n = 0;
    selectedAtoms(mask, ob, ml, [&](S_AT*) { n++; });
    if (!n) return nullptr;
  }
  // Applies to counted and given sizes alike: 500 matches with most = 100 keep the first 100 in
  // chain order.
  if (most > 0 && n > most) n = most;
  S_AT** list = listSpace<S_AT>(n, flags, "S_AT *");
  if (!list) return nullptr;
  int k = 0;
  selectedAtoms(mask, ob, ml, [&](S_AT* a) {
    // The walk cannot be stopped early, so atoms beyond the capacity are ignored here.
    if (k < n) list[k++] = a;
  });
  if (count) *count = k;
  return list;
}

S_RE** mkreliob(uint32_t mask, S_OB* ob, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  int n = 0;
  // selectedResidues reads a null object as the whole shell, so null has to be turned away before
  // the walk.
  if (!ob) return nullptr;
  selectedResidues(mask, ob, [&](S_RE*) { n++; });
  if (!n) return nullptr;
  S_RE** list = listSpace<S_RE>(n, flags, "S_RE *");
  if (!list) return nullptr;
  int k = 0;
  // Needs no bound: the same walk over unchanged masks yields exactly the n residues just counted.
  selectedResidues(mask, ob, [&](S_RE* r) { list[k++] = r; });
  if (count) *count = k;
  return list;
}

S_RE** mkreli(uint32_t mask, unsigned long long flags, int* count) {
  using namespace objloops;
  if (count) *count = 0;
  int n = 0;
  selectedResidues(mask, nullptr, [&](S_RE*) { n++; });
  if (!n) return nullptr;
  S_RE** list = listSpace<S_RE>(n, flags, "S_RE *");
  if (!list) return nullptr;
  int k = 0;
  // Filled by the same walk that counted, so selection masks must not change between the two
  // passes.
  selectedResidues(mask, nullptr, [&](S_RE* r) { list[k++] = r; });
  if (count) *count = k;
  return list;
}

// Like the two checks below, gives 1 when the command must stop and 0 when it may go on; the
// message has then already been issued.
int vknoob() {
  if (sh->firstObject) return 0;
  wrer("[2764] object not found. Command skipped");
  return 1;
}

int vknoVEK(const S_OB* ob) {
  // A null object fails in the same way as one of another type.
  if (ob && ob->type == 0) return 0;
  wrer("[2765] Current object is NOT a true VEK-object, it needs conversion");
  return 1;
}

int vknorsty() {
  // The table pointer and its count must both be set; an allocated but empty table fails too.
  if (sh->rsty && sh->nrsty > 0) return 0;
  wrer("[2766] multidimensional variable restraint types not found. Command skipped");
  return 1;
}
