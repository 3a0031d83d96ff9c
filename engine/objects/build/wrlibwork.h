// The working state of one library entry written from atoms: the tree work
// record of every atom taking part (eligible atoms, the previous-residue
// base atoms, dummy and hinge atoms), the numbering globals, and the
// spanning tree (wrlibtree.cpp) and variable types (wrlibtypes.cpp) that
// the writer (wrlib.cpp) calls.
#ifndef VKB_ENGINE_OBJECTS_BUILD_WRLIBWORK_H
#define VKB_ENGINE_OBJECTS_BUILD_WRLIBWORK_H

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "engine/objects/model/objtree.h"

namespace wrlib {

// Codes of the atoms made while an entry is written, and of pharmacophore
// points, which count as real atoms although their codes are virtual.
enum { DUMMY_CODE = 300, HINGE_CODE = 304, PHARMACOPHORE_FIRST = 315, PHARMACOPHORE_LAST = 322 };
// Heights that put a branch last: the exit atom's and a preferred atom's.
enum { EXIT_HEIGHT = 1073741823, PREFERRED_HEIGHT = 1000000 };

struct Work {
  S_AT* parent = nullptr;
  S_AT* successor = nullptr;  // next atom in numbering order
  S_AT* master = nullptr;     // the child that carries the own torsion
  int number = 0;             // subtree height while growing, then the number
  uint64_t closures = 0;      // bit k: entry k of the bond list closes a ring
  char mark = '+';            // '+', '.' hinge, 'R' flexible ring, 'Q' rigid ring
};

struct Writer {
  uint32_t msat = 0;          // the written slot's bit
  uint32_t preferredBit = 1;  // the preferred slot's bit, 1 for none
  unsigned long long flags = 0;
  S_AT* patii = nullptr;      // numbered last
  S_AT* patou = nullptr;      // the exit atom
  int ii = 0;                 // running number
  bool bug = false;
  std::unordered_map<const S_AT*, Work> work;
  std::deque<S_AT> made;      // dummy and hinge atoms, never in the object

  Work* of(const S_AT* a) {
    auto it = work.find(a);
    return it == work.end() ? nullptr : &it->second;
  }
  Work& at(const S_AT* a) { return work[a]; }
  int number(const S_AT* a) {
    const Work* w = of(a);
    return w ? w->number : 0;
  }
  S_AT* parent(const S_AT* a) {
    const Work* w = of(a);
    return w ? w->parent : nullptr;
  }
  // Selected, a real atom (or a pharmacophore point) and of the first
  // alternative location.
  bool eligible(const S_AT* a) const;
};

// Grows the spanning tree below x and orders its branches.
void growTree(Writer& w, S_AT* x);
// Numbers x and its subtree depth first.
void enumTree(Writer& w, S_AT* x);

// Types of the written variables of atom a with parent b, its parent c and
// c's parent d.
int angleType(const S_AT* a, const S_AT* b, const S_AT* c);
// The own torsion d-c-b-a: its type; *flag enters as b's mark and leaves as
// the written flag, *letter as 't' and leaves as 't' or 'r'.
int torsionType(const S_AT* a, const S_AT* b, const S_AT* c, const S_AT* d, char* flag, char* letter);
// The type of a's phase angle relative to b's master.
int phaseType(const S_AT* a, const S_AT* b, const S_AT* master);

}  // namespace wrlib

#endif
