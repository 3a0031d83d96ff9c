// Deletion of the nodes of the object tree: objects, molecules (plainly, or
// out of an object that stays, with every repair), residues with the
// renumbering of their molecule's sites, atoms, the bonds between a
// deleted molecule and the rest of an internal-coordinate object, and the
// variable restraints of an object; the selection slots' atom lists that
// deletions drop. dtObject itself is declared with the tree
// (engine/objects/model/objtree.h). Flags are keyword flags (KF_*).
#ifndef VKB_ENGINE_OBJECTS_MODEL_OBJDELETE_H
#define VKB_ENGINE_OBJECTS_MODEL_OBJDELETE_H

#include "engine/objects/model/objtree.h"

// A molecule with everything in it; its object is repaired only as far as
// its molecule list (KF_object: no renumbering).
void dtMolecule(S_ML* molecule, unsigned long long flags);
// One molecule out of an object that stays: bonds to other molecules go,
// molecule-start torsions are re-based, ligands re-selected (KF_stack
// repairs the shell's stack, KF_selection skips the representation bits).
void dt1Molecule(S_ML* molecule, unsigned long long flags);
// Every residue of a molecule that goes whole, with their atoms; what is
// the same for each (the slot lists, the caches of atoms, the undo ring,
// the molecule's own caches) is done once. The molecule record stays.
void dtAllResidues(S_ML* molecule);
// Frees the explicit atom lists of the selection slots, which may name
// atoms about to go.
void dropSlotLists();
// A residue with its atoms; the molecule's sites are renumbered.
void dtResidue(S_RE* residue, unsigned long long flags);
// Every residue of the molecule left without atoms, in one walk over the
// molecule (the bulk form of dtResidue). The number deleted.
int dtEmptyResidues(S_ML* molecule, unsigned long long flags);
// An atom's links and owned data; its record stays in its residue's
// blocks. Callers remove its bonds first.
void dtAtom(S_AT* atom, void* ignored = nullptr);
// Empties the dot-surface display's entries of the node at its level
// (LEVEL_ATOM ... LEVEL_OBJECT); the deletions call it before their atoms
// go. The display defines it; without the display it does nothing.
void rm_dball(const void* node, int level);
// For its lifetime a deletion of many atoms: the undo ring is cleared once
// when it begins (not when it is inactive, or inside another), and the
// atoms deleted meanwhile do not clear it again each.
class UndoClearOnce {
public:
  explicit UndoClearOnce(bool active = true);
  ~UndoClearOnce();
  UndoClearOnce(const UndoClearOnce&) = delete;
  UndoClearOnce& operator=(const UndoClearOnce&) = delete;

private:
  bool active_;
};
// The bond A-B between an atom of a deleted molecule and one of another
// molecule of an internal-coordinate object: 1 when the tree changed (a
// bridge went or B's molecule was re-rooted), so that the caller rebuilds.
int cleanUpMolBond(S_AT* a, S_AT* b);
// Records that the atoms of an object changed (KF_stack with an object:
// its stored stack goes). Returns 1.
int atomsChanged(S_AT* atom, S_OB* object, unsigned long long flags);
// Process-wide count of atomsChanged calls.
extern unsigned long vxAtomsChangeCount;
// Every variable restraint of an internal-coordinate object.
void dtAllVrestraint(S_OB* object);
// Adjusts the sites of a molecule for the removal of the residue at
// sequence position k (from 1); sites left empty are freed.
void renumberSites(S_ML* molecule, int k);

#endif
