// Symmetry of molecules: the symmetry form of a chemical (delocalised
// groups drawn alike, atoms reduced to their elements), the number of
// equivalent atom mappings that lay a 3D chemical onto itself, the largest
// symmetric fragment, the RMSD of a molecule against its reference
// coordinates minimised over its equivalent mappings, the equivalence
// classes of a molecule's atoms and the priorities of the atoms of a 3D
// molecule ranked on the object itself.
#ifndef VKB_CHEM_SHELL_OBJSYMMETRY_H
#define VKB_CHEM_SHELL_OBJSYMMETRY_H

#include <cstdint>
#include <vector>

#include "chem/model/chemical.h"

class ChemicalData;
struct S_AT_;
struct S_ML_;

// Option bits: keep hydrogens (nofSelfSuper), number explicit hydrogens in
// the mappings (chemical_self_rmsd_init), keep the atom order of the
// conversion, number the atoms instead of ranking them (assignPriorities).
enum : unsigned long {
  SYM_HYDROGENS = 0x8000000ul,
  SYM_NOSORT = 0x80000000ul,
  SYM_NUMBER_ATOMS = 0x40000000ul,
};

// Turns the chemical into its symmetry form in place: normalised by every
// built-in rule, carboxylates, amidines, phosphates and amidinium groups
// drawn with equal bonds, and every atom's element-and-query part reduced
// to its element (no charge, isotope or query attribute). unused is
// ignored.
void makeChemSym(ChemicalData* chemical, NumVector<int>* unused);

// For each of the count chemicals the number of its equivalent mappings
// (at most 1000) under which its coordinates superimpose onto themselves:
// 0 for a null chemical or one without coordinates, 1 with no further
// mapping. Hydrogens are removed first unless options has SYM_HYDROGENS.
void nofSelfSuper(ChemicalData** chemicals, int count, int* out, long options);

// The atom count of the largest fragment of atoms equivalent by symmetry
// (multiplicity k: the equivalent atoms come in multiples of k, -1 any),
// 0 when none. With flag bit f not 0 that fragment's atoms get bit f in
// the chemical's atom flags.
int countSymmerticalFragments(ChemicalData* chemical, unsigned int f, int k);

// The self-RMSD record of a molecule's chosen atoms (owned by the caller).
struct SelfRmsdData {
  Chemical chemical;                   // symmetry form of the chosen atoms
  std::vector<int> mappings;           // mappingCount permutations, nAtoms ints each
  int mappingCount = 0;
  std::vector<S_AT_*> atoms;           // the chosen 3D atoms, conversion order
  std::vector<int> atomIndex;          // chemical atom -> index in atoms
  std::vector<double*> currentCoords;  // per entry of atoms: its x, y, z
  std::vector<float*> referenceCoords; // per entry of atoms: its saved position
};

// A new record over the atoms of molecule ml with a bit of mask (options:
// SYM_NOSORT, SYM_HYDROGENS); the mappings are capped by the setting
// mnperms. Never null.
SelfRmsdData* chemical_self_rmsd_init(uint32_t mask, S_ML_* ml, unsigned long options);
// The RMSD between the reference and current coordinates, smallest over
// the mappings; after a least-squares fit unless noFit. Without mappings
// the root of the largest float, which callers read as no answer.
double chemical_self_rmsd(SelfRmsdData* record, bool noFit);
// Frees the record; null is ignored.
void chemical_self_rmsd_free(SelfRmsdData* record);

// The real atoms of molecule ml with a bit of mask, hydrogens kept, ranked
// without tie-breaking: each atom's class (from 1, equal for equivalent
// atoms) goes to the scratch integer of its internal-coordinate record.
// The largest class, 0 when the conversion gives no atoms.
int chemical_set_classes(unsigned mask, S_ML_* ml);

// Ranks the molecule's real atoms (pseudo and virtual atoms skipped) by
// element, charge and then their heavy neighbours' ranks sphere after
// sphere, and stores the priority (1 lowest) in each atom's uVal. With
// SYM_NUMBER_ATOMS uVal is the atom's position (0, 1, ...) instead.
void assignPriorities(S_ML_* molecule, int options);

#endif
