// The wire-frame vector text of a molecular object: integer vertex
// records in hundredths of an Angstrom, each relative to the one before,
// polylines of the bonds with colour numbers, crosses for atoms without
// bonds and offset lines for double, triple and aromatic bonds.
#ifndef VKB_ENGINE_PROJECTFILE_WIREFRAME_H
#define VKB_ENGINE_PROJECTFILE_WIREFRAME_H

struct S_AT_;

// Prints the drawing of the first object holding the command's atom
// selection (without one, the current object's atoms of slot 0); the
// words "sstructure" and "atom" choose the colours. 1, or 0 after
// "[2848] nothing is selected".
int wrGrobPDB();

// The four offset vertices A - e, B - e, B + e, A + e of the bond a-b of
// type (2 double, 3 triple, 4 to 6 aromatic) as "v" records relative to
// last (hundredths, updated to the last one written); 4. A single bond
// writes nothing and gives 0.
int wrChemBond(const S_AT_* a, const S_AT_* b, int type, int* last);

#endif
