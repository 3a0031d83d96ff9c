// Walks, counts and the bit algebra of selection slots: the marked atoms,
// residues, molecules and objects in tree order, counts by level, and the
// operations on atom-selection and variable-selection slots with the two
// propagations that keep a slot's levels consistent. None allocates.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SELSLOTS_H
#define VKB_ENGINE_OBJECTS_MODEL_SELSLOTS_H

#include <cstdint>

#include "engine/objects/model/objtree.h"

// ---- walks (null when nothing is found)

// The next atom marked in the slot after prev (null: the first), going on
// through the following objects whose object bit is set. Only object and
// atom bits are read.
S_AT* fnNextAtom(S_AT* prev, int slot);
S_ML* fnFirstMol(int slot);
S_OB* fnFirstOb(int slot);
// The next residue in tree order marked within marked ancestors.
S_RE* fnNextRes(S_RE* prev, int slot);
// The only atom marked within marked ancestors; null for none or several.
S_AT* singleAtom(int slot);
// The next atom of any object whose display word shares a bit with bits.
S_AT* fnNextAtla(S_AT* prev, unsigned bits);
// The next residue of any object whose label is shown.
S_RE* fnNextRela(S_RE* prev);
// The first object whose object bit is set.
S_OB* fsslob(int slot);
// The first object of kind 0 in which some variable is marked.
S_OB* fsobvasl(int vslot);

// ---- counts

// Nodes of the level marked within marked ancestors (atoms: the atom bit
// in marked objects); 0 for another level.
int n_slat(int level, int slot);
// Nodes of countLevel (-1: atoms) inside node of nodeLevel; 1 when the
// count level is not below the node's.
int n_atreml(const void* node, int nodeLevel, int countLevel);
// All children of marked parents at the level (level 1: all objects).
int n_slat_up(int level, int slot);
// Bonded atoms that are not virtual.
int n_neib(const S_AT* atom);
// Heavy atoms (code 50 up) marked in marked objects.
int n_reat(int slot);
// Atoms of all objects whose display word shares a bit with bits.
int n_dsat(unsigned bits);
// Marked variables of all objects of kind 0, each of the three counted.
int n_slva(int vslot);
// Marked atoms of marked ligand molecules in marked objects; 0 while
// LIGAND.selection is empty. Flag 0x2000000: only atoms with exactly one
// non-virtual bonded atom.
int n_slat_lig(int slot, unsigned flags);
// Objects whose display is selected; none without the display subsystem.
int nDsSelObj();

// ---- atom-selection slots

void zcslat(int slot);
void slalob(int slot);
void slcuob(int slot);
void slalat(int slot);
void a_copy(int dest, int source);
void a_copycuob(int dest, int source);
void invSlat(int slot);
int areEqualSel(int a, int b);
void a_propagate(int level, int slot);
void a_propagate_in(int level, int slot, int enclosing);
void a_ascend_lv(int level, int slot);
void a_ascend(int slot);
void a_ascend_ob(S_OB* object);
void a_next(int dest, int source);
// dest becomes source raised to the object, molecule or residue level:
// the copy, the upward recomputation from source's level (the residue
// level for a_copy_res) and the downward propagation from the new level,
// which the slot takes.
void a_copy_obj(int dest, int source);
void a_copy_mol(int dest, int source);
void a_copy_res(int dest, int source);

// ---- variable-selection slots (objects of kind 0 only)

void zcslva(int d);
void V_copy(int d, int s);
void V_copycuob(int d, int s);
void V_and(int d, int s);
void V_and_cuob(int d, int s);
void V_or(int d, int s);
void V_or_cuob(int d, int s);
void V_subtract(int d, int s);
void V_complement(int d);
void invSlva(int d);
// Variable bit d from atom slot 30 at the level (the selection parser's
// working slot).
void V_propagate(int level, int d);
void a2v_copy(int d, int s);
void v2a_copy(int d, int s);

// The atom slot in which variable selections are built.
enum { VK_WORK_ASLOT = 30 };

// ---- helpers of the walks, shared by the selection families

// The mask bit of a slot, and mask with bit d replaced by bit s.
inline uint32_t slotBit(int slot) { return 1u << (slot & 31); }
inline uint32_t slotMoved(uint32_t mask, int d, int s) {
  return (mask & ~slotBit(d)) | (((mask >> (s & 31)) & 1u) << (d & 31));
}
// Residues of classes 0 and 2 form a molecule's sequence.
bool isSequenceResidue(const S_RE* residue);

// First atom of the object's atom chain; null when it has none.
S_AT* obFirstAtom(const S_OB* object);
// First atom of the residue, null when its run is empty.
inline S_AT* residueAtoms(const S_RE* residue) {
  S_AT* a = residue->firstAtom;
  return a && a->re == residue ? a : nullptr;
}
// Asks for the memory a few atoms on: a residue's atoms lie side by side,
// and a walk of the chain otherwise waits on each next pointer. A hint
// only; any address is harmless.
inline void prefetchAhead(const S_AT* atom) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(atom) + 6 * sizeof(S_AT)));
}
// Calls f(atom) for every atom of the object's chain, in chain order. The
// walk follows the residues' runs while they tile the chain: the residue
// chain then runs ahead of the atoms, so the memory of the next run is on
// its way while one run is read, where a walk of next pointers alone
// waits at every residue. From the first run that starts elsewhere (or
// after the last run) the rest of the chain is walked atom by atom.
template <class F>
void forChainAtoms(const S_OB* object, F f) {
  S_AT* expect = obFirstAtom(object);
  bool tiled = true;
  for (S_ML* ml = object->firstMol; ml && tiled; ml = ml->next)
    for (S_RE* re = ml->firstRes; re && tiled; re = re->next) {
      S_AT* a = residueAtoms(re);
      if (!a) continue;
      if (a != expect) {
        tiled = false;
        break;
      }
      for (; a && a->re == re; a = a->next) {
        prefetchAhead(a);
        f(a);
      }
      expect = a;
    }
  for (S_AT* a = expect; a; a = a->next) {
    prefetchAhead(a);
    f(a);
  }
}
// Whether the atom's code lies in the virtual range.
bool isVirtual(const S_AT* atom);
// The atom-code number of an atom (its index in the shell's table), -1
// when it has none.
int atomCode(const S_AT* atom);

#endif
