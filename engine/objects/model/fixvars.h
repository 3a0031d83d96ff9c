// Fixed and free variables: the free set (variable-selection
// slot 0 of the current object), the guard vkCurrent, the fixing of the
// molecule-placing variables, eqFix, the crystal-cell links and the list
// of free variables used by the optimisers. The fix and unfix command
// handlers vkFix and vkUnfix (declared in engine/shell/interp/interp_pending.h)
// are defined in fixvars.cpp.
#ifndef VKB_ENGINE_OBJECTS_MODEL_FIXVARS_H
#define VKB_ENGINE_OBJECTS_MODEL_FIXVARS_H

#include "engine/objects/model/objtree.h"

struct S_EQGR;

// One entry of the current object's variable-tree table that vkge builds
// (a rigid body). The table ends at an entry without atom;
// entry 0 is the fixed frame. Atoms name their entry through S_VK::varEntry.
struct S_RB {
  S_AT_* first;             // the entry's atom, null ends the table
  double place[3];          // the places of its torsion, angle and bond
                            // (gradient slots the optimisers use): the
                            // energy's dE/dtorsion, dE/dangle, dE/dbond
  // Sums the energy evaluation gathers over the body's atoms (and, after
  // the fold onto parents, over the bodies hanging from it): torque
  // -sum(r x grad) and force sum(grad), r the atom's position.
  double trq[3];
  double grd[3];
};

// One free variable of the list mkFeVa builds.
struct S_FEVA {
  double* value;            // the variable's value in its atom's S_VK
  double* place;            // the entry's place of that variable
  float scale;              // set and used by the optimisers
};

// 1 when an operation on the variable slot (keyword code kw_vselection) may
// proceed; 0 after [1351] naming the other object, or [1350] for
// kw_aselection.
int vkCurrent(int keywordCode, int slot);
// Fixes the virtual (molecule-placing) variables of the object; 0 after
// [1352], else 1.
int fix6Virtuals(S_OB* object);
// Frees the six variables that place the molecule (its first atom must
// be the first virtual atom, code 302): torsion, angle and bond of that
// atom, torsion and angle of the next, torsion of the third. The number of
// variables that were fixed and are free now; 0 after a message for a
// molecule that hangs from another one, -1 after [1186] or [1187] when the
// next atoms do not hang from their predecessors.
int unfixMsVtVa(S_ML* molecule);
// Fixes every member of an equal-variable group of the current object when
// any member's variable of the group's kind is fixed.
void eqFix();
// Fix or free the variables tied to a crystal-cell group.
void fixXrayLinked(S_EQGR* group);
void freeXrayLinked(S_EQGR* group);
// Builds the shell's free-variable list (sh->vafe, sh->nvafe) from the
// variable-tree table window (sh->rbli, sh->nrb): per entry the free
// torsion (or that of the phase base sharing the entry), angle and bond of
// its atom. 1, or 0 after [1766] when the list disagrees with the free
// variables of all atoms of the window's entries.
int mkFeVa(S_OB* object);
// Entry i of the variable-tree table window (i from 0), null at its end.
S_RB* vtEntry(int i);
// Discards the shell's free-variable list.
void freeFeVa();

// Variable masks of an atom by kind 0 torsion, 1 angle, 2 bond.
uint32_t* varMask(S_AT* atom, int kind);
double* varValue(S_AT* atom, int kind);
// Whether the variable is free (bit 0 of its mask).
bool varFree(const S_AT* atom, int kind);
void setVarFree(S_AT* atom, int kind, bool free);

#endif
