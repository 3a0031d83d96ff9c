// Special selections: selections made by dedicated operations rather than
// by the selection language. Each works in a source slot (or filters one
// slot in place) and leaves its destination consistent at its level.
// Unless said otherwise an operation returns 1, or 0 after a message.
// (The barcode selections are in engine/objects/model/barcode.h.)
#ifndef VKB_ENGINE_OBJECTS_MODEL_SPECIALSEL_H
#define VKB_ENGINE_OBJECTS_MODEL_SPECIALSEL_H

#include "engine/objects/model/objtree.h"

struct S_VASE;

// Keeps the slot's marks whose property satisfies the relation text ("b>30",
// "n >= 10", "name~x*", or a field name alone), at the slot's level; value
// is the number compared, FLT_MAX to read it from the text.
int slProp(int slot, const char* relation, float value);
// The slot becomes the source's marks filtered by slProp (a copy, then
// slProp), in one walk for a built-in atom property.
int slPropFrom(int source, int slot, const char* relation, float value);
// Keeps the residues (level 3) or atoms (level 4) whose relative
// accessibility is above the fraction (residues at it stay, atoms go).
int slAccess(int slot, double fraction);
// Extends the slot by the atoms within radius of its atoms, in the same
// object; a negative radius is added to the pair's van der Waals radii.
// Answers 0 when done, -1 after "[3160] too many a_selections".
int slSphere(int slot, double radius);
// Keeps the marks in front of the plane perpendicular to the viewing
// direction at threshold (the reference atoms' mean when reference >= 0);
// function is the index of the calling function's name.
int slXYZ(int slot, int reference, int function, double threshold);
// Moves the marks of the first object of the result slot onto the first
// object of the target slot, node by node; the source object's bits go.
int slMove(int result, int target);
// Marks by biological unit ("bio", unit number), tether partners ("tz")
// or interaction lists ("vw", "14", "hb", "cn", "el").
int slCustom(int source, int dest, const char* key, double number);
// Marks the molecules (level 2) similar to the sequence: at least
// minIdentity identical, lengths within the tolerance (0.999 and above:
// any length). source -1: every object.
int selectBySeqDist(const S_VASE* sequence, int source, int dest, double minIdentity, double lengthTolerance);
// Atoms of bonds longer than 0.72 times their van der Waals radii, and of
// peptide links that long.
int selectLongBonds(int source, int dest);
// Atoms with tether points; with the error bit (bit 61 of flags) only those
// more than sqrt(0.1) away from theirs.
int selectSelftethers(int source, int dest, unsigned long long flags);
// Atoms moved by fixed torsions, or with flag 0x10000000 by free ones.
int selectFixedAtoms(int source, int dest, unsigned flags);
// Atoms with exactly n non-virtual bonded atoms; none for n above 8.
int selectByNofNeighbors(int source, int dest, int n);
// The source plus bonded hydrogens (flag 0x8000000; with flag 4 also on
// carbons) or terminal atoms, into dest, or into the slot itself.
int addTerminalAtoms(int source, int dest, unsigned flags);
int addTerminalAtomsInplace(int slot, unsigned flags);
// Takes hydrogens out of the slot: kind 1 non-polar ones, 2 all, 3 the
// non-polar ones outside hetero residues; 0 none.
int unsl_h(int slot, int kind);
// The slot becomes the displayed atoms.
int sldsat(int slot);
// A temporary slot (not consumed) holding only the atom; its number, or
// 0 after "too many a_selections".
int sl_one_atom(S_AT* atom);

// The van der Waals radius of the atom's type in the parameter table; 0
// when the atom has no code or the table no such type.
double vdwRadius(const S_AT* atom);

#endif
