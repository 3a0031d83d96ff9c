// Bond lists of a whole object (mkboli): from the internal-coordinate tree,
// from MOL2 bond records, or from the standard-residue tables and
// interatomic distances, with peptide, phosphate and disulfide links.
#ifndef VKB_ENGINE_OBJECTS_BUILD_BONDLISTS_H
#define VKB_ENGINE_OBJECTS_BUILD_BONDLISTS_H

#include <cstdint>
#include <vector>

#include "engine/objects/model/objtree.h"

// One bond record of a MOL2 file; a list ends with a record whose names
// are empty. Atom numbers count the object's atoms from 0 along the chain.
struct S_MOL2_BO {
  int32_t orig, targ;
  char names[16];       // residue and atom names; never empty in a record
  int32_t bord;         // bond code
};

// One bond of a residue's bond source: positions in the residue's atom
// run and the bond code.
struct S_CIFBOND {
  int a, b;
  int code;
};

struct S_OB_;

// Builds the bond lists and codes of the object's atoms (bondlists.cpp):
// flags bit 2 adds disulfide bonds, records (S_MOL2_BO, or null) gives
// the bonds of a MOL2 file. 1, or 0 after an error.
int mkboli(S_OB_* object, int flags, void* records);
// Frees the bond lists and partner lists of an internal-coordinate
// object for a rebuild (bondlists.cpp); 1.
int freeBond(S_OB_* object);

// Index of the first record joining the atom numbers a and b (either
// order); -1 when none.
int fnMol2Bond(int a, int b, const S_MOL2_BO* records);

// The bonds of the residue from the component dictionary "comp.cif" in the
// home folder (bondcif.cpp): 1 with the pairs, 0 when the residue is to be
// bonded otherwise.
int rdhebCif(const S_RE* residue, S_AT* const* atoms, int n, std::vector<S_CIFBOND>* pairs);
// Frees the shell's dictionary index (deleteShell).
void freeCifIndex();

#endif
