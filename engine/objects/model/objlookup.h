// Lookups in the object tree (atoms and variables by address, residues by
// class, the ligand molecule and the receptor object), the per-atom
// classification of colouring legends, the text names of a selection and
// the cysteine sulfurs of an object.
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJLOOKUP_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJLOOKUP_H

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"

// Runs f with ob as the shell's current object (the stack and conformation
// calls work on the current one) and puts the previous one back.
template <class F>
int asCurrent(S_OB* ob, F f) {
  S_OB* before = sh->cuob;
  sh->cuob = ob;
  int r = f();
  sh->cuob = before;
  return r;
}

// The atom of the current object at molecule (name, "*" any) / residue
// number and insertion / atom name; null when none or ambiguous.
S_AT* fnAtom(const char* molecule, int number, char ins, const char* atom);
// The atom whose torsion (kind 0), angle (1) or bond (2) has that name;
// null when none or ambiguous.
S_AT* fnVar(const char* molecule, int number, char ins, const char* name, int* kind);
// The first residue of the first molecule whose first or second residue
// has the class.
S_RE* fnResidue(const S_OB* object, int klass);
S_ML* ligandMol();
S_OB* receptorObj();
// Class code of the atom for the classification kind 0 to 7; -1 else.
int atslty(const S_AT* atom, int kind);

// Text names of what the slot marks, in the scratch area: *out receives
// the array. mode: "compress", "name", "residue", "append", "variable" or
// null. The number of texts; 0 after "[3178] Not ready yet".
int rsStrings(int slot, char*** out, const char* mode);
// Marks the cysteine sulfurs of the object that have extra bonds in the
// slot and lists them in the slot's atom list. 1, or 0 after a message.
int slssbo(S_OB* object, int slot);

#endif
