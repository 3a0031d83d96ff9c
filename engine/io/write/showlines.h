// One text line per node of the molecular object tree: the object
// summaries (after reading, in show), the molecule, residue and atom lines,
// the segment listing, and the order of atom names within a residue.
#ifndef VKB_ENGINE_IO_WRITE_SHOWLINES_H
#define VKB_ENGINE_IO_WRITE_SHOWLINES_H

struct S_OB_;
struct S_ML_;
struct S_RE_;
struct S_AT_;

// The summary a structure reader prints: name, kind, resolution,
// molecules and residues without waters, the water count, the remark. 1.
int shObj(const S_OB_* object);
// The show line of an object: number, name, kind, molecules, residues,
// waters, resolution of X-ray objects, the C mark and short label, its
// file, the current mark; then its remark. 1.
int shObject(const S_OB_* object);
// One molecule line; waters only with l_showWater. 1.
int shMolecule(const S_ML_* molecule);
// One residue line; gives the residue its type first when it has none
// and sums its atoms' areas when the type has a reference area. Waters
// only with l_showWater. 1.
int shResidue(S_RE_* residue);
// The segment elements of the molecules of the command's atom selection;
// 0 without objects.
int shSegment();
// One atom line. A missing element symbol prints "U"; the shared atom
// code is left as it is. 1.
int shAtom(const S_AT_* atom);

// Ordering key of an atom name within a residue: n, ca, c, o first, then
// by position letter in Greek order.
int wtna(const char* name);
// qsort comparison of two S_AT_* by wtna of their names; atoms with equal
// keys keep their order in the atom chain, so that a sort repeats.
int ceatna(const void* a, const void* b);

// The molecule and residue listings of every object under their headers:
// 1, or 0 when a line fails.
int showMolecules();
int showResidues();

#endif
