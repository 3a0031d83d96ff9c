// The ligand interaction plot: the ligand molecule as a 2D chemical on
// which every receptor residue in contact with it is a labelled site at
// the ligand atom it comes nearest to. The plot is left in the shell
// table "ligplot" (one row, chemical column "mol"), whose depiction
// shows it.
#ifndef VKB_CHEM_SHELL_LIGPLOT_H
#define VKB_CHEM_SHELL_LIGPLOT_H

#include "chem/model/chemical.h"

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

// One contact: a receptor residue, the ligand atom nearest to it and their
// squared distance.
struct S_RES_CONTACT {
  S_RE_* residue;
  S_AT_* atom;
  double distance;
};

// The squared distance from the residue's atoms (hydrogens included) to the
// nearest atom of the molecule whose name does not begin with "h", summed
// in single precision; the first of equal ones wins. 3.4028234663852886e38
// and a null atom when the residue has no atoms or the molecule no heavy
// atom.
double findClosestAtom(const S_RE_* residue, const S_ML_* molecule, S_AT_** atom);
// The ligand molecule's atoms of selection slot 0 as a laid-out chemical
// with one site per receptor residue within the squared distance cutoff,
// in the receptor's molecule and residue order; owned by the caller.
Chemical makeLigPlot(S_ML_* ligand, const S_OB_* receptor, double cutoff);
// The plot of the first ligand molecule against the first receptor object
// (in shell order) with the cutoff 10.0, as the table "ligplot". 1 when
// the table was made; 0, silently, when a piece is missing.
int vkMakeLigPlot();

#endif
