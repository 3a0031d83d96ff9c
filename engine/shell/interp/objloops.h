// Loops over the selected nodes of the object tree, flat lists of
// selected atoms and residues, and the checks commands make first: no
// object, not a true internal-coordinate object, libraries missing.
#ifndef VKB_ENGINE_SHELL_INTERP_OBJLOOPS_H
#define VKB_ENGINE_SHELL_INTERP_OBJLOOPS_H

#include "engine/objects/model/objtree.h"

// Calls f for every node of the level selected in the slot: the slot's
// explicit list when it has one of that level, else the marked nodes in
// tree order. 1 when the walk ended or was interrupted (the interrupt flag
// is cleared), 0 when f returned false.
int thruObjects(int slot, bool (*f)(S_OB*, void*), void* context);
int thruMolecules(int slot, bool (*f)(S_ML*, void*), void* context);
int thruResidues(int slot, bool (*f)(S_RE*, void*), void* context);
int thruAtoms(int slot, bool (*f)(S_AT*, void*), void* context);

// The non-virtual atoms of ml, else of ob, else of all objects, whose masks
// share a bit with mask (tested at every level): at most min(n, most)
// (n <= 0: counted first; none gives null). Scratch space, or a zeroed heap
// block of the caller's with the new flag (bit 19). *count (when given)
// receives the number of entries.
S_AT** mkatli(uint32_t mask, S_OB* ob, S_ML* ml, int n, int most, unsigned long long flags, int* count);
// The residues of ob, or of all objects, selected by mask; null for none.
S_RE** mkreliob(uint32_t mask, S_OB* ob, unsigned long long flags, int* count);
S_RE** mkreli(uint32_t mask, unsigned long long flags, int* count);

// Sets the previous-atom link along the object's atom chain; returns its
// last atom (null for an object without atoms).
S_AT* rrpvat(S_OB* ob);

// The box of the atoms selected in the slot (mask tested at every level),
// enlarged by margin on every side, and their count; nothing is written
// when there is no object. Returns 1.
int calcBoundingBox(int slot, double* minX, double* minY, double* minZ, double* maxX, double* maxY,
                    double* maxZ, double margin, int* count);

// Squared distance of two points, of two atoms; the distance of two atoms.
double disq(const double* a, const double* b);
double fuatdisq(const S_AT* a, const S_AT* b);
double fuatdi(const S_AT* a, const S_AT* b);
// 0 for equal points; else at the first coordinate that differs 1 when a's
// is smaller, -1 when larger.
int ceco(const double* a, const double* b);
// The number of neighbouring atom pairs with identical coordinates after
// sorting (1 for null).
int nZeroDist(S_OB* ob);
// The number of bonded atoms (0 for null).
int n_bo(const S_AT* a);
// Display size factor: mode 1 from the B-factor, 2 from the occupancy, 3
// both, others 1; 0 for null.
double atomDim(const S_AT* a, int mode);
// Class letter of a backbone conformation: with mode 'f' or 2 and psi given
// (psi is FLT_MAX when not), the zone of (phi, psi): B, A, g, d, L or _;
// else of phi alone: M, P or T. Angles in radians.
char torsionChar(int mode, double phi, double psi);

// Clears the tether partner of every atom of the residue.
void clearTzRes(S_RE* re);
// Tethers the atoms of r1 to the atoms of the same name and alternate
// location in r2 (a residue of another object): all atoms of similar
// residues, the backbone atoms of any; returns the number set.
int setTzTwoRe(S_RE* r1, S_RE* r2);
// 1 when the residue is a lone "n" atom followed by a residue of its
// molecule that is not numbered next; else 0.
int skip_incomplete_residue(const S_RE* re);
// The parity rule of three indices against the bound e.
int permIsOdd(int a, int b, int c, int e);
// x, y, z become y, z, x (and the crystal cell with them unless the only
// flag is given). 1; 0 for null, and after the error for a true
// internal-coordinate object.
int xyzPermutation(S_OB* ob, unsigned long long flags);
// The object's bit of the slot of as_graph: set when one of its molecules
// has it, else cleared.
void fixAscendAsgraph(S_OB* ob);

// 1 after "[2764] object not found. Command skipped" when there is no
// object; else 0.
int vknoob();
// 1 after [2765] when ob is not a true internal-coordinate object; else 0.
int vknoVEK(const S_OB* ob);
// 1 after [2766] when no variable-restraint types are loaded (reading them
// first when start-up left them for later); else 0.
int vknorsty();
// 0 when the libraries a command needs are loaded (mmffOnly: the MMFF
// tables), or could be loaded quietly when mayLoad is set (by
// rdStartupLibraries, which leaves two tables for their first use);
// otherwise 1 after the report.
int vknolb(int mayLoad, int mmffOnly);

#endif
