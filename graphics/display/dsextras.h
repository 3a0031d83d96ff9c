// The representation passes of compileLists beyond wires, sticks and balls:
// coordinate axes in the wire list, van der Waals clashes (list 10095),
// helix and strand pencils with their residue numbers (list 77), lone-pair
// markers of hydrogen-bond acceptors (list 10092) and the torsion-strain
// shading of tree bonds in the stick list; with the residue stick-radius
// override and the molecule's chain-break mark switch that the ball, stick
// and wire drawers read.
#ifndef VKB_GRAPHICS_DISPLAY_DSEXTRAS_H
#define VKB_GRAPHICS_DISPLAY_DSEXTRAS_H

struct S_AT_;
struct S_RE_;

// The residue's own stick radius in Angstrom when it lies strictly between
// 0 and 1.5, else 0.
double dsResidueStickRadius(const S_RE_* residue);
// Whether chain breaks of the atom's molecule are marked (its molecule
// lacks ML_NO_CHAIN_BREAKS).
bool dsChainBreaksMarked(const S_AT_* atom);

// The x, y and z axes with their letters, inside the open wire list (no
// GL_LINES run open), when the shell's origin flag is set.
void dsAxes();
// List 10095: clash lines of the atoms showing clashes, labelled by
// GRAPHICS.clashStyle; deleted when no clash is found.
void dsClashList();
// List 77 for ribbonStyle 2 (pencils) or 3 (numbers).
void dsPencilList(int style);
// List 10092 compiled again with the lone-pair markers of the acceptors
// and hydrogens that show hydrogen bonds.
void dsLonePairList();
// Inside the stick list: tree bond a-b (b a's parent) drawn shaded by the
// strain of the free twofold torsion about it, with base radius r; 1 when
// drawn (the caller then draws no plain stick for it).
int dsTorsionStrain(S_AT_* a, S_AT_* b, int bondCode, double r);

#endif
