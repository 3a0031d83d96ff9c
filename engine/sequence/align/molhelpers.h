// Molecule helpers of the commands that move, merge and copy molecules:
// neighbours in the molecule and atom chains, residue-type lists, bond and
// link tests, the overlap of two boxes, and the release of what a
// molecule record owns beside its residues.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_MOLHELPERS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_MOLHELPERS_H

struct S_ML_;
struct S_AT_;
struct S_RETY;

// The molecule before ml in its object's list; null for a null molecule,
// the first one, or one not found in the list.
S_ML_* pvMl(const S_ML_* ml);
// The last atom of ml: the atom chain followed from the first atom of its
// first residue while the next atom is ml's. Null for a null molecule, one
// without residues, or a first residue without atoms.
S_AT_* lsAt(const S_ML_* ml);
// Attaches ml2's residue-type list behind ml1's and leaves ml2's empty;
// returns the attached list.
S_RETY* appendRety(S_ML_* ml1, S_ML_* ml2);
// 1 when each atom is in the other's bond list, else 0.
int isBondSafe(const S_AT_* a1, const S_AT_* a2);
// Boxes k take entries k * n to k * n + n - 1 of minima and maxima. 0
// when in some dimension the boxes i and j lie more than twice margin
// apart, else 1 (also for n <= 0).
int check_range_overlap(int i, int j, const double* minima, const double* maxima, int n, double margin);
// The number of links that ml records with partner; 0 without a list.
int numLinksBetween(const S_ML_* ml, const S_ML_* partner);
// The value of ml's first link with partner (the residue number the link
// recorded); 0 without one.
int ARE_BONDED(const S_ML_* ml, const S_ML_* partner);
// 1 when the first atom of ml's first residue is bonded to an atom of
// other, else 0. ml must have a first residue with a first atom.
int IC_NTERM(const S_ML_* ml, const S_ML_* other);
// 1 when a real atom of ml is bonded to a real atom of another molecule;
// 0 when not, or when the first residue's first atom is absent or another
// molecule's. ml must have a first residue.
int hasIntraBonds(const S_ML_* ml);
// Frees what ml owns beside its residues and atoms (which the caller has
// moved elsewhere): sites, link data, ribbon links, display snapshot,
// segments and residue types; clears the linked sequence, alignment and
// chemical image. The record itself stays.
void freeMol(S_ML_* ml);

#endif
