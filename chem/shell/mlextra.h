// A molecule's extra record: what chemistry in the shell keeps with a
// molecule and frees with it. Created by the first operation that needs
// it; a copied molecule starts without one.
#ifndef VKB_CHEM_SHELL_MLEXTRA_H
#define VKB_CHEM_SHELL_MLEXTRA_H

#include "base/values/gvector.h"
#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "chem/model/chemical.h"

struct S_ML_;
struct S_AT_;
struct S_ATCD_;

// One tautomer set of a molecule or of one histidine residue: the chemical
// of its atoms (its atomMaps hold one bond-code vector per form) and, per
// form, what switching the 3D atoms to that form needs.
struct TautoExtra {
  Chemical tautoChemical;
  // For each chemical atom the index of its 3D atom in atoms.
  GVector<int> atomIndex;
  // The chemical's 3D atoms in its order, then every hydrogen it lacks.
  GVector<S_AT_*> atoms;
  // Per form, per entry of atoms.
  GVector<GVector<S_ATCD_*>> atomCodes;
  GVector<NumVector<double>> charges;
  // Per form, per entry of atoms: present hydrogens bonded (the form's
  // hydrogen mask).
  GVector<NumVector<int>> hydrogenCounts;
  // Per form, per chemical atom, in twelfths; empty unless asked for.
  GVector<GVector<short>> formalCharges;

  void clear() {
    tautoChemical = Chemical();
    atomIndex.clear();
    atoms.clear();
    atomCodes.clear();
    charges.clear();
    hydrogenCounts.clear();
    formalCharges.clear();
  }
};

struct S_MLEXTRA {
  // Selection names ("a_obj.mol") of the molecules linked to this one in
  // the tether view.
  GVector<KivString> tzview;
  // Tautomer sets: key -1 the whole molecule, else a residue number.
  KivMap<int, TautoExtra> tautomers;
  // The energy window of the last whole-molecule build.
  float tautoWindow = 0;
};

// The molecule's record, created empty when missing; null when it cannot
// be allocated.
S_MLEXTRA* mlextra(S_ML_* molecule);
// Releases the molecule's record and leaves the pointer null.
void free_mlextra(S_ML_* molecule);

#endif
